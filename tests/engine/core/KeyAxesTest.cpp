// Keys driving named axes through a binding table, as a crane's step controller runs: the ramp
// in and out, opposite keys, Alt chords, fine control; and the shaping of analogue sticks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "engine/input/Input.h"

namespace {

using host::InputState;
using host::Key;

const std::vector<host::KeyAxisBinding> kTable = {
    {"Yaw", Key::LeftArrow, Key::RightArrow, false},
    {"Yaw", Key::A, Key::D, true},
    {"Pulley", Key::PageDown, Key::PageUp, false},
};

// Frames of dt seconds with the given keys held from the first; the Yaw axis after them.
float YawAfter(std::initializer_list<Key> held, int frames, float dt = 0.1f) {
  InputState in;
  in.SetKeyAxes(kTable);
  for (Key k : held) in.QueueKeyDown(k);
  for (int i = 0; i < frames; ++i) in.BeginFrame(dt);
  return in.GetAxis("Yaw");
}

TEST(KeyAxes, HeldKeysRampTheAxisInAndOut) {
  struct Case {
    std::initializer_list<Key> held;
    int frames;  // of 0.1 s
    float yaw;
  };
  const Case cases[] = {
      {{Key::D}, 1, 0.25f},                    // a quarter of the way after 0.1 s
      {{Key::D}, 2, 0.5f},
      {{Key::D}, 4, 1.0f},                     // full after 0.4 s
      {{Key::D}, 9, 1.0f},                     // and no further
      {{Key::LeftArrow}, 3, -0.75f},
      {{Key::LeftArrow, Key::D}, 4, 0.0f},     // opposite keys cancel
      {{Key::LeftAlt, Key::A}, 4, 0.0f},       // left Alt + A is a chord, not a slew
      {{Key::RightAlt, Key::LeftArrow}, 4, -1.0f},  // the arrows still slew under Alt
      {{Key::LeftShift, Key::D}, 4, 0.25f},    // fine control: a quarter of full speed
      {{Key::RightShift, Key::A}, 1, -0.25f},
      {{Key::W}, 4, 0.0f},                     // unbound keys drive nothing
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(YawAfter(c.held, c.frames), c.yaw) << c.held.size() << " keys, " << c.frames << " frames";
  }

  // Let go at full: down over the same 0.4 s, not at once.
  InputState in;
  in.SetKeyAxes(kTable);
  in.QueueKeyDown(Key::PageUp);
  for (int i = 0; i < 4; ++i) in.BeginFrame(0.1f);
  ASSERT_FLOAT_EQ(in.GetAxis("Pulley"), 1.0f);
  in.QueueKeyUp(Key::PageUp);
  in.BeginFrame(0.1f);
  EXPECT_FLOAT_EQ(in.GetAxis("Pulley"), 0.75f);
  in.BeginFrame(0.3f);
  EXPECT_FLOAT_EQ(in.GetAxis("Pulley"), 0.0f);
  // Paused (no game time): a held key does not ramp.
  in.QueueKeyDown(Key::PageDown);
  in.BeginFrame(0.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Pulley"), 0.0f);
}

TEST(KeyAxes, TheLargerOfKeysAndASetValueWinsAndAnEmptyTableDrivesNothing) {
  InputState in;
  in.SetKeyAxes(kTable);
  in.SetAxis("Yaw", -0.4f);  // a stick, a timeline or the autopilot
  in.QueueKeyDown(Key::D);
  in.BeginFrame(0.1f);
  EXPECT_FLOAT_EQ(in.GetAxis("Yaw"), -0.4f) << "the keys have only just begun";
  in.BeginFrame(0.1f);
  EXPECT_FLOAT_EQ(in.GetAxis("Yaw"), 0.5f);

  in.SetKeyAxes({});
  in.BeginFrame(0.1f);
  EXPECT_FLOAT_EQ(in.GetAxis("Yaw"), -0.4f);
  // A device's fine-control button counts as Shift does.
  in.SetKeyAxes(kTable);
  in.SetFineControl(true);
  for (int i = 0; i < 8; ++i) in.BeginFrame(0.1f);
  EXPECT_FLOAT_EQ(in.KeyAxis("Yaw"), 0.25f);
}

// The game's actions: any of an action's keys triggers it, a letter under Alt is a chord and
// triggers nothing, and the help lists each line's actions by key slot, the pad's buttons on the
// pad player's lines.
TEST(KeyActions, KeysTriggerTheirActionAndTheHelpListsThem) {
  InputState in;
  in.SetActions({{"HoistUp", {Key::U, Key::PageUp}, "Hook up / down", ""},
                 {"HoistDown", {Key::J, Key::Count}, "Hook up / down", ""},
                 {"Pause", {Key::Escape, Key::GamepadStart}, "Pause", "pause"},
                 {"Grab", {Key::Space, Key::Count, Key::GamepadX}, "", "grab"},
                 {"Unlisted", {Key::X}, "", ""}});
  struct Case {
    std::initializer_list<Key> pressed;
    const char* action;
    bool down;
  };
  const Case cases[] = {
      {{Key::U}, "HoistUp", true},        {{Key::PageUp}, "HoistUp", true},   {{Key::Q}, "HoistUp", false},
      {{Key::GamepadStart}, "Pause", true}, {{Key::LeftAlt, Key::U}, "HoistUp", false},
      {{Key::RightAlt, Key::PageUp}, "HoistUp", true}, {{Key::U}, "NoSuchAction", false},
  };
  for (const Case& c : cases) {
    in.Clear();
    for (Key k : c.pressed) in.QueueKeyDown(k);
    in.BeginFrame(0.1f);
    EXPECT_EQ(in.GetActionDown(c.action), c.down) << c.action << " with " << c.pressed.size() << " keys";
    EXPECT_EQ(in.GetAction(c.action), c.down);
    in.BeginFrame(0.1f);
    EXPECT_FALSE(in.GetActionDown(c.action)) << "an edge lasts one frame";
  }
  EXPECT_EQ(in.FindAction("Help"), nullptr);
  EXPECT_EQ(host::ActionHelpLines(in.actions()),
            (std::vector<std::string>{"Hook up / down: U / J or Page Up", "Pause: Escape"}));
  EXPECT_EQ(host::PadHelpLines(in.actions()), (std::vector<std::string>{"Start: pause", "X: grab"}));
  EXPECT_EQ(host::PadButtonLabel(in, "Grab"), "X");
  EXPECT_EQ(host::PadButtonLabel(in, "HoistUp"), "") << "on no pad button";
}

// The player's tuning of an axis applies to its keys: inverted, a share of full speed, and the
// fine factor and fine keys as set.
TEST(KeyAxes, TheTuningAndTheFineKeysApplyToTheKeys) {
  struct Case {
    host::AxisTuning tuning;
    std::initializer_list<Key> held;
    float yaw;  // after 1 s
  };
  const Case cases[] = {
      {{1.0f, false}, {Key::D}, 1.0f},
      {{1.0f, true}, {Key::D}, -1.0f},
      {{0.5f, false}, {Key::A}, -0.5f},
      {{2.0f, false}, {Key::D}, 1.0f},                     // clamped
      {{2.0f, false}, {Key::LeftControl, Key::D}, 0.8f},   // fine (0.4) doubled
      {{1.0f, true}, {Key::LeftControl, Key::A}, 0.4f},
      {{1.0f, false}, {Key::LeftShift, Key::D}, 1.0f},     // Shift is no longer fine control
  };
  for (const Case& c : cases) {
    InputState in;
    in.SetKeyAxes(kTable);
    in.SetFineKeys({Key::LeftControl});
    in.SetAxisControl({0.4f, 0.4f});
    in.SetAxisTuning("Yaw", c.tuning);
    for (Key k : c.held) in.QueueKeyDown(k);
    for (int i = 0; i < 10; ++i) in.BeginFrame(0.1f);
    EXPECT_FLOAT_EQ(in.GetAxis("Yaw"), c.yaw) << c.tuning.sensitivity << (c.tuning.invert ? " inverted" : "");
    EXPECT_FLOAT_EQ(in.GetAxis("Pulley"), 0.0f) << "another axis keeps its own tuning";
  }
  InputState in;
  in.SetAxisTuning("Yaw", {0.5f, true});
  in.SetAxis("Yaw", 0.8f);  // code's own value (the autopilot, a timeline) is taken as set
  EXPECT_FLOAT_EQ(in.GetAxis("Yaw"), 0.8f);
  EXPECT_FLOAT_EQ(in.Tuned("Yaw", 0.8f), -0.4f) << "a device's stick goes through the tuning";
}

TEST(StickShaping, DeadZoneThenAGentleCurveToFull) {
  struct Case {
    float raw, shaped;
  };
  const Case cases[] = {
      {0.0f, 0.0f},  {0.1f, 0.0f},  {-0.15f, 0.0f},  // inside the dead zone
      {1.0f, 1.0f},  {-1.0f, -1.0f},                 // full at the rim
      {0.575f, 0.3125f},                              // half way out of the dead zone: 0.25 + 0.0625
      {-0.575f, -0.3125f},
  };
  for (const Case& c : cases) EXPECT_NEAR(host::ShapeStick(c.raw), c.shaped, 1e-5f) << c.raw;
  // Never decreasing: pushing further never slows the crane.
  float last = 0.0f;
  for (int i = 0; i <= 100; ++i) {
    const float v = host::ShapeStick(static_cast<float>(i) / 100.0f);
    EXPECT_GE(v, last) << i;
    last = v;
  }
}

}  // namespace
