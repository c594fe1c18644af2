#pragma once
// The --input timeline: input events at times of real (unscaled) seconds since the run began,
// applied identically in window and headless mode so a run is reproducible.
//
//   # comment
//   0.5 axis Yaw 1        the axis holds the value from 0.5 s on
//   2.0 key W             pressed in the frame that contains 2.0 s, released in the next
//   2.5 keydown LeftAlt   held until a matching keyup
//   3.0 keyup LeftAlt
//   4.0 click GrabButton  a press and release at the centre of that UI element
//   5.0 focus lost        the window loses focus (and "focus gained" when it comes back)

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

class InputTimeline {
 public:
  struct Event {
    enum class Kind { Axis, Key, KeyDown, KeyUp, Click, Focus };
    double time = 0;
    Kind kind = Kind::Axis;
    std::string name;  // axis, key or object name; "lost" or "gained" for focus
    float value = 0;
    host::Key key = host::Key::Count;
    int line = 0;
  };

  // Parses the text; a malformed line gives an error naming its line number.
  static bool Parse(const std::string& text, InputTimeline& out, std::string& error);
  static bool Load(const std::string& path, InputTimeline& out, std::string& error);

  // Clicks are delivered through this (the UI's hit testing); false when nothing was hit.
  using ClickFn = std::function<bool(const std::string& objectName)>;
  void SetClickHandler(ClickFn fn) { click_ = std::move(fn); }

  // Feeds every event due by the end of the frame about to run (frameEnd = real seconds).
  void Apply(host::Runtime& rt, double frameEnd);
  // True once every event has been applied.
  bool finished() const { return next_ >= events_.size() && pendingRelease_.empty(); }
  double lastEventTime() const { return events_.empty() ? 0.0 : events_.back().time; }
  const std::vector<Event>& events() const { return events_; }

 private:
  std::vector<Event> events_;
  std::size_t next_ = 0;
  std::vector<host::Key> pendingRelease_;
  ClickFn click_;
};
