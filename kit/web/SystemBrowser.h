#pragma once
// SystemBrowser: the host's open-URL operation. It hands an http or https address to the desktop's
// default browser by running `xdg-open <address>` directly (an argument vector, never a shell), so
// nothing in the address is ever interpreted as a command. Any other address is refused with a
// log line and nothing is started.
//
// The launcher that starts the program can be replaced: the desktop's browser is an outside
// service, and tests put a recording launcher in its place.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tavrel::Lumbrix {

class SystemBrowser {
 public:
  SystemBrowser() = delete;

  // Starts argv[0] (looked up on PATH) with the given arguments and does not wait for it. True
  // when the program was started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

  // The program that opens an address in the desktop's browser.
  static constexpr std::string_view kOpener = "xdg-open";

  // Opens url outside the app. False (and a log line) when the address is refused or the opener
  // could not be started.
  static bool OpenURL(std::string_view url);

  static void SetLauncher(Launcher launcher);
  // Back to SpawnDetached.
  static void ResetLauncher();

  // The default launcher: posix_spawnp with standard input and output on /dev/null (a headless
  // run keeps its standard output for its report). Finished children are reaped on later calls,
  // so none is left as a zombie for long.
  static bool SpawnDetached(const std::vector<std::string>& argv);
};

}  // namespace Tavrel::Lumbrix
