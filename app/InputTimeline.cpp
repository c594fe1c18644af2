/*
 * Turns timeline text into a header, a list of events and a list of frame times, then plays them
 * into the runtime's input. Load reads a file and hands its text to Parse, which treats a line as
 * timed when its first word is a number and otherwise tries it as a header line. During play,
 * FrameSeconds and Apply each move a cursor of their own that only goes forward, so they need
 * times that do not run backwards. Held axes and the fine-control state live in the object between
 * frames, which is why Apply has to run every frame.
 */
#include "app/InputTimeline.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/PlayerSettings.h"

namespace {

// A finite decimal number: from_chars also reads "nan" and "inf", which no time or axis can hold.
bool ParseNumber(const std::string& s, double& out) {
  // The whole word must be consumed, so "1.5x" is refused even though its first part reads as 1.5;
  // out has been written by then and must not be used after a false return.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// A word of the file as an error shows it: quoted, escaped and cut short.
std::string Quoted(const std::string& word) { return "'" + host::log::Excerpt(word, 40) + "'"; }

}  // namespace

namespace {

// The settings a replay's header may set, with the values each can hold. A name ending in '.'
// is a family, one per axis: "invert.Yaw".
struct SettingRange {
  const char* name;
  double min, max;
  bool whole;  // a switch, a mode or a percentage: whole numbers only
};
// Both bounds are inclusive. Names() decides which row a header name belongs to, and the first
// match is taken.
constexpr SettingRange kSettings[] = {
    // name           min    max   whole
    {"softLanding",   0.0,   1.0,  true},
    {"swayAssist",    0.0,   2.0,  true},
    {"reverseHoist",  0.0,   1.0,  true},
    {"fineFactor",    0.01,  1.0,  false},
    {"rampSeconds",   0.0,   5.0,  false},
    {"invert.",       0.0,   1.0,  true},
    {"sensitivity.",  PlayerSettings::kMinSensitivity, PlayerSettings::kMaxSensitivity, true},
};

// A name the header may use for an action or an axis: letters and digits.
bool PlainName(std::string_view name) {
  // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A family needs a plain name after its dot: "invert.Yaw" matches "invert.", while "invert." alone
// or "invert.a.b" does not.
bool Names(const SettingRange& r, const std::string& name) {
  const std::string_view family(r.name);
  if (!family.ends_with('.')) return name == family;
  return name.starts_with(family) && PlainName(std::string_view(name).substr(family.size()));
}

}  // namespace

// The list is built once, on the first call, so the returned reference stays valid; family names
// keep their trailing dot.
const std::vector<std::string>& InputTimeline::SettingNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const SettingRange& r : kSettings) all.emplace_back(r.name);
    return all;
  }();
  return names;
}

namespace {

// A header line (no time first): level, seed or setting. False with why when malformed.
bool ParseHeaderLine(const std::vector<std::string>& w, InputTimeline::Header& h, std::string& why) {
  // The caller must pass at least one word. Failures below use the comma operator to set why and
  // return false in one statement.
  const std::string& verb = w[0];
  if (verb == "level") {
    if (w.size() != 2) return why = "expected 'level NAME'", false;
    // Repeating the same level is accepted, only a different one is an error. For seeds, settings,
    // keys and pads a later line replaces an earlier one.
    if (!h.level.empty() && h.level != w[1]) return why = "a second level " + Quoted(w[1]), false;
    h.level = w[1];
    return true;
  }
  if (verb == "seed") {
    std::uint64_t seed = 0;
    if (w.size() != 2) return why = "expected 'seed NUMBER'", false;
    // Reading into an unsigned 64-bit value refuses a minus sign, and a number too large for it
    // comes back as an error instead of wrapping.
    const auto [p, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), seed);
    if (ec != std::errc() || p != w[1].data() + w[1].size()) return why = "seed " + Quoted(w[1]) + " is not a whole number", false;
    h.seed = seed;
    return true;
  }
  if (verb == "setting") {
    double v = 0;
    if (w.size() != 3) return why = "expected 'setting NAME VALUE'", false;
    const auto range = std::find_if(std::begin(kSettings), std::end(kSettings), [&](const SettingRange& r) { return Names(r, w[1]); });
    if (range == std::end(kSettings)) return why = "unknown setting " + Quoted(w[1]), false;
    if (!ParseNumber(w[2], v)) return why = "setting value " + Quoted(w[2]) + " is not a number", false;
    // The floor test catches fractions inside the range: swayAssist 1.5 lies within 0..2, but its
    // floor is 1, so it is refused.
    if (v < range->min || v > range->max || (range->whole && v != std::floor(v)))
      return why = fmt::format("setting {} {} is outside {}..{}{}", w[1], w[2], range->min, range->max,
                               range->whole ? " (whole numbers)" : ""),
             false;
    h.settings[w[1]] = v;
    return true;
  }
  if (verb == "keys") {
    if (w.size() != 3) return why = "expected 'keys ACTION KEY,KEY'", false;
    if (!PlainName(w[1])) return why = "keys: " + Quoted(w[1]) + " is no action's name", false;
    const std::optional<PlayerSettings::Slots> slots = PlayerSettings::ParseSlots(w[2]);
    if (!slots) return why = "keys " + w[1] + ": " + Quoted(w[2]) + " is not two key names with a comma between", false;
    h.keys[w[1]] = *slots;
    return true;
  }
  if (verb == "pad") {
    if (w.size() != 3) return why = "expected 'pad ACTION BUTTON' (or 'none')", false;
    if (!PlainName(w[1])) return why = "pad: " + Quoted(w[1]) + " is no action's name", false;
    // "none" becomes Key::Count, a real value, so it stays distinct from the empty optional that
    // marks an unknown name. The button test below has to let Count through for the same reason.
    const std::optional<host::Key> k = w[2] == "none" ? std::optional<host::Key>(host::Key::Count) : host::KeyFromName(w[2]);
    if (!k || (*k != host::Key::Count && !host::IsPadButton(*k)))
      return why = "pad " + w[1] + ": " + Quoted(w[2]) + " is no pad button", false;
    h.pads[w[1]] = *k;
    return true;
  }
  why = "expected a time in seconds, got " + Quoted(verb);
  return false;
}

}  // namespace

bool InputTimeline::Parse(const std::string& text, InputTimeline& out, std::string& error) {
  // The reset also drops a click handler set earlier, so SetClickHandler belongs after parsing. On
  // failure, out keeps whatever was read before the bad line.
  out = InputTimeline();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Cutting happens before the words are split, so a '#' ends the line even inside a name. The
    // line was already counted, which keeps error numbers in step with the file.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    Event e;
    e.line = lineNo;
    if (!ParseNumber(w[0], e.time)) {
      // Words that are not numbers at all may be a header line; a number out of range is not.
      std::string why;
      double ignored = 0;
      // Only the start of the word has to read as a number here, so "12abc" is reported as a bad
      // time and not tried as a header line.
      const bool numeric = std::from_chars(w[0].data(), w[0].data() + w[0].size(), ignored).ec == std::errc();
      if (numeric || !ParseHeaderLine(w, out.header_, why))
        return fail(numeric || why.empty() ? "expected a time in seconds, got " + Quoted(w[0]) : why);
      continue;
    }
    if (e.time < 0) return fail("expected a time in seconds, got " + Quoted(w[0]));
    if (w.size() == 2 && w[1] == "end") {
      // With several end lines the latest time wins, whatever their order: 9.5 followed by 8 stays
      // 9.5.
      out.endTime_ = out.endTime_ ? std::max(*out.endTime_, e.time) : e.time;
      continue;
    }
    if (w.size() < 3)
      return fail("expected 'TIME axis NAME VALUE', 'TIME key NAME', 'TIME click OBJECT' or 'TIME focus lost|gained'");
    const std::string& verb = w[1];
    e.name = w[2];
    if (verb == "axis") {
      double v = 0;
      if (w.size() != 4) return fail("expected 'TIME axis NAME VALUE'");
      if (!ParseNumber(w[3], v)) return fail("axis value " + Quoted(w[3]) + " is not a number");
      if (v < -1.0 || v > 1.0) return fail("axis value " + w[3] + " is outside -1..1");
      e.kind = Event::Kind::Axis;
      e.value = static_cast<float>(v);
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
      if (w.size() != 3) return fail("expected 'TIME " + verb + " NAME'");
      auto k = host::KeyFromName(e.name);
      if (!k) return fail("unknown key " + Quoted(e.name));
      e.key = *k;
      e.kind = verb == "key" ? Event::Kind::Key : verb == "keydown" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    } else if (verb == "click") {
      if (w.size() != 3) return fail("expected 'TIME click OBJECT'");
      e.kind = Event::Kind::Click;
    } else if (verb == "focus") {
      if (w.size() != 3 || (e.name != "lost" && e.name != "gained")) return fail("expected 'TIME focus lost' or 'TIME focus gained'");
      e.kind = Event::Kind::Focus;
    } else if (verb == "fine") {
      if (w.size() != 3 || (e.name != "on" && e.name != "off")) return fail("expected 'TIME fine on' or 'TIME fine off'");
      e.kind = Event::Kind::Fine;
    } else if (verb == "device") {
      if (w.size() != 3 || (e.name != "gamepad" && e.name != "keyboard"))
        return fail("expected 'TIME device gamepad' or 'TIME device keyboard'");
      e.kind = Event::Kind::Device;
    } else if (verb == "frames") {
      double seconds = 0;
      // A frame over a second long is no frame a window or the headless runner ticks.
      if (w.size() != 3 || !ParseNumber(w[2], seconds) || seconds < 0.0 || seconds > 1.0)
        return fail("expected 'TIME frames SECONDS' with 0..1 seconds");
      // Frame times are kept apart from the events, so finished() does not wait for them.
      out.frameTimes_.emplace_back(e.time, static_cast<float>(seconds));
      continue;
    } else {
      return fail("unknown event " + Quoted(verb));
    }
    out.events_.push_back(std::move(e));
  }
  // The sort must be stable: events with equal times keep their order in the file, so a keydown
  // written before a keyup at 3.0 is still applied first.
  std::stable_sort(out.events_.begin(), out.events_.end(),
                   [](const Event& a, const Event& b) { return a.time < b.time; });
  std::stable_sort(out.frameTimes_.begin(), out.frameTimes_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

bool InputTimeline::Load(const std::string& path, InputTimeline& out, std::string& error) {
  // Binary mode passes the bytes through unchanged; a carriage return at a line's end counts as
  // whitespace when the words are split.
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot read '" + path + "'";
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  if (!Parse(ss.str(), out, error)) {
    // The path goes in front of Parse's own message, giving "path: line N: reason".
    error = path + ": " + error;
    return false;
  }
  return true;
}

// Skips to the last entry due and keeps its value until the next one. With entries at 0 and 1.0, a
// frame starting at 0.5 gets the first one's seconds and a frame at 1.5 the second's.
std::optional<float> InputTimeline::FrameSeconds(double frameStart) {
  // Written at a frame's start; printed times are within a nanosecond of it.
  while (nextFrameTime_ < frameTimes_.size() && frameTimes_[nextFrameTime_].first <= frameStart + 1e-9)
    frameSeconds_ = frameTimes_[nextFrameTime_++].second;
  // Still empty while no entry has come due, which leaves the frame time to the caller.
  return frameSeconds_;
}

void InputTimeline::Apply(host::Runtime& rt, double frameEnd) {
  host::InputState& input = rt.input();
  // Keys pressed last frame with `key` are released before this frame's input phase.
  for (host::Key k : pendingRelease_) input.QueueKeyUp(k);
  // Cleared before the loop because the loop adds the keys pressed in this frame, which must wait
  // for the next call.
  pendingRelease_.clear();
  while (next_ < events_.size() && events_[next_].time <= frameEnd + 1e-9) {
    const Event& e = events_[next_++];
    switch (e.kind) {
      // Only remembered here and written after the loop, so when one frame holds two values for an
      // axis, the later one counts.
      case Event::Kind::Axis: heldAxes_[e.name] = e.value; break;
      case Event::Kind::Key:
        input.QueueKeyDown(e.key);
        pendingRelease_.push_back(e.key);
        break;
      case Event::Kind::KeyDown: input.QueueKeyDown(e.key); break;
      case Event::Kind::KeyUp: input.QueueKeyUp(e.key); break;
      case Event::Kind::Focus: input.QueueFocus(e.name == "gained"); break;
      case Event::Kind::Fine: fine_ = e.name == "on"; break;
      case Event::Kind::Device:
        input.QueueDeviceUsed(e.name == "gamepad" ? host::InputDevice::Gamepad : host::InputDevice::Keyboard);
        break;
      case Event::Kind::Click:
        // A missing handler is treated like a click that hit nothing: it is logged with its line
        // number and the play goes on.
        if (!click_ || !click_(e.name))
          host::log::Warning("Input timeline line {}: nothing to click named {}", e.line, Quoted(e.name));
        break;
    }
  }
  // Held every frame: a window's devices write their axes before the timeline each frame.
  for (const auto& [axis, value] : heldAxes_) input.SetAxis(axis, value);
  // Once a fine line has come due this is written every frame, so "fine off" keeps setting it to
  // false; before that the input's own state is left alone.
  if (fine_) input.SetFineControl(*fine_);
}
