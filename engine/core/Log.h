#pragma once
// The host log: information, warning and error level, over spdlog. The system's fixed texts go
// through here exactly as written; LogCapture lets a test read them back.
//
// Text from outside the program (player ids, page messages, platform replies, ad records, file
// contents) goes into a line only through Excerpt, and an address only through Address, so no
// outside text can break a line, forge one, or flood the log.

#include <fmt/format.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogLevel { Info, Warning, Error };

namespace log {
void Write(LogLevel level, std::string_view text);
// A line is formatted in a buffer on the stack (a longer one grows onto the heap), so a line
// written during play allocates nothing of its own.
template <class... A>
void Format(LogLevel level, fmt::format_string<A...> f, A&&... a) {
  fmt::memory_buffer line;
  fmt::format_to(std::back_inserter(line), f, std::forward<A>(a)...);
  Write(level, std::string_view(line.data(), line.size()));
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) { Format(LogLevel::Info, f, std::forward<A>(a)...); }
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) { Format(LogLevel::Warning, f, std::forward<A>(a)...); }
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) { Format(LogLevel::Error, f, std::forward<A>(a)...); }
// Console output on or off (headless reports keep standard output for their JSON line).
void SetConsole(bool on);

// Longest outside text a line shows, in bytes of the original.
inline constexpr std::size_t kExcerptBytes = 200;
// Outside text as a log line may show it: every control character (C0, DEL, C1, and the Unicode
// line and paragraph separators) and every byte that is not valid UTF-8 is written as an escape
// (\n, \r, \t, \xNN, \u{NNNN}); the rest passes as it is. Text longer than max bytes is cut at a
// character boundary and marked "...(N more bytes)", N counting the original bytes not shown.
std::string Excerpt(std::string_view text, std::size_t max = kExcerptBytes);
// An address as a log line may show it: scheme, host, port and path, without the credentials,
// query and fragment (any of them may carry a token), then Excerpt of that. Takes any text; what
// does not look like an address is still stripped of anything after '?' or '#'.
std::string Address(std::string_view url, std::size_t max = kExcerptBytes);
}  // namespace log

struct LogLine {
  LogLevel level;
  std::string text;
};

// Records every line written while it lives. Captures nest; each sees every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // True when some line at that level equals text exactly.
  bool Has(LogLevel level, std::string_view text) const;
  // True when some line at that level contains the fragment.
  bool HasFragment(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear();

  void Receive(LogLevel level, std::string_view text);

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace host
