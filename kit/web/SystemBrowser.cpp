/*
 * Opens web addresses by starting an external program through a replaceable launcher. OpenURL
 * checks the address, builds the argument vector and calls the current launcher, which is
 * SpawnDetached unless another was set. SpawnDetached does not wait for its child; it remembers
 * the process id, and each later call collects those that have finished.
 */
#include "kit/web/SystemBrowser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"
#include "kit/web/WebAddress.h"

// POSIX leaves this declaration to the program; it is passed to the spawn so the child inherits
// the app's environment.
extern char** environ;

namespace Tavrel::Lumbrix {

namespace {

SystemBrowser::Launcher& CurrentLauncher() {
  static SystemBrowser::Launcher launcher = &SystemBrowser::SpawnDetached;
  return launcher;
}

// Children started and not yet reaped.
std::vector<pid_t>& Children() {
  static std::vector<pid_t> children;
  return children;
}

void ReapFinished() {
  auto& children = Children();
  // WNOHANG makes waitpid return 0 for a child still running, which stays in the list. A finished
  // one returns its own pid, and ECHILD means there is no such child left to wait for; both are
  // removed.
  std::erase_if(children, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

}  // namespace

bool SystemBrowser::OpenURL(std::string_view url) {
  if (!WebAddress::IsWebAddress(url)) {
    host::log::Warning("Not opening '{}' in the browser: only http and https addresses are opened",
                      host::log::Address(url));
    return false;
  }
  // The address is copied into a string because a string_view need not end in a null, which the
  // spawn's C strings require.
  const std::vector<std::string> argv{std::string(kOpener), std::string(url)};
  if (!CurrentLauncher()(argv)) {
    host::log::Error("Could not open '{}' in the browser: {} did not start", host::log::Address(url), kOpener);
    return false;
  }
  // True means the opener started, not that a page appeared; its exit status is not examined.
  return true;
}

void SystemBrowser::SetLauncher(Launcher launcher) {
  // An empty launcher selects the default, so CurrentLauncher() can be called without a check.
  CurrentLauncher() = launcher ? std::move(launcher) : Launcher(&SystemBrowser::SpawnDetached);
}

void SystemBrowser::ResetLauncher() { CurrentLauncher() = &SystemBrowser::SpawnDetached; }

bool SystemBrowser::SpawnDetached(const std::vector<std::string>& argv) {
  ReapFinished();
  if (argv.empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow argv's strings, which outlive the spawn call; the cast is there because
  // the spawn interface takes char* without const.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The spawn finds the end of the arguments by this null pointer, hence the extra slot reserved
  // above.
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so rc, not errno, is what strerror gets.
  if (rc != 0) {
    host::log::Error("Could not start {}: {}", argv[0], std::strerror(rc));
    return false;
  }
  Children().push_back(pid);
  return true;
}

}  // namespace Tavrel::Lumbrix
