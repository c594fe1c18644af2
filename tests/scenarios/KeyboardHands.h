#pragma once
// A player's hands for the play scene's tests: each press, release and click becomes one input
// timeline line, applied through the timeline in the frame about to run (as --input applies it),
// so keys reach the shipped crane through the same binding table as at the window.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <set>
#include <string>

#include "app/InputTimeline.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "game/SwayCoach.h"
#include "tests/support/RuntimeFixture.h"

namespace jibtest {

// A player's hands: each press, release and click becomes one input timeline line, applied
// through the timeline in the frame about to run (as --input applies it); the lines are kept.
class Hands {
 public:
  explicit Hands(host::Runtime& rt) : rt_(rt) {}
  void Down(host::Key k) {
    if (held_.insert(k).second) Emit("keydown " + std::string(host::KeyName(k)));
  }
  void Up(host::Key k) {
    if (held_.erase(k)) Emit("keyup " + std::string(host::KeyName(k)));
  }
  void Click(const std::string& name) { Emit("click " + name); }
  // What the sway coach teaches, done as it reads: while the gauge shows a swing, the key of the
  // way its dot stands off the centre the most (D right, A left, I up, K down) is held, with Shift
  // for a gentle chase, until the dot comes back to the centre that way, then let go. One key at a
  // time, no feathering. True once the gauge reads steady (within maxSeconds).
  bool FollowTheDot(const SwayGauge& gauge, float maxSeconds) {
    const int frames = static_cast<int>(maxSeconds / kFrame);
    int frame = 0;
    auto tick = [&] {
      rt_.Tick(1, kFrame);
      return ++frame < frames;
    };
    while (!gauge.calm()) {
      const host::Vec2 at = gauge.reading();
      const bool across = std::fabs(at.x) >= std::fabs(at.y);
      const float off = across ? at.x : at.y;
      if (std::fabs(off) < 0.05f) {
        if (!tick()) return false;
        continue;
      }
      const host::Key key = across ? (off > 0.0f ? host::Key::D : host::Key::A) : (off > 0.0f ? host::Key::I : host::Key::K);
      Down(host::Key::LeftShift);
      Down(key);
      bool more = true;
      while (more && (across ? gauge.reading().x : gauge.reading().y) * off > 0.0f) more = tick();
      Up(key);
      Up(host::Key::LeftShift);
      if (!more) return false;
    }
    return true;
  }

  // Every line so far: the run as an --input timeline.
  const std::string& script() const { return script_; }

 private:
  void Emit(const std::string& what) {
    const double due = rt_.time().realtimeSinceStartup + jibtest::kFrame;
    char time[32];
    const auto end = std::to_chars(time, time + sizeof time, due).ptr;
    const std::string line = std::string(time, end) + " " + what + "\n";
    script_ += line;
    InputTimeline one;
    std::string error;
    ASSERT_TRUE(InputTimeline::Parse(line, one, error)) << error;
    one.SetClickHandler([](const std::string& name) { return host::EventSystem::Current().Click(name); });
    one.Apply(rt_, due);
  }
  host::Runtime& rt_;
  std::set<host::Key> held_;
  std::string script_;
};

}  // namespace jibtest
