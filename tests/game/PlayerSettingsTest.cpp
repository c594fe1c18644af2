// The player's settings over the shipped binding table and a real store file: remapped keys drive
// the crane's axes through the input, the axes' tuning and the fine factor apply to them, a key
// two actions share is reported on both, a stored value the game cannot read leaves the defaults,
// and putting the settings back removes the game's own keys and nothing else.
#include <gtest/gtest.h>

#include <initializer_list>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Text.h"
#include "game/PlayerSettings.h"
#include "game/ProgressKeys.h"
#include "tests/support/GameFixture.h"
#include "tests/support/PrefsFixture.h"

namespace {

using host::Key;
namespace ps = PlayerSettings;

// Uses the shipped binding table but a store file of its own, so settings are really written while
// no test sees another's. Both are in place before a test body runs, because the ps functions take
// their defaults from the one and the player's choices from the other.
class PlayerSettingsTest : public jibtest::GameTest {
 protected:
  PlayerSettingsTest() {
    host::Resources::SetRoot(jibtest::ContentDir());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(folder_.StorePath()));
  }
  // The store is uninstalled here, before folder_ is destroyed, so it is not left open on a file
  // whose folder is going away.
  ~PlayerSettingsTest() override {
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
  }
  // The "Pulley" axis after holding keys for a second, as the runtime's input gives it.
  float PulleyAfter(std::initializer_list<Key> held) {
    // Ten frames of 0.1 s give the axis time to settle before it is read, and it is read before
    // the second Clear, which releases the keys. Clearing at both ends lets each call start with
    // no key held over from the last.
    host::InputState& in = rt().input();
    in.Clear();
    for (Key k : held) in.QueueKeyDown(k);
    for (int i = 0; i < 10; ++i) in.BeginFrame(0.1f);
    const float v = in.GetAxis("Pulley");
    in.Clear();
    return v;
  }
  jibtest::PrefsFixture folder_;
};

TEST_F(PlayerSettingsTest, RemappedKeysAndTheTuningDriveTheAxes) {
  ASSERT_NE(ps::Controls().Find("HoistDown"), nullptr) << "the shipped table has the hoist";
  // The one time the settings are applied as a whole to this runtime. The setters called by the
  // cases below must reach the input by themselves.
  ps::Apply(rt());
  EXPECT_FLOAT_EQ(PulleyAfter({Key::E}), -1.0f) << "the default key";

  struct Case {
    const char* what;
    std::function<void()> change;
    std::initializer_list<Key> held;
    // Positive is up, the default Q, and negative is down, the default E; 1 is full deflection at
    // 100 percent sensitivity.
    float pulley;
  };
  // The cases run in order and build on each other, so they cannot be moved or run alone. An empty
  // change tests what an earlier one left behind: HoistDown keeps J from the first case on, and
  // Pulley keeps 50 percent once it is set, which also takes the inversion off again.
  const Case cases[] = {
      {"the new key lowers the hook", [] { ps::SetKey("HoistDown", 0, Key::J); }, {Key::J}, -1.0f},
      {"the old key no longer does", [] {}, {Key::E}, 0.0f},
      {"the other slot still does", [] {}, {Key::PageDown}, -1.0f},
      {"a cleared slot drives nothing", [] { ps::SetKey("HoistDown", 1, Key::Count); }, {Key::PageDown}, 0.0f},
      {"inverted", [] { ps::SetAxis("Pulley", {true, 100}); }, {Key::J}, 1.0f},
      {"at half sensitivity", [] { ps::SetAxis("Pulley", {false, 50}); }, {Key::Q}, 0.5f},
      {"fine control at the player's factor", [] { ps::SetFineFactorPercent(40); }, {Key::LeftShift, Key::Q}, 0.2f},
      {"with the fine key remapped", [] { ps::SetKey("FineControl", 0, Key::LeftControl); }, {Key::LeftControl, Key::Q}, 0.2f},
      {"Shift on the left no longer", [] {}, {Key::LeftShift, Key::Q}, 0.5f},
  };
  for (const Case& c : cases) {
    c.change();
    // The factors multiply. With sensitivity at 50 percent and the fine factor at 40, Q with the
    // fine key held gives 1 x 0.5 x 0.4 = 0.2. Once the fine key has moved to Control, Shift with
    // Q gives the plain 0.5.
    EXPECT_FLOAT_EQ(PulleyAfter(c.held), c.pulley) << c.what;
  }
  // Both slots are stored in one text, parted by a comma. The second was cleared with Key::Count,
  // so nothing follows the comma.
  EXPECT_EQ(host::Prefs().GetString("jibstack.settings.keys.HoistDown"), "J,");
  // Applied as a start-up applies it, from the store alone.
  host::InputState fresh;
  ps::ApplyControls(fresh);
  ASSERT_NE(fresh.FindAction("HoistDown"), nullptr);
  EXPECT_EQ(fresh.FindAction("HoistDown")->keys[0], Key::J);
  // Settings are kept as whole percents and become factors in the input: 50 gives 0.5 and 40 gives
  // 0.4.
  EXPECT_FLOAT_EQ(fresh.axisTuning("Pulley").sensitivity, 0.5f);
  EXPECT_FLOAT_EQ(fresh.axisControl().fineFactor, 0.4f);
}

// SetKey does not refuse a key that is already taken; it binds it and leaves the clash to be
// reported. ConflictsWith names the other actions on that key and leaves out the one asked about.
TEST_F(PlayerSettingsTest, AKeyTwoActionsShareIsAConflictOfBothUntilOneMoves) {
  EXPECT_FALSE(ps::HasConflict("HoistUp"));
  ps::SetKey("HoistUp", 0, Key::E);  // the hook's down key
  EXPECT_EQ(ps::ConflictsWith("HoistUp", Key::E), std::vector<std::string>{"HoistDown"});
  EXPECT_EQ(ps::ConflictsWith("HoistDown", Key::E), std::vector<std::string>{"HoistUp"});
  EXPECT_TRUE(ps::HasConflict("HoistUp"));
  EXPECT_TRUE(ps::HasConflict("HoistDown"));
  EXPECT_FALSE(ps::HasConflict("SlewLeft"));
  // A pad button put in one of the key slots is compared in the same way as a keyboard key.
  ps::SetKey("Grab", 1, Key::GamepadStart);
  EXPECT_EQ(ps::ConflictsWith("Grab", Key::GamepadStart), std::vector<std::string>{"Pause"}) << "a pad button counts";
  ps::SetPad("Camera", Key::GamepadA);  // the grab's button
  EXPECT_EQ(ps::ConflictsWith("Camera", Key::GamepadA), std::vector<std::string>{"Grab"});
  EXPECT_TRUE(ps::HasConflict("Camera"));
  ps::SetPad("Camera", Key::Count);
  EXPECT_FALSE(ps::HasConflict("Camera"));
  EXPECT_EQ(host::Prefs().GetString("jibstack.settings.pad.Camera"), "") << "no button is the player's choice";
  // Key::Count marks an empty slot. If it were compared like a key, any two actions with an empty
  // slot would conflict.
  EXPECT_TRUE(ps::ConflictsWith("Grab", Key::Count).empty()) << "empty slots share nothing";

  // Only HoistUp moves, yet HoistDown is free as well, because a conflict follows from the present
  // bindings of both.
  ps::SetKey("HoistUp", 0, Key::Q);  // back to its own default
  EXPECT_FALSE(ps::HasConflict("HoistDown"));
  // Slot 1 was never changed and slot 0 is Q again, so both equal the defaults and the stored
  // entry is removed.
  EXPECT_FALSE(host::Prefs().HasKey("jibstack.settings.keys.HoistUp")) << "a default is no setting to store";
}

// The binding table as content: what a table may not say, each named.
TEST(ControlTable, AMalformedTableSaysWhatIsWrong) {
  // Wraps the given entries in an otherwise valid table with one axis, Yaw, so that the fault lies
  // in the entry under test.
  const auto table = [](const std::string& actions) {
    return R"({"axes": [{"axis": "Yaw", "label": "L"}], "actions": [)" + actions + "]}";
  };
  struct Case {
    std::string json, error;
  };
  // GamepadUp and GamepadBack get the same error as G, so a Gamepad name alone does not qualify
  // for the pad slot. The last two entries have no pad at all and still get the error about their
  // keys.
  const Case cases[] = {
      {table(R"({"name": "Left", "label": "L", "axis": "Yaw", "sense": -1, "keys": ["A", ""], "pad": "GamepadX"})"),
       "action \"Left\": an axis action has no pad button"},
      {table(R"({"name": "Grab", "label": "L", "keys": ["Space", ""], "pad": "G"})"), "the pad slot holds a pad button"},
      {table(R"({"name": "Grab", "label": "L", "keys": ["Space", ""], "pad": "GamepadUp"})"), "the pad slot holds a pad button"},
      {table(R"({"name": "Grab", "label": "L", "keys": ["Space", ""], "pad": "GamepadBack"})"), "the pad slot holds a pad button"},
      {table(R"({"name": "Grab", "label": "L", "keys": ["Space", ""], "pad": "GamepadA"},)"
             R"({"name": "Camera", "label": "L", "keys": ["C", ""], "pad": "GamepadA"})"),
       "the key GamepadA is a default of both \"Grab\" and \"Camera\""},
      {table(R"({"name": "Grab", "label": "L", "keys": ["Space"]})"), "keys lists exactly 2 slots"},
      {table(R"({"name": "Grab", "label": "L", "keys": ["Hyper", ""]})"), "no key is named \"Hyper\""},
  };
  for (const Case& c : cases) {
    ps::ControlTable out;
    std::string error;
    EXPECT_FALSE(ps::ParseControls(c.json, out, error)) << c.json;
    // The expected text is searched for, not compared whole, so the message may say more around
    // it.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  ps::ControlTable out;
  std::string error;
  // The same wrapper with a sound entry parses, which shows that the failures above come from the
  // entries.
  ASSERT_TRUE(ps::ParseControls(table(R"({"name": "Grab", "label": "L", "keys": ["Space", ""], "pad": ""})"), out, error)) << error;
  EXPECT_TRUE(out.actions[0].hasPad) << "a pad slot with no button by default";
  EXPECT_EQ(out.actions[0].pad, Key::Count);
}

TEST_F(PlayerSettingsTest, StoredValuesTheGameCannotReadLeaveTheDefaults) {
  const ps::ControlAction* down = ps::Controls().Find("HoistDown");
  ASSERT_NE(down, nullptr);
  // The stored form is exactly two parts around one comma, each a key name or empty. Hyper names
  // no key, J has one part, J,K,L and ,E, have three, and Count is the marker for no key and not a
  // name. One bad part drops the whole entry, so both slots return to their defaults.
  for (const char* stored : {"Hyper,", "J,K,L", "J", "Count,", ",E,"}) {
    host::Prefs().SetString("jibstack.settings.keys.HoistDown", stored);
    host::LogCapture log;
    EXPECT_EQ(ps::KeysOf(*down), down->defaults) << stored;
    EXPECT_EQ(log.Count(host::LogLevel::Warning), 1) << stored;
  }
  host::Prefs().SetString("jibstack.settings.keys.HoistDown", ",J");
  EXPECT_EQ(ps::KeysOf(*down), (ps::Slots{Key::Count, Key::J})) << "an empty first slot is a player's choice";
  const ps::ControlAction* grab = ps::Controls().Find("Grab");
  ASSERT_NE(grab, nullptr);
  // J is a real key but no pad button, and the other two Gamepad names are refused here as they
  // are in the binding table.
  for (const char* stored : {"Hyper", "J", "GamepadUp", "GamepadBack"}) {
    host::Prefs().SetString("jibstack.settings.pad.Grab", stored);
    host::LogCapture log;
    EXPECT_EQ(ps::PadOf(*grab), Key::GamepadA) << stored;
    EXPECT_EQ(log.Count(host::LogLevel::Warning), 1) << stored;
  }
  host::Prefs().SetInt("jibstack.settings.sensitivity.Pulley", 5000);
  host::Prefs().SetInt("jibstack.settings.textSize", 17);
  host::Prefs().SetInt("jibstack.settings.onScreenSticks", 9);
  // An unusable number gives the default and not the nearest allowed value: 5000 percent reads as
  // 100, and a stick mode of 9 as Auto.
  EXPECT_EQ(ps::AxisOf("Pulley").sensitivityPercent, 100);
  EXPECT_EQ(ps::TextSizePercent(), 100);
  EXPECT_EQ(ps::Sticks(), host::StickMode::Auto);
}

TEST_F(PlayerSettingsTest, SettingsApplyAtOnceAndPuttingThemBackLeavesProgressAlone) {
  // Progress and device keys of the game's, beside settings of every kind.
  host::Prefs().SetString(ProgressKeys::Status("Level1"), "beaten");
  host::Prefs().SetInt(ProgressKeys::CurrentRank(), 2);
  host::Prefs().SetInt(ProgressKeys::kReverseHoist, 1);
  host::Prefs().SetInt(ProgressKeys::kMuted, 0);
  ps::SetKey("Pause", 1, Key::F5);
  ps::SetVolumePercent(ps::Volume::Master, 40);
  ps::SetVolumePercent(ps::Volume::Motors, 10);
  ps::SetTextSizePercent(130);
  ps::SetFullScreen(true);
  ps::SetSticks(host::StickMode::Never);
  ps::SetSoftLanding(false);
  ps::SetCameraShake(false);
  ps::SetSwayAssistMode(2);
  // The live services are read with no Apply in between, so each setter must have taken effect at
  // once. Effects was not set and stays at 1.
  auto& audio = rt().Service<host::AudioSystem>();
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0.4f);
  EXPECT_FLOAT_EQ(audio.groupVolume(host::SoundGroup::Motors), 0.1f);
  EXPECT_FLOAT_EQ(audio.groupVolume(host::SoundGroup::Effects), 1.0f);
  EXPECT_FLOAT_EQ(host::Text::sizeScale(), 1.3f);
  EXPECT_TRUE(host::Screen::fullScreen());
  EXPECT_EQ(rt().input().stickMode(), host::StickMode::Never);
  host::Prefs().SetInt(ProgressKeys::kMuted, 1);
  // The mute flag was written straight to the store, past the ps setters, so the audio has to be
  // told to read it again.
  ps::ApplyAudio(rt());
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0.0f) << "the mute switch still silences";

  // One for each setting made above: the Pause keys, two volumes, text size, full screen, sticks,
  // soft landing, camera shake and sway assist. The four game entries are not counted.
  EXPECT_EQ(ps::Reset(), 9);
  // Searching by prefix also finds a leftover setting that this test does not name.
  for (const auto& [key, value] : host::Prefs().All()) EXPECT_FALSE(key.starts_with("jibstack.settings.")) << key;
  EXPECT_EQ(host::Prefs().GetString(ProgressKeys::Status("Level1")), "beaten");
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::CurrentRank()), 2);
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::kReverseHoist), 1);
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::kMuted), 1);
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0.0f) << "muted stays muted";
  EXPECT_FLOAT_EQ(audio.groupVolume(host::SoundGroup::Motors), 1.0f);
  EXPECT_FLOAT_EQ(host::Text::sizeScale(), 1.0f);
  EXPECT_FALSE(host::Screen::fullScreen());
  EXPECT_EQ(rt().input().stickMode(), host::StickMode::Auto);
  EXPECT_TRUE(ps::SoftLanding());
  // Reset reaches the running input too: slot 1 held F5 and has its default P again.
  EXPECT_EQ(rt().input().FindAction("Pause")->keys[1], Key::P);
}

}  // namespace
