#include "app/InputTimeline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace {

// A finite decimal number: from_chars also reads "nan" and "inf", which no time or axis can hold.
bool ParseNumber(const std::string& s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// A word of the file as an error shows it: quoted, escaped and cut short.
std::string Quoted(const std::string& word) { return "'" + host::log::Excerpt(word, 40) + "'"; }

}  // namespace

bool InputTimeline::Parse(const std::string& text, InputTimeline& out, std::string& error) {
  out = InputTimeline();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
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
    if (!ParseNumber(w[0], e.time) || e.time < 0) return fail("expected a time in seconds, got " + Quoted(w[0]));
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
    } else {
      return fail("unknown event " + Quoted(verb));
    }
    out.events_.push_back(std::move(e));
  }
  std::stable_sort(out.events_.begin(), out.events_.end(),
                   [](const Event& a, const Event& b) { return a.time < b.time; });
  return true;
}

bool InputTimeline::Load(const std::string& path, InputTimeline& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot read '" + path + "'";
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  if (!Parse(ss.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

void InputTimeline::Apply(host::Runtime& rt, double frameEnd) {
  host::InputState& input = rt.input();
  // Keys pressed last frame with `key` are released before this frame's input phase.
  for (host::Key k : pendingRelease_) input.QueueKeyUp(k);
  pendingRelease_.clear();
  while (next_ < events_.size() && events_[next_].time <= frameEnd + 1e-9) {
    const Event& e = events_[next_++];
    switch (e.kind) {
      case Event::Kind::Axis: input.SetAxis(e.name, e.value); break;
      case Event::Kind::Key:
        input.QueueKeyDown(e.key);
        pendingRelease_.push_back(e.key);
        break;
      case Event::Kind::KeyDown: input.QueueKeyDown(e.key); break;
      case Event::Kind::KeyUp: input.QueueKeyUp(e.key); break;
      case Event::Kind::Focus: input.QueueFocus(e.name == "gained"); break;
      case Event::Kind::Click:
        if (!click_ || !click_(e.name))
          host::log::Warning("Input timeline line {}: nothing to click named {}", e.line, Quoted(e.name));
        break;
    }
  }
}
