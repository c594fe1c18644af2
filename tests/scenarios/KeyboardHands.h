#pragma once
// A player's hands for the play scene's tests: each press, release and click becomes one input
// timeline line, applied through the timeline in the frame about to run (as --input applies it),
// so keys reach the shipped crane through the same binding table as at the window.

#include <gtest/gtest.h>

#include <charconv>
#include <set>
#include <string>

#include "app/InputTimeline.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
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
