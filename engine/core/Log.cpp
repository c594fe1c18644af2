/*
 * Sends each log line to the console and to every registered capture, and makes outside text fit
 * to appear in one. Write copies the capture list and console switch from a shared, mutex-guarded
 * state, then delivers without that lock. Excerpt walks text one UTF-8 sequence at a time,
 * escaping what could break a line, and Address cuts an address down before handing it to Excerpt.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace host {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<LogCapture*> captures;
  std::shared_ptr<spdlog::logger> console;
  bool consoleOn = true;

  LogState() {
    // spdlog registers loggers by name and throws on a duplicate, so this constructor may run only
    // once per process; the static in State() sees to that.
    console = spdlog::stderr_color_mt("host");
    console->set_pattern("[%l] %v");
    console->set_level(spdlog::level::info);
  }
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  std::vector<LogCapture*> captures;
  bool console;
  {
    // Held just for the copy, so slow console output doesn't block other threads that register
    // captures, and Receive runs under its capture's own mutex alone.
    std::lock_guard lock(s.mutex);
    captures = s.captures;
    console = s.consoleOn;
  }
  if (console) {
    switch (level) {
      // The text goes in as an argument, not as the format, so braces inside it print literally.
      case LogLevel::Info: s.console->info("{}", text); break;
      case LogLevel::Warning: s.console->warn("{}", text); break;
      case LogLevel::Error: s.console->error("{}", text); break;
    }
  }
  for (LogCapture* c : captures) c->Receive(level, text);
}

void SetConsole(bool on) {
  std::lock_guard lock(State().mutex);
  State().consoleOn = on;
}

namespace {

// The code point of the UTF-8 sequence at text[i] and its length in bytes; length 0 when the bytes
// there are not a well-formed sequence (overlong forms, surrogates and values past U+10FFFF
// included).
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  unsigned char low = 0x80, high = 0xbf;  // allowed range of the second byte
  // Leads 0xc0 and 0xc1 could only start overlong forms, so the range begins at 0xc2. Bytes c3 a9
  // give 3, then 3 << 6 | 0x29 = U+00E9.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    c = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    c = lead & 0x0f;
    // The narrowed second byte does the range checks: e0 9f bf would be U+07FF, which fits two
    // bytes, ed a0 80 would be the surrogate U+D800, and f4 90 80 80 would be 0x110000.
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return {0, 0};
  }
  // A sequence cut off by the end of the text counts as malformed, which also keeps the loop below
  // in bounds.
  if (i + length > text.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(i + k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xbf)) return {0, 0};
    c = (c << 6) | (b & 0x3f);
  }
  return {c, length};
}

bool IsLineOrControl(char32_t c) {
  return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::string Excerpt(std::string_view text, std::size_t max) {
  std::string out;
  out.reserve(std::min(text.size(), max) + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [c, length] = DecodeUtf8(text, i);
    // A malformed byte is consumed alone, so decoding picks up again at the very next byte.
    const std::size_t taken = length ? length : 1;
    // The limit counts source bytes, not the longer escapes. With max 4, three ASCII letters and a
    // two-byte character stop at i = 3, and the marker reports 2 more bytes.
    if (i + taken > max) break;
    if (length == 0) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[i]));
    } else if (!IsLineOrControl(c)) {
      out.append(text.substr(i, length));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x80) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned>(c));
    } else {
      out += fmt::format("\\u{{{:04x}}}", static_cast<unsigned>(c));
    }
    i += taken;
  }
  if (i < text.size()) out += fmt::format("...({} more bytes)", text.size() - i);
  return out;
}

std::string Address(std::string_view url, std::size_t max) {
  // A scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
  std::size_t schemeEnd = 0;
  if (!url.empty() && std::isalpha(static_cast<unsigned char>(url[0]))) {
    schemeEnd = 1;
    while (schemeEnd < url.size() && (std::isalnum(static_cast<unsigned char>(url[schemeEnd])) ||
                                      url[schemeEnd] == '+' || url[schemeEnd] == '-' || url[schemeEnd] == '.'))
      ++schemeEnd;
    // Without a colon right after it, the run of letters was no scheme, and 0 sends the whole text
    // through the authority step.
    if (schemeEnd >= url.size() || url[schemeEnd] != ':') schemeEnd = 0;
  }
  std::string shown;
  std::string_view rest = url;
  if (schemeEnd > 0 && url.substr(schemeEnd + 1).starts_with("//")) {
    shown = url.substr(0, schemeEnd + 3);
    rest = url.substr(schemeEnd + 3);
  }
  // The authority (or, without one, the first segment) loses everything up to its last '@'. A
  // backslash does not end it here: readers differ on whether it does, and either way what comes
  // before a later '@' may be credentials.
  const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string_view authority = rest.substr(0, authorityEnd);
  // For "u:p@h" this is 3, leaving "h".
  const std::size_t at = authority.rfind('@');
  shown += at == std::string_view::npos ? authority : authority.substr(at + 1);
  rest = rest.substr(authorityEnd);
  // When the authority ended at '?' or '#', rest starts with that character and nothing is added.
  shown += rest.substr(0, std::min(rest.find_first_of("?#"), rest.size()));
  // Shortening comes last, so max applies to what is left after stripping and the removed parts
  // don't count as bytes not shown.
  return Excerpt(shown, max);
}

}  // namespace log

LogCapture::LogCapture() {
  std::lock_guard lock(State().mutex);
  State().captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(State().mutex);
  auto& c = State().captures;
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void LogCapture::Receive(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can walk it while other threads keep
  // logging.
  return lines_;
}

bool LogCapture::Has(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

bool LogCapture::HasFragment(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  // An empty fragment is found in any text, so it matches whenever a line of that level exists.
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  });
}

int LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace host
