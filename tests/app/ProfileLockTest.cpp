// One game per profile, and a store that cannot be written, as the executable meets them: a
// second game on a profile in use is refused before it touches anything, and is let in once the
// first has gone, however it went; a store another program keeps locked runs in memory.

#include "app/ProfileLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/PrefsFixture.h"
#include "tests/support/RuntimeFixture.h"

namespace {

namespace fs = std::filesystem;
using jibtest::PrefsFixture;

// Runs the real executable as child processes and judges it by exit code, captured output and the
// files it leaves. Start forks and redirects, Finish reaps the child and reads its output into an
// Outcome, and RunGame joins the two for a run that ends by itself. WaitUntilHolding lets a test
// go on once a background game has its profile lock. The tests hold flock or SQLite locks
// themselves to stand in for the other program.
struct Outcome {
  // Stays -1 when the child was ended by a signal or could not be waited for.
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Starts the game with args; its standard output and error go to files in folder.
pid_t Start(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  const pid_t child = fork();
  if (child == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child leaves by _exit so it does not run the test process's exit handlers or flush its
    // copied buffers. 126 means the redirection failed, 127 below that exec did.
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    std::vector<char*> argv;
    std::string exe = JIB_EXE;
    argv.push_back(exe.data());
    // execv wants writable char pointers, so the strings are copied, and in full before any
    // pointer is taken; a vector growing afterwards would invalidate them.
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // With no display variables the child cannot pick up the desktop the tests may be running on.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execv(JIB_EXE, argv.data());
    _exit(127);
  }
  return child;
}

Outcome Finish(pid_t child, const fs::path& out, const fs::path& err) {
  Outcome o;
  int status = 0;
  // Blocks until the child has ended, so both output files are complete when they are read.
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
  o.out = PrefsFixture::ReadBytes(out);
  o.err = PrefsFixture::ReadBytes(err);
  return o;
}

Outcome RunGame(const PrefsFixture& temp, const std::vector<std::string>& args) {
  // Each call truncates and reuses these two files, so a game running alongside needs its own
  // pair, as the kill test gives its first game.
  const fs::path out = temp.folder() / "run.out", err = temp.folder() / "run.err";
  return Finish(Start(args, out, err), out, err);
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// True once the process pid holds a whole-file lock on path (as /proc/locks lists them); false
// when it has ended first.
bool WaitUntilHolding(pid_t pid, const fs::path& path) {
  // There is no time limit: the loop ends when the lock appears or the child exits.
  for (;;) {
    struct stat st {};
    // Looked up anew each round, because the game may not have made the lock file yet.
    if (stat(path.c_str(), &st) == 0) {
      std::ifstream locks("/proc/locks");
      for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, device;
        pid_t holder = 0;
        fields >> number >> kind >> advisory >> mode >> holder >> device;
        // The device field reads major:minor:inode, so "08:01:1311" gives "1311", which is
        // compared with the file's inode number.
        const std::string inode = device.substr(device.rfind(':') + 1);
        if (kind == "FLOCK" && holder == pid && inode == std::to_string(st.st_ino)) return true;
      }
    }
    int status = 0;
    // A match here also reaps the child, so after a false result its pid must not be waited for
    // again.
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

const std::string kRefusal = "is already playing with the progress in";

TEST(ProfileLock, ASecondGameIsRefusedBeforeItTouchesTheProfile) {
  PrefsFixture temp;
  const fs::path profile = temp.folder() / "profile";
  // A subfolder, because run.out and run.err land in temp.folder() and would otherwise show up in
  // the listing checked below.
  fs::create_directories(profile);
  const fs::path store = profile / "prefs.sqlite3";
  // Somebody holds the profile: nothing of it may be opened, made or changed.
  const int held = open(ProfileLock::LockPathFor(store).c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  // flock locks belong to the open file description, so the game's own open of this file conflicts
  // with this one.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const Outcome refused = RunGame(temp, {"--headless", "--level", "Level1", "--prefs", store.string()});
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_NE(refused.err.find(kRefusal), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(store.string()), std::string::npos) << refused.err;
  EXPECT_EQ(Names(profile), std::set<std::string>{"prefs.sqlite3.lock"}) << "no store, no outbox";
  close(held);
}

TEST(ProfileLock, TheProfileIsFreeAgainOnceTheFirstGameHasGoneEvenByAKill) {
  PrefsFixture temp;
  const fs::path store = temp.folder() / "prefs.sqlite3";
  const fs::path firstOut = temp.folder() / "first.out", firstErr = temp.folder() / "first.err";
  // The huge frame count keeps this game running until it is killed.
  const pid_t first = Start({"--headless", "--scene", "Test", "--frames", "100000000", "--prefs", store.string()},
                            firstOut, firstErr);
  ASSERT_TRUE(WaitUntilHolding(first, ProfileLock::LockPathFor(store))) << PrefsFixture::ReadBytes(firstErr);

  const Outcome second = RunGame(temp, {"--headless", "--scene", "Test", "--frames", "5", "--prefs", store.string()});
  EXPECT_EQ(second.exitCode, 1);
  // The refusal has to name the process that holds the profile, here the first child.
  EXPECT_NE(second.err.find("(process " + std::to_string(first) + ")"), std::string::npos) << second.err;

  ASSERT_EQ(kill(first, SIGKILL), 0);
  // SIGKILL leaves the game no chance to clean up; the kernel drops the lock as the process ends.
  // Waiting here makes sure that has happened before the third game starts.
  Finish(first, firstOut, firstErr);
  const Outcome third = RunGame(temp, {"--headless", "--scene", "Test", "--frames", "5", "--prefs", store.string()});
  EXPECT_EQ(third.exitCode, 0) << third.err;
  EXPECT_EQ(third.err.find(kRefusal), std::string::npos) << third.err;
  // And when that one ended by itself, so is it.
  const int probe = open(ProfileLock::LockPathFor(store).c_str(), O_RDWR);
  // Opened without O_CREAT, so this also checks that the lock file is still there after the games
  // have gone.
  ASSERT_GE(probe, 0);
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);
}

TEST(ProfileLock, AStoreAnotherProgramKeepsLockedPlaysALevelInMemoryWithOneErrorLine) {
  PrefsFixture temp;
  const fs::path store = temp.folder() / "prefs.sqlite3";
  // A first, undisturbed run creates the store, so there is a database to lock and the next run
  // meets an existing file.
  ASSERT_EQ(RunGame(temp, {"--headless", "--scene", "Test", "--frames", "5", "--prefs", store.string()}).exitCode, 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  const Outcome run = RunGame(temp, {"--headless", "--developer", "--level", "Level1", "--input",
                                 (jibtest::SourceDir() / "tests/app/inputs/level1-win.txt").string(), "--prefs",
                                 store.string()});
  // The lock is let go only after the game has finished, so it covers the whole level.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"result\":\"won\""), std::string::npos) << run.out;
  const auto count = [&run](const std::string& fragment) {
    int n = 0;
    // Counts occurrences in the error output, moving on one character after each hit until find
    // returns npos.
    for (std::size_t at = run.err.find(fragment); at != std::string::npos; at = run.err.find(fragment, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("cannot be written"), 1) << run.err;
  EXPECT_EQ(count("running in memory"), 1) << run.err;
  EXPECT_EQ(count("the change is lost"), 0) << "no write waited for the lock and failed\n" << run.err;
}

}  // namespace
