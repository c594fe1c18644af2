// The controls help of a first launch: it opens only in play, stays while it is read (time under
// a panel does not count), goes by itself or at F1, and is remembered in a real store so later
// launches leave it to F1.
#include <gtest/gtest.h>

#include <memory>

#include "app/FirstLaunchHelp.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/support/PrefsFixture.h"

namespace {

class FirstLaunchHelpTest : public ::testing::Test {
 protected:
  FirstLaunchHelpTest() { Reopen(); }
  ~FirstLaunchHelpTest() override { host::InstallPrefs(nullptr); }
  // A later launch: the same store file, opened again.
  void Reopen() {
    host::InstallPrefs(nullptr);
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefs_.StorePath()));
  }
  // One frame: the window draws the help whenever it is asked to and no panel covers it.
  void Frame(FirstLaunchHelp& help, bool playScene, bool panelUp = false, float dt = 0.5f) {
    help.Step(showHelp, drawn, playScene, dt);
    drawn = showHelp && !panelUp;
  }
  jibtest::PrefsFixture prefs_;
  bool showHelp = false;
  bool drawn = false;
};

TEST_F(FirstLaunchHelpTest, ItOpensInPlayStaysWhileReadAndIsRemembered) {
  FirstLaunchHelp help;
  Frame(help, /*playScene=*/false);
  EXPECT_FALSE(showHelp) << "not over the title or the menu";
  Frame(help, true);
  EXPECT_TRUE(showHelp) << "the first play scene opens it";
  for (int i = 0; i < 60; ++i) Frame(help, true, /*panelUp=*/true);
  EXPECT_TRUE(showHelp) << "time under a panel is not time read";
  EXPECT_FALSE(host::Prefs().HasKey(FirstLaunchHelp::kSeenKey));
  for (int i = 0; i < 41 && showHelp; ++i) Frame(help, true);
  EXPECT_FALSE(showHelp) << "twenty seconds on screen, then it goes";
  EXPECT_EQ(host::Prefs().GetInt(FirstLaunchHelp::kSeenKey), 1);

  Reopen();
  showHelp = false;
  FirstLaunchHelp later;
  EXPECT_FALSE(later.pending());
  Frame(later, true);
  EXPECT_FALSE(showHelp) << "a later launch opens it only on F1";
}

TEST_F(FirstLaunchHelpTest, F1ClosesTheFirstHelpOrOpensItAndEitherIsRemembered) {
  for (bool openedInMenu : {false, true}) {
    SCOPED_TRACE(openedInMenu ? "F1 in the menu" : "F1 over the first help");
    host::Prefs().DeleteAll();
    showHelp = drawn = false;
    FirstLaunchHelp help;
    Frame(help, !openedInMenu);
    showHelp = !showHelp;  // the window's F1
    Frame(help, !openedInMenu);
    EXPECT_EQ(showHelp, openedInMenu) << "the player's choice stands";
    EXPECT_EQ(host::Prefs().GetInt(FirstLaunchHelp::kSeenKey), 1);
    EXPECT_FALSE(help.pending());
  }
}

}  // namespace
