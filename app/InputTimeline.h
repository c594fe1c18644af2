#pragma once
// The --input timeline: input events at times of real (unscaled) seconds since the timeline
// began (the run, or the load of the level a replay was recorded in), applied identically in
// window and headless mode so a run is reproducible.
//
//   # comment
//   0.5 axis Yaw 1        the axis holds the value from 0.5 s on (set again every frame)
//   2.0 key W             pressed in the frame that contains 2.0 s, released in the next
//   2.5 keydown LeftAlt   held until a matching keyup
//   3.0 keyup LeftAlt
//   4.0 click GrabButton  a press and release at the centre of that UI element
//   5.0 focus lost        the window loses focus (and "focus gained" when it comes back)
//   6.0 fine on           a device's fine-control button (a gamepad trigger) held, until "fine off"
//   6.5 device gamepad    the player used a pad's stick (or "keyboard": the mouse, a finger)
//   0 frames 0.016666668  frames from this time on are ticked with this many seconds
//   9.5 end               the recorded play ended at the start of the frame holding 9.5 s
//
// A replay (ReplayRecorder) starts with a header of lines without a time: the level it was
// played in, the random seed the level started with, and the settings that change control:
//
//   level Level1
//   seed 1780113133
//   setting softLanding 1
//   setting invert.Trolley 1     an axis's inversion (0 or 1) and sensitivity (percent)
//   setting sensitivity.Pulley 150
//   keys HoistDown J,PageDown    an action's two key slots ("J," leaves the second one empty)
//   pad Grab GamepadX            an action's pad button ("none": none)
//
// A header without keys, pad or axis lines (a replay from before they were written down) plays with
// the player's own for those.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/PlayerSettings.h"

class InputTimeline {
 public:
  struct Event {
    enum class Kind { Axis, Key, KeyDown, KeyUp, Click, Focus, Fine, Device };
    double time = 0;
    Kind kind = Kind::Axis;
    // Axis, key or object name; "lost" or "gained" for focus, "on"/"off" for fine, "gamepad" or
    // "keyboard" for a device.
    std::string name;
    float value = 0;
    host::Key key = host::Key::Count;
    int line = 0;
  };
  struct Header {
    std::string level;                      // empty: none named
    std::optional<std::uint64_t> seed;
    std::map<std::string, double> settings;  // by name (see SettingNames)
    std::map<std::string, PlayerSettings::Slots> keys;  // by action
    std::map<std::string, host::Key> pads;              // by action; Count: none
  };
  // The settings a header may set ("invert." and "sensitivity." stand for one per axis).
  static const std::vector<std::string>& SettingNames();

  // Parses the text; a malformed line gives an error naming its line number.
  static bool Parse(const std::string& text, InputTimeline& out, std::string& error);
  static bool Load(const std::string& path, InputTimeline& out, std::string& error);

  // Clicks are delivered through this (the UI's hit testing); false when nothing was hit.
  using ClickFn = std::function<bool(const std::string& objectName)>;
  void SetClickHandler(ClickFn fn) { click_ = std::move(fn); }

  // The frame time the timeline sets for a frame starting at frameStart, if it sets one.
  std::optional<float> FrameSeconds(double frameStart);
  // Feeds every event due by the end of the frame about to run (frameEnd, on the timeline's clock).
  void Apply(host::Runtime& rt, double frameEnd);
  // True once every event has been applied.
  bool finished() const { return next_ >= events_.size() && pendingRelease_.empty(); }
  double lastEventTime() const { return events_.empty() ? 0.0 : events_.back().time; }
  const std::vector<Event>& events() const { return events_; }
  const Header& header() const { return header_; }
  // When the recorded play ended (its `end` line), if it says.
  std::optional<double> endTime() const { return endTime_; }
  // A replay is still playing at a frame starting at frameStart: before its end, or with none
  // said, until every event is applied.
  bool PlayingAt(double frameStart) const { return endTime_ ? frameStart < *endTime_ - 1e-9 : !finished(); }
  bool empty() const { return events_.empty() && frameTimes_.empty(); }

 private:
  std::vector<Event> events_;
  std::vector<std::pair<double, float>> frameTimes_;  // (from, seconds), in time order
  std::size_t next_ = 0;
  std::size_t nextFrameTime_ = 0;
  std::optional<float> frameSeconds_;
  std::vector<host::Key> pendingRelease_;
  std::map<std::string, float> heldAxes_;
  std::optional<bool> fine_;  // none until the timeline says
  Header header_;
  std::optional<double> endTime_;
  ClickFn click_;
};
