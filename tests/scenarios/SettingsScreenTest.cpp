// The settings screen as a player meets it over the pause menu of the shipped play scene: a key
// is remapped by clicking its slot and pressing the key, a key two actions share is shown on
// both rows, Escape backs out one step at a time (the capture, the screen, then the pause), the
// arrows and Return work it all (a slider in steps of five), and the labels follow the player's
// language.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/EventSystem.h"
#include "game/CameraController.h"
#include "game/PauseMenu.h"
#include "game/ProgressKeys.h"
#include "game/PlayerSettings.h"
#include "game/SettingsScreen.h"
#include "engine/ui/NavigationGroup.h"
#include "engine/ui/Selectable.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

using host::Key;
namespace ps = PlayerSettings;

class SettingsScreenTest : public jibtest::PlaySceneTest {
 protected:
  void Open(const std::function<void()>& plant = {}) {
    Play("Level1", plant);
    pause = rt().FindObjectOfType<PauseMenu>();
    screen = rt().FindObjectOfType<SettingsScreen>();
    ASSERT_TRUE(pause && screen) << "the pause menu carries the settings screen";
    Press(Key::Escape);
    ASSERT_TRUE(pause->paused);
    ASSERT_TRUE(Click("SettingsButton"));
    ASSERT_TRUE(screen->isOpen());
  }
  bool Click(const char* name) {
    const bool hit = host::EventSystem::Current().Click(name);
    Tick();
    return hit;
  }
  void Press(Key k) {
    rt().input().QueueKeyDown(k);
    Tick();
    rt().input().QueueKeyUp(k);
    Tick();
  }
  SettingsScreen::RowView Row(const char* id) {
    const std::optional<SettingsScreen::RowView> v = screen->View(id);
    EXPECT_TRUE(v) << "a row " << id;
    return v.value_or(SettingsScreen::RowView{});
  }
  PauseMenu* pause = nullptr;
  SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreenTest, AClickedSlotTakesTheNextKeyAndASharedKeyIsShownOnBothRows) {
  Open();
  EXPECT_EQ(Row("HoistUp").slot0, "Q");
  EXPECT_EQ(Row("HoistUp").note, "");
  ASSERT_TRUE(Click("HoistUpSlot0"));
  EXPECT_EQ(Row("HoistUp").slot0, "Press a key...");
  Press(Key::E);  // the hook's down key
  EXPECT_FALSE(screen->capturing());
  EXPECT_EQ(Row("HoistUp").slot0, "E");
  EXPECT_EQ(Row("HoistUp").note, "Also used by: Hook down");
  EXPECT_EQ(Row("HoistDown").note, "Also used by: Hook up");
  EXPECT_EQ(Row("SlewLeft").note, "");
  EXPECT_EQ(host::Prefs().GetString("jibstack.settings.keys.HoistUp"), "E,PageUp");

  // Escape backs out one step at a time: the waiting slot, the screen, the pause.
  ASSERT_TRUE(Click("HoistUpSlot1"));
  Press(Key::Escape);
  EXPECT_FALSE(screen->capturing());
  EXPECT_TRUE(screen->isOpen());
  EXPECT_EQ(Row("HoistUp").slot1, "Page Up") << "a cancelled capture changes nothing";
  Press(Key::Escape);
  EXPECT_FALSE(screen->isOpen());
  EXPECT_TRUE(pause->paused) << "the Escape that closed the screen does not also resume";
  Press(Key::Escape);
  EXPECT_FALSE(pause->paused);

  // Backspace empties a slot (and on an empty one puts its own key back); Defaults puts every key back.
  Press(Key::Escape);
  ASSERT_TRUE(Click("SettingsButton"));
  ASSERT_TRUE(Click("HoistUpSlot0"));
  Press(Key::Backspace);
  EXPECT_EQ(Row("HoistUp").slot0, "(none)");
  EXPECT_EQ(Row("HoistDown").note, "");
  ASSERT_TRUE(Click("HoistUpSlot0"));
  Press(Key::Backspace);
  EXPECT_EQ(Row("HoistUp").slot0, "Q") << "Backspace on an empty slot puts its default back";
  ASSERT_TRUE(Click("HoistUpSlot0"));
  Press(Key::Backspace);
  ASSERT_TRUE(Click("DefaultsButton"));
  EXPECT_EQ(Row("HoistUp").slot0, "Q");
  EXPECT_FALSE(host::Prefs().HasKey("jibstack.settings.keys.HoistUp"));
}

TEST_F(SettingsScreenTest, TheRowsAtTheFootOfTheListApplyAtOnce) {
  Open();
  screen->scroll->SetVerticalNormalizedPosition(0.0f);  // the player scrolls to the end
  Tick();
  ASSERT_TRUE(Click("textSizeChoice"));
  EXPECT_EQ(Row("textSize").choice, "Large");
  EXPECT_FLOAT_EQ(host::Text::sizeScale(), 1.15f);
  ASSERT_TRUE(Click("cameraShakeToggle"));
  EXPECT_FALSE(Row("cameraShake").toggle);
  EXPECT_EQ(host::Prefs().GetInt(CameraController::kCameraShakeKey, 1), 0);
  ASSERT_TRUE(Click("SettingsMotorVolumeSlider"));  // the middle of the bar
  EXPECT_NEAR(Row("SettingsMotorVolume").slider, 50.0f, 1.0f);
  EXPECT_NEAR(rt().Service<host::AudioSystem>().groupVolume(host::SoundGroup::Motors), 0.5f, 0.01f);
  EXPECT_EQ(Row("SettingsMotorVolume").choice, "") << "a slider row shows no choice";
}

// A keyboard player opens the screen from the pause menu and works it with the arrows and Return:
// the Return that pressed a slot is not the key it takes, and a slider moves five at a step.
TEST_F(SettingsScreenTest, TheArrowsAndReturnWorkTheScreen) {
  Play("Level1");
  screen = rt().FindObjectOfType<SettingsScreen>();
  ASSERT_NE(screen, nullptr);
  const auto highlighted = [] {
    const host::NavigationGroup* g = host::NavigationGroup::Live();
    return g && g->highlightShown() && g->selected() ? g->selected()->gameObject().name : std::string();
  };
  Press(Key::Escape);
  for (int i = 0; i < 3; ++i) Press(Key::DownArrow);  // the first shows the highlight on Resume
  ASSERT_EQ(highlighted(), "SettingsButton");
  Press(Key::Return);
  ASSERT_TRUE(screen->isOpen());
  for (int i = 0; i < 2; ++i) Press(Key::DownArrow);
  const std::string slot = highlighted();
  ASSERT_EQ(slot, "SlewRightSlot0");
  Press(Key::Return);
  EXPECT_TRUE(screen->capturing()) << "Return pressed the slot";
  EXPECT_EQ(Row("SlewRight").slot0, "Press a key...") << "and is not the key it takes";
  Press(Key::J);
  EXPECT_EQ(Row("SlewRight").slot0, "J");
  EXPECT_EQ(highlighted(), slot) << "binding a key moved nothing";

  for (int i = 0; i < 40 && highlighted() != "SettingsMasterVolumeSlider"; ++i) Press(Key::DownArrow);
  ASSERT_EQ(highlighted(), "SettingsMasterVolumeSlider");
  Press(Key::LeftArrow);
  Press(Key::LeftArrow);
  EXPECT_EQ(ps::VolumePercent(ps::Volume::Master), 90);
  EXPECT_FLOAT_EQ(Row("SettingsMasterVolume").slider, 90.0f);
  Press(Key::Escape);
  EXPECT_FALSE(screen->isOpen());
}

TEST_F(SettingsScreenTest, TheLabelsFollowThePlayersLanguage) {
  Open([] { host::Prefs().SetInt(ProgressKeys::kLanguage, 1); });
  EXPECT_EQ(Row("HoistDown").label, "Bajar el gancho");
  EXPECT_EQ(Row("invert.Pulley").label, "Invertir: Gancho");
  EXPECT_EQ(Row("swayAssist").choice, "Guía (solo el indicador)");
  EXPECT_EQ(Text(screen->titleLabel), "Ajustes");
  const host::Object* opener = rt().Find("SettingsButton");
  ASSERT_NE(opener, nullptr);
  EXPECT_EQ(opener->transform().Find("Label")->gameObject().GetComponent<host::Text>()->text, "Ajustes");
}

}  // namespace
