#pragma once
// Small pieces every SQLite file of ours uses: the companion files that belong to a main file,
// owned statements, a guard that resets a statement after each use, and text binding and reading
// by explicit length.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace host::sqlite {

// A second process holding the write lock (another game instance, a prefs dump) keeps it for
// about a millisecond per write; a second is generous and still only a hitch if it ever expires.
inline constexpr int kBusyTimeoutMs = 1000;
// While a file is being opened: a writer that keeps the lock this long at that moment is not a
// quick write, and the file is then taken as one that cannot be written (in memory for this run).
inline constexpr int kOpenBusyTimeoutMs = 250;

// SQLite's companion files, which belong to whichever main file sits beside them: a stale WAL or
// rollback journal left next to a fresh file would be replayed into it.
inline constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Resets a statement when a call is done with it, so no statement holds a read transaction open
// between calls, and unbinds the caller's buffers (bound without copying).
class StmtUse {
 public:
  explicit StmtUse(sqlite3_stmt* s) : s_(s) {}
  ~StmtUse() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  StmtUse(const StmtUse&) = delete;
  StmtUse& operator=(const StmtUse&) = delete;

 private:
  sqlite3_stmt* s_;
};

// Binds text with its explicit length, so quotes and NULs are data. A default string_view has no
// data pointer, which SQLite would bind as NULL rather than as the empty text.
inline int BindText(sqlite3_stmt* s, int index, std::string_view text) {
  const char* data = text.data() != nullptr ? text.data() : "";
  return sqlite3_bind_text64(s, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

inline std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  const int bytes = sqlite3_column_bytes(s, column);
  return text != nullptr ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

}  // namespace host::sqlite
