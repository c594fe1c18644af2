// The command line and the input timeline as the app reads them.
#include <gtest/gtest.h>

#include <map>

#include "app/InputTimeline.h"
#include "app/ReplayRecorder.h"
#include "app/Options.h"
#include "engine/core/Log.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"

namespace {

// Values are accepted in both spellings here: after an equals sign, as in --frames=100, and as the
// argument that follows, as in --scene Test. A flag that is not given keeps its default, so
// resetSettings is false until --reset-settings appears.
TEST(Options, FlagsAndValues) {
  const ParseResult r = ParseOptions({"--headless", "--scene", "Test", "--frames=100", "--prefs", "/tmp/p.db", "--quality", "medium"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.quality, "medium");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.scene, "Test");
  EXPECT_EQ(r.options.frames, 100);
  EXPECT_EQ(r.options.prefsPath, "/tmp/p.db");
  EXPECT_FALSE(r.options.resetSettings);
  EXPECT_TRUE(ParseOptions({"--reset-settings"}).options.resetSettings);
  // One argument fills two fields, split at the x: 800x600 gives width 800 and height 600.
  const ParseResult sized = ParseOptions({"--size", "800x600"});
  ASSERT_EQ(sized.error, "");
  EXPECT_EQ(sized.options.width, 800);
  EXPECT_EQ(sized.options.height, 600);
}

// A refusal has to say which flag was at fault and fit on one line. The cases cover an unknown
// flag, text or a negative count where a frame count belongs, a missing or empty value, a value
// given to a plain switch, and sizes with too few or too many parts. 10x10 is well formed and is
// still refused, so the size has a lower bound as well as a shape.
TEST(Options, BadInputNamesTheFlag) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames", "-3"}, "--frames"},
      {{"--scene"}, "--scene"},
      {{"--headless=yes"}, "--headless"},
      {{"--content", ""}, "--content"},
      {{"--size", "1280"}, "--size"},
      {{"--size", "10x10"}, "--size"},
      {{"--size", "800x600x2"}, "--size"},
      {{"--quality", "ultra"}, "--quality"},
  };
  for (const Case& c : cases) {
    const ParseResult r = ParseOptions(c.args);
    EXPECT_NE(r.error.find(c.named), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
  }
}

// ReadOptionFile returns whether the file could be used and hands back its content in text and a
// refusal in why. Empty and blank files count as read: the call returns true, leaves text empty
// and logs a warning instead of filling why.
TEST(Options, TheRecordFilesAreReadWithinALimitAndAnEmptyOneIsReported) {
  jibtest::PrefsFixture folder;
  const std::filesystem::path record = folder.StorePath("user.json");
  jibtest::PrefsFixture::WriteBytes(record, R"({"data": {"luid": "p1"}})");
  // The string starts out filled so that the comparison below shows the content replacing it, not
  // being added to it.
  std::string text = "left over";
  std::string why;
  ASSERT_TRUE(ReadOptionFile("--user-data", record, text, why)) << why;
  EXPECT_EQ(text, R"({"data": {"luid": "p1"}})");

  struct Case {
    const char* what;
    std::string bytes;
    bool read;
    bool warned;      // "is empty" reported
    const char* why;  // a fragment of the refusal, "" when read
  };
  // The limit passed below is 64 bytes and is inclusive: 64 bytes are read whole, 65 are refused.
  const Case cases[] = {
      // what            file bytes              read   warned  refusal
      {"empty",          "",                     true,  true,   ""},
      {"blank",          " \n\t\r\n",             true,  true,   ""},
      {"at the limit",   std::string(64, 'x'),   true,  false,  ""},
      {"over the limit", std::string(65, 'x'),   false, false,  "is larger than 64 bytes; it is not read"},
  };
  const std::string emptyWarning = "--ads: '" + record.string() + "' is empty; it is ignored";
  for (const Case& c : cases) {
    jibtest::PrefsFixture::WriteBytes(record, c.bytes);
    // A new capture for each case keeps the warning of the empty file from being found again in
    // the cases after it.
    host::LogCapture log;
    text = "left over";
    why.clear();
    EXPECT_EQ(ReadOptionFile("--ads", record, text, why, 64), c.read) << c.what;
    // Text holds the file's bytes only for a read without a warning. Blank and refused files both
    // leave it empty, which also shows that "left over" was cleared.
    EXPECT_EQ(text, c.read && !c.warned ? c.bytes : std::string()) << c.what;
    EXPECT_EQ(log.Has(host::LogLevel::Warning, emptyWarning), c.warned) << c.what;
    // Only the end of the refusal is compared, as many characters as the expected fragment has, so
    // whatever stands before it is free to change.
    EXPECT_EQ(why.empty() ? std::string() : why.substr(why.size() - std::string(c.why).size()), c.why) << c.what;
  }

  // The record files' own limit: a megabyte, whatever the file holds beyond it is never read.
  jibtest::PrefsFixture::WriteBytes(record, std::string(kMaxOptionFileBytes + 1, ' '));
  // No limit is passed here, so the default applies, and the file is one byte over it.
  EXPECT_FALSE(ReadOptionFile("--user-data", record, text, why));
  EXPECT_NE(why.find(record.string()), std::string::npos) << "names the file: " << why;
  EXPECT_FALSE(ReadOptionFile("--user-data", folder.StorePath("missing.json"), text, why));
  EXPECT_FALSE(ReadOptionFile("--user-data", folder.folder(), text, why)) << "a folder";
}

TEST(InputTimeline, MalformedLinesNameTheirLineNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"0 axis Yaw 1\nx axis Yaw 1\n", "line 2"},
      {"# header\n\n1 axis Yaw 2\n", "line 3"},
      {"1 key Hyper\n", "line 1: unknown key"},
      {"1 jump\n", "line 1"},
      {"1 wiggle Yaw\n", "line 1: unknown event"},
      {"1 click\n", "line 1"},
      // Numbers no axis or clock can hold.
      {"0 axis Yaw 0.5\n1 axis Yaw nan\n", "line 2: axis value 'nan' is not a number"},
      {"1 axis Yaw -inf\n", "line 1: axis value '-inf' is not a number"},
      {"1 axis Yaw Infinity\n", "line 1: axis value 'Infinity' is not a number"},
      {"nan key W\n", "line 1: expected a time in seconds, got 'nan'"},
      {"inf key W\n", "line 1: expected a time in seconds, got 'inf'"},
      {"1 axis Yaw 1e999\n", "line 1: axis value '1e999' is not a number"},
      {"1 key W\x1b[2J\n", "line 1: unknown key 'W\\x1b[2J'"},
      {"1 focus away\n", "line 1: expected 'TIME focus lost'"},
      // A replay's lines.
      {"level Level1\nlevel Level2\n", "line 2: a second level 'Level2'"},
      {"setting gravity 2\n", "line 1: unknown setting 'gravity'"},
      {"setting softLanding on\n", "line 1: setting value 'on' is not a number"},
      {"setting fineFactor -1\n", "line 1: setting fineFactor -1 is outside 0.01..1"},
      {"setting swayAssist 1.5\n", "line 1: setting swayAssist 1.5 is outside 0..2 (whole numbers)"},
      {"setting sensitivity.Pulley 400\n", "line 1: setting sensitivity.Pulley 400 is outside 25..200 (whole numbers)"},
      {"setting invert.\n", "line 1: expected 'setting NAME VALUE'"},
      {"setting invert. 1\n", "line 1: unknown setting 'invert.'"},
      {"setting invert.../prefs 1\n", "line 1: unknown setting 'invert.../prefs'"},
      {"keys HoistDown J\n", "line 1: keys HoistDown: 'J' is not two key names with a comma between"},
      {"keys HoistDown J,Hyper\n", "line 1: keys HoistDown: 'J,Hyper' is not two key names"},
      {"keys HoistDown J,K,L\n", "line 1: keys HoistDown: 'J,K,L' is not two key names"},
      {"keys Hoist-Down J,K\n", "line 1: keys: 'Hoist-Down' is no action's name"},
      {"keys HoistDown\n", "line 1: expected 'keys ACTION KEY,KEY'"},
      {"pad Grab GamepadUp\n", "line 1: pad Grab: 'GamepadUp' is no pad button"},
      {"pad Grab Space\n", "line 1: pad Grab: 'Space' is no pad button"},
      {"seed -4\n", "line 1: seed '-4' is not a whole number"},
      {"0 frames 2\n", "line 1: expected 'TIME frames SECONDS' with 0..1 seconds"},
      {"1 fine maybe\n", "line 1: expected 'TIME fine on' or 'TIME fine off'"},
      {"1 device joystick\n", "line 1: expected 'TIME device gamepad' or 'TIME device keyboard'"},
  };
  for (const Case& c : cases) {
    InputTimeline t;
    std::string error;
    EXPECT_FALSE(InputTimeline::Parse(c.text, t, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Header lines carry no time and end up in header(), while lines that start with a time make up
// the play. The timed lines need not be in order: "0.25 fine on" comes after the line for 0.5 and
// is accepted.
TEST(InputTimeline, AReplaysHeaderFrameTimesAndEndAreRead) {
  InputTimeline t;
  std::string error;
  ASSERT_TRUE(InputTimeline::Parse("# a replay\nlevel Level3\nseed 42\nsetting softLanding 0\nsetting fineFactor 0.5\n"
                                   "setting invert.Trolley 1\nsetting sensitivity.Pulley 60\nkeys HoistDown J,\nkeys Grab ,Space\n"
                                   "pad Grab GamepadX\npad Camera none\n"
                                   "0 frames 0.02\n0.5 frames 0.01\n0.25 fine on\n2.5 end\n", t, error)) << error;
  EXPECT_EQ(t.header().level, "Level3");
  EXPECT_EQ(t.header().seed, 42u);
  EXPECT_EQ(t.header().settings, (std::map<std::string, double>{
                                     {"fineFactor", 0.5}, {"invert.Trolley", 1.0}, {"sensitivity.Pulley", 60.0}, {"softLanding", 0.0}}));
  // Key::Count marks an empty slot: "J," fills only the first of the two, ",Space" only the
  // second. For a pad button, "none" gives the same value.
  EXPECT_EQ(t.header().keys, (std::map<std::string, PlayerSettings::Slots>{{"Grab", {host::Key::Count, host::Key::Space}},
                                                                          {"HoistDown", {host::Key::J, host::Key::Count}}}));
  EXPECT_EQ(t.header().pads, (std::map<std::string, host::Key>{{"Camera", host::Key::Count}, {"Grab", host::Key::GamepadX}}));
  // A frame length holds from its time until the next such line: 0.02 still applies at 0.48, and
  // 0.01 takes over at exactly 0.5.
  EXPECT_EQ(t.FrameSeconds(0.0), 0.02f);
  EXPECT_EQ(t.FrameSeconds(0.48), 0.02f);
  EXPECT_EQ(t.FrameSeconds(0.5), 0.01f) << "from its own frame on";
  EXPECT_TRUE(t.PlayingAt(2.49));
  EXPECT_FALSE(t.PlayingAt(2.5)) << "the recorded play ended as that frame began";
}

class TimelineRun : public jibtest::GameTest {};

// With frames of 0.05 s, an event at 0.1 falls in frame 2, at 0.2 in frame 4 and at 0.3 in frame
// 6. "key" is a press that lets go by itself a frame later, "keydown" holds until its "keyup", and
// an axis keeps its value until another line changes it.
TEST_F(TimelineRun, AxesHoldAndKeysPressForOneFrame) {
  InputTimeline t;
  std::string error;
  ASSERT_TRUE(InputTimeline::Parse("0.05 axis Yaw -0.5  # slew left\n0.1 key W\n0.2 keydown LeftAlt\n0.3 keyup LeftAlt\n0.3 click Nothing\n"
                                   "0.2 focus lost\n0.3 focus gained\n", t, error)) << error;
  std::vector<std::string> clicked;
  t.SetClickHandler([&](const std::string& n) {
    clicked.push_back(n);
    return true;
  });
  std::vector<int> wDownFrames, altHeldFrames, focusLostFrames;
  const float dt = 0.05f;
  for (int frame = 1; frame <= 8; ++frame) {
    // The time given is the end of the frame about to run, and Apply comes before Tick so that the
    // input counts in that same frame.
    t.Apply(rt(), frame * static_cast<double>(dt));
    Tick(1, dt);
    if (host::Input::GetKeyDown(host::Key::W)) wDownFrames.push_back(frame);
    if (host::Input::GetKey(host::Key::LeftAlt)) altHeldFrames.push_back(frame);
    if (host::Input::FocusLost()) focusLostFrames.push_back(frame);
  }
  EXPECT_EQ(host::Input::GetAxis("Yaw"), -0.5f);
  EXPECT_EQ(wDownFrames, std::vector<int>{2});
  EXPECT_FALSE(host::Input::GetKey(host::Key::W)) << "released in the next frame";
  // Down at 0.2 and up at 0.3, so the key is held in frames 4 and 5 and already free in frame 6.
  EXPECT_EQ(altHeldFrames, (std::vector<int>{4, 5}));
  EXPECT_EQ(clicked, std::vector<std::string>{"Nothing"});
  EXPECT_EQ(focusLostFrames, std::vector<int>{4}) << "the focus goes once, in the frame it went";
  EXPECT_TRUE(rt().input().hasFocus()) << "and came back";
  EXPECT_TRUE(t.finished());
}

// A round trip: two frames are captured from live input, the recorder's text is parsed, and the
// timeline must bring about the same input in the same frames. The frames differ in length, 0.02 s
// and then 0.04 s, so the lengths have to survive as well.
TEST_F(TimelineRun, WhatTheRecorderWritesDownTheTimelinePlaysBackFrameByFrame) {
  host::InputState& in = rt().input();
  ReplayRecorder recorder;
  ControlSettings settings;
  // Switched off so that the header has to carry this choice, read back below as 0.
  settings.softLanding = false;
  recorder.Begin("Level1", 7, settings, 0.0, in);
  const float dt = 0.02f;
  // Frame 0: a key, then a pad's stick (the last device used), an axis, the pad's fine control,
  // the focus going, a click.
  in.QueueKeyDown(host::Key::E);
  // Queued after the key on purpose: the pad is the last device used, and playback must end on it
  // too, which holds only if the order of the two events is kept.
  in.QueueDeviceUsed(host::InputDevice::Gamepad);
  in.SetAxis("Yaw", 0.5f);
  in.SetFineControl(true);
  in.QueueFocus(false);
  recorder.Click("GrabButton");
  // Capture takes the frame's start and length and runs before the Tick, the same place Apply has
  // in the playback below.
  recorder.Capture(in, 0.0, dt);
  Tick(1, dt);
  // Frame 1: the key let go, the axis unchanged, a longer frame.
  in.QueueKeyUp(host::Key::E);
  in.SetAxis("Yaw", 0.5f);
  recorder.Capture(in, dt, 2 * dt);
  Tick(1, 2 * dt);
  recorder.End(3 * dt);
  ASSERT_FALSE(recorder.recording());

  InputTimeline t;
  std::string error;
  ASSERT_TRUE(InputTimeline::Parse(recorder.text(), t, error)) << error << "\n" << recorder.text();
  EXPECT_EQ(t.header().level, "Level1");
  EXPECT_EQ(t.header().seed, 7u);
  EXPECT_EQ(t.header().settings.at("softLanding"), 0.0);
  std::vector<std::string> clicked;
  t.SetClickHandler([&](const std::string& n) {
    clicked.push_back(n);
    return true;
  });
  // What recording left in the input state is wiped first, so that the values checked below can
  // only come from the timeline.
  in.Clear();
  in.SetFineControl(false);
  // FrameSeconds is asked with the frame's start, Apply is given its end: 0 and dt for the first
  // frame, dt and 3 * dt for the second.
  ASSERT_EQ(t.FrameSeconds(0.0), dt);
  t.Apply(rt(), dt);
  // The axis, fine control and the click are in effect as soon as Apply returns. The device, the
  // key and the focus are queued, so they are checked after the Tick.
  EXPECT_EQ(in.GetAxis("Yaw"), 0.5f);
  EXPECT_TRUE(in.deviceFineControl());
  EXPECT_EQ(clicked, std::vector<std::string>{"GrabButton"});
  Tick(1, dt);
  EXPECT_TRUE(in.usingGamepad()) << "in the order they came";
  EXPECT_TRUE(in.GetKeyDown(host::Key::E));
  EXPECT_TRUE(in.focusLost());
  ASSERT_EQ(t.FrameSeconds(dt), 2 * dt);
  t.Apply(rt(), 3 * dt);
  Tick(1, 2 * dt);
  EXPECT_TRUE(in.GetKeyUp(host::Key::E));
  EXPECT_TRUE(t.PlayingAt(2 * dt));
  EXPECT_FALSE(t.PlayingAt(3 * dt)) << "the replay ends where the recording did";
}

}  // namespace
