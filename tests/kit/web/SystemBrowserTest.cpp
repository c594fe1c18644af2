// The system browser: addresses reach `xdg-open` as one argument of an argument vector, only http
// and https are opened, and the link components hand their addresses over unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "kit/web/OpenURL.h"
#include "kit/web/SystemBrowser.h"
#include "kit/web/VisitWeblink.h"
#include "tests/support/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using host::LogLevel;
using Tavrel::Lumbrix::OpenURL;
using Tavrel::Lumbrix::SystemBrowser;

// Stands in for the desktop's browser: records each launch instead of starting anything.
class RecordingLauncher {
 public:
  // The launcher captures this, so the recorder must outlive its installation; the destructor
  // takes it out again. Returning true makes SystemBrowser::OpenURL report success.
  RecordingLauncher() {
    SystemBrowser::SetLauncher([this](const std::vector<std::string>& argv) {
      launches.push_back(argv);
      return true;
    });
  }
  ~RecordingLauncher() { SystemBrowser::ResetLauncher(); }
  std::vector<std::vector<std::string>> launches;
};

class SystemBrowserTest : public jibtest::GameTest {
 protected:
  RecordingLauncher browser;
  host::LogCapture log;
};

TEST_F(SystemBrowserTest, AWebAddressIsHandedToXdgOpenAsOneArgument) {
  // A shell would split or expand this text at the space, the semicolon, the ampersand, the tilde
  // and the $(...). Finding it whole in the second element shows that nothing split, quoted or
  // encoded it on the way.
  const std::string url = "https://example.com/crane safety?site=north;rm -rf ~&$(reboot)";
  EXPECT_TRUE(SystemBrowser::OpenURL(url));
  ASSERT_EQ(browser.launches.size(), 1u);
  EXPECT_EQ(browser.launches[0], (std::vector<std::string>{"xdg-open", url}));
}

TEST_F(SystemBrowserTest, OtherAddressesAreRefusedWithALogLineAndNothingStarts) {
  // "--version" would be read as an option if it reached the opener, and the last address is well
  // formed up to its line break.
  for (const char* url : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "--version",
                          "https://example.com/\nsecond"}) {
    log.Clear();
    EXPECT_FALSE(SystemBrowser::OpenURL(url)) << url;
    EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "only http and https addresses are opened")) << url;
  }
  EXPECT_TRUE(browser.launches.empty());
}

TEST_F(SystemBrowserTest, LinkComponentsOpenTheirAddressUnchangedWhenTheirButtonSendsLaunch) {
  host::Object* ad = Make("SponsorLink");
  auto* link = ad->AddComponent<OpenURL>();
  link->URL = "https://sponsor.example/hard hats";
  link->pageTitle = "Hard hats";
  host::Object* site = Make("SiteLink");
  auto* weblink = site->AddComponent<VisitWeblink>();
  weblink->link_url = "http://example.org/visit?from=menu";
  Tick();

  // SendMessage finds the method by its name, so renaming Launch on either component breaks this
  // path even though the direct calls further down would be renamed with it.
  ad->SendMessage("Launch");
  site->SendMessage("Launch");
  ASSERT_EQ(browser.launches.size(), 2u);
  EXPECT_EQ(browser.launches[0], (std::vector<std::string>{"xdg-open", "https://sponsor.example/hard hats"}));
  EXPECT_EQ(browser.launches[1], (std::vector<std::string>{"xdg-open", "http://example.org/visit?from=menu"}));

  // Both calls are refused for different reasons, a file scheme and an empty address. The launch
  // count therefore stays at 2 and each call adds one warning.
  log.Clear();
  link->URL = "file:///home";
  weblink->link_url = "";
  link->Launch();
  weblink->Launch();
  EXPECT_EQ(browser.launches.size(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

// The real launcher with a stand-in `xdg-open` first on PATH: a script that writes the arguments
// it got, NUL-separated, so the test sees exactly how the address arrived.
class RealLauncherTest : public ::testing::Test {
 protected:
  // The process id and the test name keep test processes that run side by side out of each other's
  // folder. Clearing it first removes what an earlier run with the same id may have left.
  RealLauncherTest() {
    dir = fs::temp_directory_path() / ("jib-xdg-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // getenv returns null when PATH is not set, and a std::string must not be built from null.
    if (const char* p = std::getenv("PATH")) oldPath = p;
  }
  // PATH belongs to the whole process, so it has to be put back before other tests run.
  ~RealLauncherTest() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(dir);
  }
  // The script writes to args.tmp and then renames it to args. A rename within one folder is
  // atomic, so a test that waits for args to exist never reads a half-written file.
  void InstallOpener() {
    const fs::path script = dir / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"" << (dir / "args.tmp").string() << "\"\nmv \""
                          << (dir / "args.tmp").string() << "\" \"" << (dir / "args").string() << "\"\n";
    // A file made by ofstream has no execute permission, and without it the script could not be
    // started as a program.
    fs::permissions(script, fs::perms::owner_all);
    UsePathOnly();
  }
  // The test folder comes first so that its xdg-open is the one found; the system folders stay on
  // the path because the script itself needs mv.
  void UsePathOnly() { ::setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1); }

  fs::path dir;
  std::string oldPath;
};

TEST_F(RealLauncherTest, XdgOpenGetsTheAddressAsItsOnlyArgumentAndNoShellRunsIt) {
  InstallOpener();
  // Each of the three shell forms would create its own marker file, so a marker that appears also
  // tells which form was run.
  const std::string url = "https://example.com/a b;touch " + (dir / "semicolon").string() + "&$(touch " +
                          (dir / "substituted").string() + ")`touch " + (dir / "backtick").string() + "`";
  ASSERT_TRUE(SystemBrowser::OpenURL(url));

  const fs::path args = dir / "args";
  // A successful return does not mean the script has finished, so this polls for up to 1000 pauses
  // of 5 ms, about five seconds.
  for (int i = 0; i < 1000 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::exists(args)) << "the stand-in opener never ran";
  std::ifstream in(args, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The script's printf writes one NUL after each argument. An address split in two would leave a
  // NUL in the middle, so this equality proves there was exactly one argument.
  EXPECT_EQ(written, url + '\0');
  EXPECT_FALSE(fs::exists(dir / "semicolon"));
  EXPECT_FALSE(fs::exists(dir / "substituted"));
  EXPECT_FALSE(fs::exists(dir / "backtick"));
}

TEST_F(RealLauncherTest, AMissingOpenerIsReportedAsAFailure) {
  ::setenv("PATH", dir.string().c_str(), 1);  // an empty folder: no xdg-open anywhere
  host::LogCapture log;
  EXPECT_FALSE(SystemBrowser::OpenURL("https://example.com/"));
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "xdg-open"));
}

}  // namespace
