// The main menu's platform controls on the shipped menu: a signed-in player sees the sign-out
// control and their initials, signing out empties the record and brings the menu back under the
// anonymous keys; the language control switches the kit's texts and stores the choice.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "game/ProgressKeys.h"
#include "game/menu/PlatformMenuControls.h"
#include "kit/CurrentLudrin.h"
#include "kit/localization/TLXLocalizationManager.h"
#include "tests/game/menu/MenuFixture.h"

namespace {

// A raw string, so the JSON quotes need no escapes. The two names give the initials "AL" checked
// below, and the luid "p-7" is what selects this player's own progress keys.
constexpr const char* kUser =
    R"({"data": {"email": "ana@example.com", "firstName": "Ana", "lastName": "López", "zipCode": "28013", "luid": "p-7"}})";

class PlatformMenuControlsTest : public menutest::ContentSceneTest {};

TEST_F(PlatformMenuControlsTest, ASignedInPlayerSignsOutBackToTheAnonymousMenu) {
  // The record is shared static state and is filled before the scene loads, so the menu already
  // finds a player when it starts.
  ASSERT_TRUE(Tavrel::Lumbrix::CurrentLudrin::ParseUserData(kUser));
  ASSERT_TRUE(Load("MainMenu"));
  Seconds(1.0f);
  host::Object* signOut = rt().Find("SignOutButton");
  ASSERT_NE(signOut, nullptr);
  EXPECT_TRUE(signOut->activeSelf()) << "offered to a signed-in player";
  const host::Object* initials = rt().Find("Initials");
  ASSERT_NE(initials, nullptr);
  EXPECT_EQ(initials->GetComponentInChildren<host::Text>(true)->text, "AL");
  EXPECT_EQ(store().GetString(ProgressKeys::Status("Level1", "p-7")), "available") << "the menu runs on the player's keys";

  ASSERT_TRUE(host::EventSystem::Current().Click("SignOutButton"));
  // Read before another frame runs: the click itself has to empty the record, while the menu's
  // return is given time below.
  EXPECT_EQ(Tavrel::Lumbrix::CurrentLudrin::luid, "");
  EXPECT_EQ(Tavrel::Lumbrix::CurrentLudrin::GetInitials(), "");
  Seconds(1.5f);
  ASSERT_EQ(rt().activeScene().name(), "MainMenu");
  // Looked up afresh, because signOut and initials belong to the menu from before the click and
  // may be gone by now.
  const PlatformMenuControls* controls = rt().FindObjectOfType<PlatformMenuControls>();
  ASSERT_NE(controls, nullptr);
  ASSERT_TRUE(controls->signOutControl);
  EXPECT_FALSE(controls->signOutControl->activeSelf()) << "nobody to sign out";
  // An empty luid in the key means the anonymous player, so this reads a different entry from the
  // "p-7" one above.
  EXPECT_EQ(store().GetString(ProgressKeys::Status("Level1", "")), "available") << "the anonymous keys are in use again";
}

TEST_F(PlatformMenuControlsTest, TheLanguageControlSwitchesTheKitsTextsBothWays) {
  ASSERT_TRUE(Load("MainMenu"));
  Seconds(1.0f);
  auto* texts = Tavrel::Lumbrix::TLXLocalizationManager::instance.get();
  ASSERT_NE(texts, nullptr);
  const host::Object* button = rt().Find("LanguageButton");
  ASSERT_NE(button, nullptr);
  const host::Text* label = button->GetComponentInChildren<host::Text>(true);
  // A copy, not a reference: the label's text changes in place, and a reference would end up
  // compared with itself.
  const std::string english = label->text;
  ASSERT_TRUE(host::EventSystem::Current().Click("LanguageButton"));
  // Gives the label one frame to take up the new language before it is read.
  Tick();
  EXPECT_EQ(texts->GameLanguage(), Tavrel::Lumbrix::Language::SPANISH);
  EXPECT_NE(label->text, english) << "the label is shown in Spanish";
  // The default of 0 differs from the expected 1, so a choice that was never stored fails here.
  EXPECT_EQ(store().GetInt("Language", 0), 1);
  ASSERT_TRUE(host::EventSystem::Current().Click("LanguageButton"));
  Tick();
  EXPECT_EQ(texts->GameLanguage(), Tavrel::Lumbrix::Language::ENGLISH);
  // The second click has to restore the exact first text, not just some other text.
  EXPECT_EQ(label->text, english);
}

}  // namespace
