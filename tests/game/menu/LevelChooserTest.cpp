// The main menu as shipped: the level chooser reads progress from a real store, opens levels by
// the unlock rules, shows rank, wage, earnings and group counts, and starts a level.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/JibstackDataSchema.h"
#include "game/Money.h"
#include "game/PlayerData.h"
#include "game/ProgressKeys.h"
#include "game/menu/LevelChooserController.h"
#include "game/menu/MenuGroupTabs.h"
#include "kit/CurrentLudrin.h"
#include "tests/game/menu/MenuFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogLevel;

// Drives the shipped main menu through a real store and checks what the player would see and what
// is left on disk. A test first seeds the store, then opens the menu, because the chooser reads
// progress while it starts up; it then compares buttons, texts and the static game data. Taps go
// through the event system and need the fade-in to be over, while key chords go through the input
// queue. Whatever reloads the scene replaces the chooser, so such tests look it up again before
// reading from it.
class LevelChooserTest : public menutest::ContentSceneTest {
 protected:
  // Loads the menu and ticks past its half-second start-up, so Init has run.
  LevelChooserController* OpenMenu() {
    // A failed load comes back as null rather than as a failure here, so callers that use the
    // chooser assert on the result first.
    if (!Load("MainMenu")) return nullptr;
    Seconds(0.6f);
    return Chooser();
  }
  // ... and past the fade-in, so the screen takes taps.
  LevelChooserController* OpenMenuAndWait() {
    // Ticks on even when the menu did not open and then hands back the null, leaving the caller's
    // assertion to stop the test.
    LevelChooserController* c = OpenMenu();
    Seconds(1.0f);
    return c;
  }
  // Searches the running scene on each call. After a reload an earlier pointer belongs to the
  // scene that has gone, so call this again instead of keeping one.
  LevelChooserController* Chooser() { return rt().FindObjectOfType<LevelChooserController>(); }

  // The levels whose button can be pressed, in play order.
  static std::vector<std::string> Interactable(const LevelChooserController& c) {
    // The result keeps the order of the button list, so comparisons against an expected list check
    // play order as well as membership. Empty slots are skipped, but a level button must carry a
    // Button component, since that lookup is not checked.
    std::vector<std::string> out;
    for (const auto& b : c.levelButtons)
      if (b && b->gameObject().GetComponent<host::Button>()->interactable) out.push_back(b->levelName);
    return out;
  }
  // Goes through ProgressKeys, so the key follows the signed-in player. Call it before opening the
  // menu; a status stored later is not seen until the next load.
  void StoreStatus(const std::string& level, const char* status) {
    store().SetString(ProgressKeys::Status(level), status);
  }
  // Holds left Alt and taps key, one frame each.
  void Chord(host::Key key) {
    // Each event gets a frame of its own, four in all. Alt has to go down before the key and come
    // up after it, or the key's release would be handled without Alt held.
    rt().input().QueueKeyDown(host::Key::LeftAlt);
    Tick();
    rt().input().QueueKeyDown(key);
    Tick();
    rt().input().QueueKeyUp(key);  // the chord runs on this frame, while Alt is still held
    Tick();
    rt().input().QueueKeyUp(host::Key::LeftAlt);
    Tick();
  }
};

TEST_F(LevelChooserTest, FreshProgressOpensOnlyTheFirstApprenticeLevel) {
  LevelChooserController* c = OpenMenu();
  ASSERT_NE(c, nullptr);

  // The lists come from the catalogue, and one button per level in play order.
  EXPECT_EQ(c->allLevels, GlobalData::allLevels());
  // Three groups of ten levels. The buttons must match the catalogue index for index, as later
  // tests use the index to tell groups apart.
  ASSERT_EQ(c->levelButtons.size(), 30u);
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(c->levelButtons[i]->levelName, GlobalData::allLevels()[i]);
  // Index 12 is the third entry of the second group: 12 - 10 = 2, shown counting from one as 3.
  EXPECT_EQ(c->levelButtons[12]->buttonText->text, "3") << "numbered within its group";

  // With nothing stored, no level is beaten, so no next level opens, and rank 0 keeps both later
  // groups shut.
  EXPECT_EQ(Interactable(*c), std::vector<std::string>{"Level1"});
  EXPECT_EQ(c->appLevelsCompletedText->text, "0/10");
  EXPECT_EQ(c->jouLevelsCompletedText->text, "0/10");
  EXPECT_EQ(c->masLevelsCompletedText->text, "0/10");
  EXPECT_FALSE(c->journeyButton->interactable);
  EXPECT_FALSE(c->masterButton->interactable);
  EXPECT_EQ(c->badgeColorFill->fillAmount(), 0.0f) << "an empty ring";
  EXPECT_EQ(c->badgeColorFill->color, c->apprenticeColor);

  // Guards the comparisons below: with an unloaded table, the wage text and the expected text
  // could both be built from zero and still agree.
  ASSERT_GT(PlayerData::rankWages[0], 0.0f) << "the shipped rank table loaded";
  EXPECT_EQ(c->rankText->text, PlayerData::rankStrings[0]);
  EXPECT_EQ(c->wagesText->text, Money::FormatC(PlayerData::rankWages[0]) + "/hr");
  // The line above compares with the loaded table; this one pins the actual figure and its format,
  // so a change of the shipped wage shows up here.
  EXPECT_EQ(c->wagesText->text, "$18.50/hr");
  EXPECT_EQ(c->totalEarnedText->text, "$0.00");

  // The first level's status reached the file, and nothing else was unlocked in it.
  host::PrefsStore reopened(prefsFolder.StorePath());
  // A second store opened on the same path sees what was written to the file, not what the
  // installed store merely holds in memory.
  EXPECT_EQ(reopened.GetString("Level1-Status"), "available");
  EXPECT_FALSE(reopened.HasKey("Level2-Status"));
  EXPECT_EQ(JibstackDataSchema::currentRank, 0);
  EXPECT_FALSE(JibstackDataSchema::apprenticeLevelsCompleted);
}

// Stored statuses, and which buttons open from them. Nothing is written for levels opened only
// in the menu's memory.
struct UnlockCase {
  // Printed as the trace for a failing round.
  const char* what;
  // Level name to status. Levels left out have no key at all, which the check on unwritten levels
  // relies on.
  std::map<std::string, const char*> stored;
  // Must be in play order, and includes Level1, which is open in each case.
  std::vector<std::string> open;
};

TEST_F(LevelChooserTest, BeatenLevelsOpenTheNextOneAcrossGroupBordersWithoutWritingIt) {
  // In the fourth case Level5 is beaten, so Level3, its successor in the list, opens too. Level22
  // is only available and opens nothing beyond itself. Level28 is beaten but is the last level, so
  // nothing follows it.
  const UnlockCase cases[] = {
      {"last apprentice beaten opens the first journeyperson level",
       {{"Level7", "beaten"}},
       {"Level1", "Level7", "Level9"}},
      {"last journeyperson beaten opens the first master level",
       {{"Level12", "beaten"}},
       {"Level1", "Level12", "Level19"}},
      {"a beaten level opens the next in list order, not by its number",
       {{"Level8", "beaten"}},
       {"Level1", "Level8", "Level7"}},
      {"beaten and available levels open whatever their neighbours",
       {{"Level5", "beaten"}, {"Level22", "available"}, {"Level28", "beaten"}},
       {"Level1", "Level5", "Level3", "Level22", "Level28"}},
      {"the first level stays open when it is beaten",
       {{"Level1", "beaten"}, {"Level2", "beaten"}},
       {"Level1", "Level2", "Level4"}},
  };
  for (const UnlockCase& k : cases) {
    SCOPED_TRACE(k.what);
    // The rounds share one store, so statuses of the round before have to go before the new ones
    // are written and the menu is loaded again.
    store().DeleteAll();
    for (const auto& [level, status] : k.stored) StoreStatus(level, status);
    LevelChooserController* c = OpenMenu();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Interactable(*c), k.open);
    for (const std::string& level : k.open) {
      // Level1 is left out because the menu itself stores it as available when it has no status.
      if (level == "Level1") continue;
      // The key must exist exactly when the case put it there. In the first case Level7 has a key,
      // while Level9 is open on screen and has none.
      EXPECT_EQ(store().HasKey(ProgressKeys::Status(level)), k.stored.contains(level)) << level;
    }
  }
}

TEST_F(LevelChooserTest, AGroupAllBeatenReadsFullAndIsReportedComplete) {
  // The middle group is filled while the first has only two of ten, which shows that each group is
  // counted by itself and that a full later group does not complete an earlier one.
  for (const std::string& level : GlobalData::journeyPersonLevels()) StoreStatus(level, "beaten");
  StoreStatus("Level1", "beaten");
  StoreStatus("Level2", "beaten");
  LevelChooserController* c = OpenMenu();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->appLevelsCompletedText->text, "2/10");
  EXPECT_EQ(c->jouLevelsCompletedText->text, "10/10");
  EXPECT_FLOAT_EQ(c->apprenticeCompletion, 0.2f);
  EXPECT_FLOAT_EQ(c->journeyCompletion, 1.0f);
  EXPECT_FALSE(c->completedApprentice);
  EXPECT_TRUE(c->completedJourneyperson);
  EXPECT_FALSE(c->completedMaster);
  EXPECT_TRUE(JibstackDataSchema::journeypersonLevelsCompleted);
  EXPECT_FALSE(JibstackDataSchema::apprenticeLevelsCompleted);
  // No rank is stored, so it is 0 and the ring takes 2 / 10 = 0.2 from the apprentice group, not
  // the full share of the journeyperson group.
  EXPECT_FLOAT_EQ(c->badgeColorFill->fillAmount(), 0.2f) << "rank 0 shows the apprentice group's share";
}

TEST_F(LevelChooserTest, TheFirstSixButtonsNeverShowATimePin) {
  // Every level gets a completed time bonus, so the position of the button is all that can keep a
  // pin hidden: index 5 hides it, index 6 shows it.
  for (const std::string& level : GlobalData::allLevels()) store().SetString(ProgressKeys::Time(level), "complete");
  LevelChooserController* c = OpenMenu();
  ASSERT_NE(c, nullptr);
  for (std::size_t i = 0; i < c->levelButtons.size(); ++i)
    EXPECT_EQ(c->levelButtons[i]->timeBonusPin->gameObject().activeSelf(), i >= 6) << c->levelButtons[i]->levelName;
}

// The stored rank decides badge, ring and which group buttons open; beaten levels do not.
struct RankCase {
  // Written to the store as it is, out of range or not.
  int stored;
  // The stored rank held to the range 0 to 5, so 9 becomes 5 and -2 becomes 0.
  int shown;
  bool journeyOpen;
  bool masterOpen;
  // Set only for the cases whose stored rank had to be moved into range.
  bool warned;
};

// Rank 3 is the highest that keeps both groups shut, 4 opens the journeyperson group and 5 the
// master group as well. The two values outside the range check that the table lookups use the
// corrected rank.
TEST_F(LevelChooserTest, TheRankOpensTheLaterGroupsAndAnOutOfRangeRankShowsTheNearest) {
  const RankCase cases[] = {
      // stored  shown  journey  master  warning
      {3, 3, false, false, false},
      {4, 4, true, false, false},
      {5, 5, true, true, false},
      {9, 5, true, true, true},
      {-2, 0, false, false, true},
  };
  for (const RankCase& k : cases) {
    SCOPED_TRACE(k.stored);
    store().DeleteAll();
    store().SetInt(ProgressKeys::CurrentRank(), k.stored);
    // Has to be in place before the menu opens, since the warning is logged while the menu starts.
    host::LogCapture log;
    LevelChooserController* c = OpenMenu();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PlayerData::currentRank, k.shown);
    EXPECT_EQ(JibstackDataSchema::currentRank, k.shown);
    EXPECT_EQ(c->rankText->text, PlayerData::rankStrings[static_cast<std::size_t>(k.shown)]);
    EXPECT_EQ(c->wagesText->text, Money::FormatC(PlayerData::rankWages[static_cast<std::size_t>(k.shown)]) + "/hr");
    EXPECT_EQ(c->journeyButton->interactable, k.journeyOpen);
    EXPECT_EQ(c->masterButton->interactable, k.masterOpen);
    // Only ranks 4 and 5 have ring colours of their own; every lower rank uses the apprentice
    // colour.
    const host::Color ring = k.shown == 4 ? c->journeyColor : k.shown == 5 ? c->masterColor : c->apprenticeColor;
    EXPECT_EQ(c->badgeColorFill->color, ring);
    EXPECT_EQ(log.HasFragment(LogLevel::Warning, "Stored rank"), k.warned);
    EXPECT_EQ(store().GetInt(ProgressKeys::CurrentRank()), k.stored) << "the stored value is left alone";
    EXPECT_EQ(Interactable(*c), std::vector<std::string>{"Level1"}) << "levels still open by progress only";
  }
}

TEST_F(LevelChooserTest, SelectMapSetsTheNextMapInPlayOrderAcrossGroups) {
  // The pairs include both group borders, where the next map comes from the following group, and
  // Level28, which ends the list and gives None.
  LevelChooserController* c = OpenMenu();
  ASSERT_NE(c, nullptr);
  const std::pair<const char*, const char*> cases[] = {
      // chosen      next
      {"Level1", "Level2"},   {"Level7", "Level9"},   {"Level8", "Level7"},
      {"Level12", "Level19"}, {"Level27", "Level28"}, {"Level28", "None"},
  };
  for (const auto& [chosen, next] : cases) {
    c->SelectMap(chosen);
    EXPECT_EQ(GlobalData::currentLevel(), chosen);
    EXPECT_EQ(c->selectedMapFilename, chosen);
    EXPECT_EQ(GlobalData::nextMap(), next) << chosen;
  }
  // The case before this one left the next map at None, and that is the value expected to stay
  // while the current level still takes the unknown name.
  c->SelectMap("Level99");
  EXPECT_EQ(GlobalData::currentLevel(), "Level99");
  EXPECT_EQ(GlobalData::nextMap(), "None") << "a name in no group leaves the next map as it was";
}

TEST_F(LevelChooserTest, ClickingALevelButtonLoadsThePlaySceneWithThatLevel) {
  // Beating Level1 opens Level2, the next in the list, and leaves Level4 locked, which gives the
  // test one button of each kind.
  StoreStatus("Level1", "beaten");
  ASSERT_NE(OpenMenuAndWait(), nullptr);
  auto& events = host::EventSystem::Current();
  EXPECT_TRUE(events.Click("Level4Button")) << "the tap lands on the locked button";
  // Longer than a successful start takes further down, so a load wrongly begun by the locked
  // button would have happened by now.
  Seconds(1.0f);
  EXPECT_EQ(rt().activeScene().name(), "MainMenu") << "a locked level starts nothing";

  ASSERT_TRUE(events.Click("Level2Button"));
  // Both names are set at the tap itself, before the fade, so they are ready when the play scene
  // loads.
  EXPECT_EQ(GlobalData::currentLevel(), "Level2");
  EXPECT_EQ(GlobalData::nextMap(), "Level4");
  Seconds(0.5f);
  EXPECT_EQ(rt().activeScene().name(), "MainMenu") << "the load waits for the fade";
  // Together with the half second already ticked this allows up to 0.8 seconds from tap to scene.
  EXPECT_TRUE(TickUntilScene("PlayLevel", 0.3f));
  EXPECT_EQ(GlobalData::currentLevel(), "Level2");
}

TEST_F(LevelChooserTest, GroupButtonsSwitchPagesAndTitleBarColours) {
  // Two separate conditions are met here: rank 4 makes the group button pressable, and the beaten
  // Level7 opens Level9 on the page behind it.
  store().SetInt(ProgressKeys::CurrentRank(), 4);
  StoreStatus("Level7", "beaten");
  LevelChooserController* c = OpenMenuAndWait();
  ASSERT_NE(c, nullptr);
  auto* tabs = rt().FindObjectOfType<MenuGroupTabs>();
  ASSERT_NE(tabs, nullptr);
  auto& events = host::EventSystem::Current();

  EXPECT_FALSE(events.Click("Level9Button")) << "the journeyperson page is hidden";
  // The result is not checked, because a tap may land on a button that is not interactable; what
  // matters is that the page stays the same.
  events.Click("MasterButton");
  EXPECT_EQ(tabs->shown(), MenuGroupTabs::Group::Apprentice) << "rank 4 does not open the master group";

  ASSERT_TRUE(events.Click("JourneyButton"));
  EXPECT_EQ(tabs->shown(), MenuGroupTabs::Group::Journeyperson);
  EXPECT_FALSE(tabs->apprenticePage->activeSelf());
  EXPECT_EQ(c->levelTitleBar->color, c->journeyTitleColor);
  EXPECT_EQ(tabs->groupTitle->text, "Journeyperson");
  // The same tap failed while the page was hidden, so its success shows that the page really was
  // switched.
  ASSERT_TRUE(events.Click("Level9Button"));
  EXPECT_EQ(GlobalData::currentLevel(), "Level9");
  EXPECT_EQ(GlobalData::nextMap(), "Level10");
}

TEST_F(LevelChooserTest, TheAChordBeatsExactlyTheFirstNineLevelsAtRankThree) {
  LevelChooserController* c = OpenMenu();
  ASSERT_NE(c, nullptr);

  // The chord is tried with one condition missing at a time: first the key without Alt, then Alt
  // and key outside developer mode.
  rt().input().QueueKeyDown(host::Key::A);
  Tick();
  rt().input().QueueKeyUp(host::Key::A);
  Tick();
  EXPECT_EQ(store().GetString("Level2-Status"), "") << "without left Alt nothing happens";
  Chord(host::Key::A);
  EXPECT_EQ(store().GetString("Level2-Status"), "") << "a player's game has no developer chords";

  SetDeveloperMode(true);
  Chord(host::Key::A);
  int beaten = 0;
  for (const auto& [key, value] : store().All())
    if (key.ends_with("-Status") && std::get_if<std::string>(&value) && std::get<std::string>(value) == "beaten") ++beaten;
  // Counts over the whole store, so a tenth status written under any key would be noticed; the
  // loop below then checks that the nine are the right ones.
  EXPECT_EQ(beaten, 9);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(store().GetString(ProgressKeys::Status(GlobalData::allLevels()[i])), "beaten");
  EXPECT_FALSE(store().HasKey("Level7-Status")) << "the tenth apprentice level is left";
  EXPECT_EQ(store().GetInt(ProgressKeys::CurrentRank()), 3);

  // The menu reloads and shows the new progress.
  Seconds(0.6f);
  c = Chooser();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->appLevelsCompletedText->text, "9/10");
  EXPECT_EQ(c->rankText->text, PlayerData::rankStrings[3]);
  // Level8 is the ninth level and beaten, which opens Level7, the tenth: 9 + 1 = 10.
  EXPECT_EQ(Interactable(*c).size(), 10u) << "the nine and the last apprentice level";
}

// The other chords: what they leave in the store and where they go.
TEST_F(LevelChooserTest, TheOtherChordsRewriteProgressAsTabled) {
  struct ChordCase {
    host::Key key;
    // The scene that must be active as soon as the chord's frames have run, with no fade in
    // between.
    const char* scene;
  };
  const ChordCase cases[] = {{host::Key::U, "MainMenu"}, {host::Key::M, "MainMenu"}, {host::Key::B, "MainMenu"},
                             {host::Key::C, "Start"}};
  const std::vector<std::string>& all = GlobalData::allLevels();
  SetDeveloperMode(true);
  for (const ChordCase& k : cases) {
    SCOPED_TRACE(std::string(host::KeyName(k.key)));
    // Each round starts from one beaten level and one setting that is not progress. They show
    // whether a chord overwrites, leaves or deletes what was there.
    store().DeleteAll();
    StoreStatus("Level2", "beaten");
    store().SetInt("MUTED", 1);
    ASSERT_NE(OpenMenu(), nullptr);
    Chord(k.key);
    EXPECT_EQ(rt().activeScene().name(), k.scene);
    switch (k.key) {
      case host::Key::U:
        EXPECT_EQ(store().GetInt(ProgressKeys::CurrentRank()), 5);
        // Level2 was seeded as beaten, so this also shows that the chord lowers a beaten level to
        // available.
        for (const std::string& level : all) EXPECT_EQ(store().GetString(ProgressKeys::Status(level)), "available") << level;
        break;
      case host::Key::M:
        EXPECT_EQ(store().GetInt(ProgressKeys::CurrentRank()), 5);
        for (std::size_t i = 0; i < all.size(); ++i) {
          // True for all but the last level: of 30, indexes 0 to 28 get the three marks and index
          // 29 does not.
          const bool expected = i + 1 < all.size();
          EXPECT_EQ(store().GetString(ProgressKeys::Mastered(all[i])) == "complete", expected) << all[i];
          EXPECT_EQ(store().GetString(ProgressKeys::Damage(all[i])) == "complete", expected) << all[i];
          EXPECT_EQ(store().GetString(ProgressKeys::Time(all[i])) == "complete", expected) << all[i];
        }
        EXPECT_EQ(store().GetString("Level3-Status"), "") << "statuses are not changed";
        break;
      case host::Key::B:
        EXPECT_EQ(store().GetInt(ProgressKeys::CurrentRank()), 5);
        for (std::size_t i = 0; i < all.size(); ++i)
          EXPECT_EQ(store().GetString(ProgressKeys::Status(all[i])) == "beaten", i + 2 < all.size()) << all[i];
        break;
      default:
        // Reached by the C chord. The seeded MUTED setting and the status the menu wrote for
        // Level1 must be gone too, and the start scene must not have put anything back.
        EXPECT_TRUE(store().All().empty()) << "every key, device keys too";
        break;
    }
  }
}

TEST_F(LevelChooserTest, SignInReloadsTheMenuUnderThePlayersKeys) {
  StoreStatus("Level7", "beaten");  // the anonymous player's progress
  LevelChooserController* c = OpenMenuAndWait();
  ASSERT_NE(c, nullptr);
  // Level1, the beaten Level7, and Level9 which it opens.
  ASSERT_EQ(Interactable(*c).size(), 3u);

  // The id becomes part of the progress keys, so it has to be set before LogIn starts the reload
  // that reads them.
  Tavrel::Lumbrix::CurrentLudrin::luid = "ab12";
  host::LogCapture log;
  c->LogIn();
  EXPECT_TRUE(log.Has(LogLevel::Info, "LevelChooserController: User Logged In"));
  EXPECT_TRUE(c->fader->_image->raycastTarget) << "the screen darkens and takes no taps";
  Seconds(0.25f);
  EXPECT_EQ(Chooser(), c) << "the reload waits 0.3 seconds";
  Seconds(0.1f);
  // The old pointer is finished with here; the reload has built a new chooser.
  c = Chooser();
  ASSERT_NE(c, nullptr);
  Seconds(0.6f);
  // The signed-in player has no stored progress, so the menu starts afresh for that player
  // although Level7 is beaten under the anonymous keys.
  EXPECT_EQ(Interactable(*c), std::vector<std::string>{"Level1"});
  EXPECT_EQ(store().GetString("ab12Level1-Status"), "available");
  EXPECT_EQ(c->levelStatus.count("ab12Level1"), 1u) << "display statuses are keyed by the player";

  // Cleared before LogOut so that the reload reads the anonymous keys. It is static, so it must
  // not stay set for later tests either.
  Tavrel::Lumbrix::CurrentLudrin::luid.clear();
  c->LogOut();
  Seconds(0.4f);
  c = Chooser();
  ASSERT_NE(c, nullptr);
  Seconds(0.6f);
  EXPECT_EQ(Interactable(*c).size(), 3u) << "back to the anonymous progress";
}

TEST_F(LevelChooserTest, TheSoundSwitchFollowsTheStoredSetting) {
  // Stored before the menu opens, to show that start-up applies the setting without a tap.
  store().SetInt("MUTED", 1);
  ASSERT_NE(OpenMenuAndWait(), nullptr);
  auto& audio = rt().Service<host::AudioSystem>();
  EXPECT_EQ(audio.masterVolume(), 0.0f);
  // Only one of the two buttons can be found at a time: the one that would change the present
  // state.
  EXPECT_EQ(rt().Find("MuteButton"), nullptr);
  ASSERT_NE(rt().Find("UnmuteButton"), nullptr);

  ASSERT_TRUE(host::EventSystem::Current().Click("UnmuteButton"));
  EXPECT_EQ(audio.masterVolume(), 1.0f);
  EXPECT_EQ(store().GetInt("MUTED"), 0);
  EXPECT_EQ(rt().Find("UnmuteButton"), nullptr);
  ASSERT_TRUE(host::EventSystem::Current().Click("MuteButton"));
  EXPECT_EQ(audio.masterVolume(), 0.0f);
  EXPECT_EQ(store().GetInt("MUTED"), 1);

  // The last tap left the sound off. Changing only the stored value and reloading shows that the
  // volume comes from the store and is not carried over.
  store().SetInt("MUTED", 0);
  ASSERT_TRUE(Load("MainMenu"));
  Tick();
  EXPECT_EQ(audio.masterVolume(), 1.0f);
  EXPECT_NE(rt().Find("MuteButton"), nullptr);
  EXPECT_EQ(rt().Find("UnmuteButton"), nullptr);
}

TEST_F(LevelChooserTest, TheSandboxButtonLoadsTheTestScene) {
  ASSERT_NE(OpenMenuAndWait(), nullptr);
  ASSERT_TRUE(host::EventSystem::Current().Click("SandboxButton"));
  // One frame is enough, because this button loads its scene without waiting for a fade.
  Tick();
  EXPECT_EQ(rt().activeScene().name(), "Test");
}

// Earnings go to the platform record rounded to the nearest dollar, halves to the even one.
class LevelChooserDataTest : public jibtest::GameTest {};

TEST_F(LevelChooserDataTest, EarningsAreRoundedHalfToEven) {
  // A bare object is enough: the scene is never ticked, and SetData is called directly on the
  // figure set in PlayerData.
  auto* chooser = Make("LevelChooser")->AddComponent<LevelChooserController>();
  // 2.5 and 3.5 are both halfway and go to the even neighbours 2 and 4. 3.0e9 does not fit an int,
  // so it is reported as the largest one, 2147483647.
  const std::pair<float, int> cases[] = {
      // earnings   reported
      {2.5f, 2}, {3.5f, 4}, {1234.4f, 1234}, {-0.5f, 0}, {3.0e9f, 2147483647},
  };
  for (const auto& [earnings, reported] : cases) {
    PlayerData::totalEarnings = earnings;
    chooser->SetData();
    EXPECT_EQ(JibstackDataSchema::totalEarnings, reported) << earnings;
  }
}

}  // namespace
