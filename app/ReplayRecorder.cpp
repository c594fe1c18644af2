/*
 * Writes the play of a level as replay text, and turns the settings in such a text's header back
 * into ControlSettings. Begin writes the header and clears what the last recording left, Capture
 * adds the input of one frame, and End closes the text. Times count from the startTime given to
 * Begin. The free functions below convert settings both ways, check level names and put a finished
 * text on disk.
 */
#include "app/ReplayRecorder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace {

// Nine significant digits bring any float back exactly: 0.1f is written as 0.100000001, which
// becomes the same float when cast back.
std::string Number(double v) { return fmt::format("{:.9g}", v); }

}  // namespace

void ReplayRecorder::Begin(const std::string& level, std::uint64_t seed, const ControlSettings& settings,
                           double startTime, const host::InputState& input) {
  recording_ = capturing_ = true;
  level_ = level;
  start_ = startTime;
  // No frame lasts -1 seconds, so the first Capture is bound to write a frames line.
  lastFrameSeconds_ = -1.0f;
  axes_.clear();
  fine_ = false;
  clicks_.clear();
  // Room for a minute or so of play; the text then grows by doubling, not line by line.
  text_.reserve(kReservedBytes);
  text_ = "# A replay: the level, its seed and the control settings, then the input frame by frame.\n";
  text_ += "level " + level + "\n";
  text_ += fmt::format("seed {}\n", seed);
  for (const auto& [name, value] : SettingsForHeader(settings)) text_ += "setting " + name + " " + Number(value) + "\n";
  for (const auto& [action, slots] : settings.keys) text_ += "keys " + action + " " + PlayerSettings::SlotsText(slots) + "\n";
  for (const auto& [action, button] : settings.pads)
    text_ += "pad " + action + " " + (button == host::Key::Count ? std::string("none") : std::string(host::KeyName(button))) + "\n";
  // Keys already down as the level loads (a key still held from the screen before).
  heldAtStart_.clear();
  for (std::size_t k = 0; k < static_cast<std::size_t>(host::Key::Count); ++k)
    if (input.GetKey(static_cast<host::Key>(k))) heldAtStart_.push_back(static_cast<host::Key>(k));
}

// The name waits for the next Capture, which writes it after that frame's keys and axes.
void ReplayRecorder::Click(const std::string& objectName) {
  if (capturing_) clicks_.push_back(objectName);
}


void ReplayRecorder::Capture(const host::InputState& input, double frameStart, float frameSeconds) {
  if (!recording_) return;
  const double from = frameStart - start_;
  // At a steady frame length this writes a single frames line for the whole replay.
  if (frameSeconds != lastFrameSeconds_) {
    lastFrameSeconds_ = frameSeconds;
    Line(from, "frames {:.9g}", static_cast<double>(frameSeconds));
  }
  // Input is stamped at the middle of its frame, half a frame from either edge, so a little
  // rounding cannot move it into a neighbour. With start_ 10, a frame from 12 lasting 0.02 gives
  // from 2 and at 2.01.
  const double at = from + frameSeconds / 2.0;
  // Written ahead of the queued events, so a held key released in this first frame has its keydown
  // before its keyup.
  for (host::Key k : heldAtStart_) Line(at, "keydown {}", host::KeyName(k));
  heldAtStart_.clear();
  // A focus event uses down to mean gained, so device and focus must be ruled out before the event
  // is read as a key.
  for (const host::InputState::Event& e : input.queued()) {
    if (e.device) Line(at, "device {}", *e.device == host::InputDevice::Gamepad ? "gamepad" : "keyboard");
    else if (e.focus) Line(at, "focus {}", e.down ? "gained" : "lost");
    else Line(at, "{} {}", e.down ? "keydown" : "keyup", host::KeyName(e.key));
  }
  if (input.deviceFineControl() != fine_) {
    fine_ = input.deviceFineControl();
    Line(at, "fine {}", fine_ ? "on" : "off");
  }
  // Holds pointers to names inside the input's own map, so its contents are good only during this
  // call.
  changed_.clear();
  for (const auto& [axis, value] : input.setAxes()) {
    // An axis not seen yet counts as 0: the values 0, 0.5, 0.5, 0 over four frames give lines for
    // the second and fourth only.
    const auto it = axes_.find(axis);
    if (it != axes_.end() ? it->second != value : value != 0.0f) changed_.push_back(&axis);
  }
  // In name order, so the same play writes the same file.
  std::sort(changed_.begin(), changed_.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  for (const std::string* axis : changed_) {
    const float value = input.setAxes().at(*axis);
    axes_[*axis] = value;
    Line(at, "axis {} {:.9g}", *axis, static_cast<double>(value));
  }
  for (const std::string& name : clicks_) Line(at, "click {}", name);
  clicks_.clear();
}

void ReplayRecorder::End(double frameStart) {
  // A second call adds no second end line.
  if (!recording_) return;
  Line(frameStart - start_, "end");
  recording_ = capturing_ = false;
}

// SettingsFromHeader reads these same names, so a setting added here needs a branch there or it is
// dropped on reading. The map keeps the names sorted, and switches become 1 or 0.
std::map<std::string, double> SettingsForHeader(const ControlSettings& s) {
  std::map<std::string, double> named = {{"softLanding", s.softLanding ? 1.0 : 0.0},
                                         {"swayAssist", static_cast<double>(s.swayAssist)},
                                         {"reverseHoist", s.reverseHoist ? 1.0 : 0.0},
                                         {"fineFactor", static_cast<double>(s.fineFactor)},
                                         {"rampSeconds", static_cast<double>(s.rampSeconds)}};
  for (const auto& [axis, setting] : s.axes) {
    named["invert." + axis] = setting.invert ? 1.0 : 0.0;
    named["sensitivity." + axis] = static_cast<double>(setting.sensitivityPercent);
  }
  return named;
}

// Starts from the settings passed in and overrides what the header names; the rest keep their
// values in s, and an unknown name is skipped without an error.
ControlSettings SettingsFromHeader(const InputTimeline::Header& header, ControlSettings s) {
  // The substr offsets are the prefix lengths: "sensitivity." has 12 characters, so
  // "sensitivity.hoist" gives the axis "hoist".
  for (const auto& [name, value] : header.settings) {
    const std::string_view n(name);
    if (n == "softLanding") s.softLanding = value != 0.0;
    else if (n == "swayAssist") s.swayAssist = static_cast<int>(value);
    else if (n == "reverseHoist") s.reverseHoist = value != 0.0;
    else if (n == "fineFactor") s.fineFactor = static_cast<float>(value);
    else if (n == "rampSeconds") s.rampSeconds = static_cast<float>(value);
    else if (n.starts_with("invert.")) s.axes[std::string(n.substr(7))].invert = value != 0.0;
    else if (n.starts_with("sensitivity.")) s.axes[std::string(n.substr(12))].sensitivityPercent = static_cast<int>(value);
  }
  for (const auto& [action, slots] : header.keys) s.keys[action] = slots;
  for (const auto& [action, button] : header.pads) s.pads[action] = button;
  return s;
}

// Slashes and dots are refused, so an accepted name stays one plain file name: "yard-2" passes,
// "../yard" does not. The cast is needed because isalnum is undefined for negative char values.
bool PlainLevelName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

// The level goes into the path unchecked, so it has to pass PlainLevelName first.
std::filesystem::path KeptReplayPath(const std::filesystem::path& dataFolder, const std::string& level) {
  return dataFolder / "replays" / (level + ".txt");
}

bool WriteReplayFile(const std::filesystem::path& path, const std::string& text, std::string& why) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    why = "cannot make the folder '" + path.parent_path().string() + "': " + ec.message();
    return false;
  }
  // The text is written beside the target and renamed over it, so a failed write leaves an earlier
  // replay whole. Sharing the folder keeps both names on one file system, as rename requires.
  std::filesystem::path temp = path;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes out buffered text so that a write error shows in the check below, not later when the
    // stream closes.
    out.flush();
    if (!out) {
      why = "cannot write '" + temp.string() + "'";
      out.close();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    // Built before remove reuses ec and overwrites the reason.
    why = "cannot replace '" + path.string() + "': " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}
