#pragma once
// ReplayRecorder: writes down a level as it is played, in the --input timeline's format
// (InputTimeline.h), so the replay plays the level again frame for frame: a header with the
// level, its random seed and the control settings in force (the keys of every action and the
// axes' tuning among them), then everything fed to the input in
// each frame just before it is ticked (key edges, focus changes, the kind of device used, device
// fine control, every axis
// value that changed, the clicks that landed on the UI) and each change of frame time, up to the
// frame after the level's outcome was decided (what follows is the result panel's, not the play's),
// and an `end` line when the level was left or the run stopped.
//
// Times are seconds since the level's first frame began: a frame's events at its middle (so the
// printed time rounds into that frame), its frame time at its start.

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/InputTimeline.h"
#include "engine/input/Input.h"
#include "game/ControlSettings.h"

class ReplayRecorder {
 public:
  // A new replay of level; startTime: the real time its first frame begins at.
  void Begin(const std::string& level, std::uint64_t seed, const ControlSettings& settings, double startTime,
             const host::InputState& input);
  // A click that landed on a named UI object, for the next Capture.
  void Click(const std::string& objectName);
  // Once per frame after all input is fed, before the tick.
  void Capture(const host::InputState& input, double frameStart, float frameSeconds);
  // The level's outcome is decided: nothing more is written down but the end.
  void StopCapturing() { capturing_ = false; }
  // The level was left, or the run stopped, at frameStart: an end line closes the replay.
  void End(double frameStart);

  bool recording() const { return recording_; }
  bool capturing() const { return capturing_; }
  const std::string& level() const { return level_; }
  // The replay so far (all of it once ended).
  const std::string& text() const { return text_; }

 private:
  // One line at time `at`, formatted straight onto the text (no line of its own is allocated).
  template <class... A>
  void Line(double at, fmt::format_string<A...> what, A&&... a) {
    fmt::format_to(std::back_inserter(text_), "{:.9f} ", at);
    fmt::format_to(std::back_inserter(text_), what, std::forward<A>(a)...);
    text_ += '\n';
  }
  static constexpr std::size_t kReservedBytes = 64 * 1024;

  bool recording_ = false;
  bool capturing_ = false;
  std::string level_;
  std::string text_;
  double start_ = 0.0;
  float lastFrameSeconds_ = -1.0f;
  std::map<std::string, float> axes_;  // the values last written
  std::vector<const std::string*> changed_;  // this frame's changed axes (kept to spare allocations)
  bool fine_ = false;
  std::vector<std::string> clicks_;
  std::vector<host::Key> heldAtStart_;
};

// The numeric settings a replay header names (its keys lines are the settings' keys), and back
// from a header (what it does not name keeps base's).
std::map<std::string, double> SettingsForHeader(const ControlSettings& s);
ControlSettings SettingsFromHeader(const InputTimeline::Header& header, ControlSettings base);

// A level name fit to name a file by: letters, digits, '_' and '-' only, at most 64 of them.
bool PlainLevelName(const std::string& name);
// Where the last replay of a level is kept: <data folder>/replays/<level>.txt.
std::filesystem::path KeptReplayPath(const std::filesystem::path& dataFolder, const std::string& level);
// Writes text to path whole or not at all (a temporary file renamed over it); false with why.
[[nodiscard]] bool WriteReplayFile(const std::filesystem::path& path, const std::string& text, std::string& why);
