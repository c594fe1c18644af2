#pragma once
// The host log: information, warning and error level, over spdlog. The system's fixed texts go
// through here exactly as written; LogCapture lets a test read them back.

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogLevel { Info, Warning, Error };

namespace log {
void Write(LogLevel level, std::string_view text);
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }
// Console output on or off (headless reports keep standard output for their JSON line).
void SetConsole(bool on);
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
