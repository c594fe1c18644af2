#include "engine/prefs/PrefsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/SqliteSupport.h"

namespace host {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, int_value INTEGER, "
    "text_value TEXT, CHECK((int_value IS NULL) <> (text_value IS NULL))) STRICT, WITHOUT ROWID";

using sqlite::BindText;
using sqlite::ColumnText;
using sqlite::kBusyTimeoutMs;
using sqlite::kOpenBusyTimeoutMs;
using sqlite::kCompanions;
using sqlite::Stmt;
using sqlite::StmtUse;

bool FitsInt32(sqlite3_int64 v) {
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

// Runs sql and collects its rows as text; returns SQLite's result code (SQLITE_OK on success).
int Query(sqlite3* db, const char* sql, std::vector<std::vector<std::string>>& rows) {
  rows.clear();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Stmt s(raw);
  if (rc != SQLITE_OK) return rc;
  const int columns = sqlite3_column_count(raw);
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int c = 0; c < columns; ++c) row.push_back(ColumnText(raw, c));
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Reads every row of a "key, int_value, text_value" statement into out; returns SQLite's result
// code (SQLITE_DONE when all rows were read).
int CollectRows(sqlite3_stmt* s, std::map<std::string, PrefsStore::Value>& out) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string key = ColumnText(s, 0);
    if (sqlite3_column_type(s, 1) == SQLITE_INTEGER && FitsInt32(sqlite3_column_int64(s, 1))) {
      out.emplace(std::move(key), static_cast<std::int32_t>(sqlite3_column_int64(s, 1)));
    } else if (sqlite3_column_type(s, 2) == SQLITE_TEXT) {
      out.emplace(std::move(key), ColumnText(s, 2));
    }
  }
  return rc;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The columns our statements rely on: name, declared type, NOT NULL, position in the primary key.
bool PrefsColumnsFit(const std::vector<std::vector<std::string>>& columns) {
  struct Column {
    const char* name;
    const char* type;
    const char* notNull;
    const char* pk;
  };
  constexpr Column kExpected[] = {
      {"key", "TEXT", "1", "1"},
      {"int_value", "INTEGER", "0", "0"},
      {"text_value", "TEXT", "0", "0"},
  };
  if (columns.size() != std::size(kExpected)) return false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::vector<std::string>& c = columns[i];
    if (c.size() != 4 || c[0] != kExpected[i].name || !EqualsNoCase(c[1], kExpected[i].type) ||
        c[2] != kExpected[i].notNull || c[3] != kExpected[i].pk) {
      return false;
    }
  }
  return true;
}

// A file URI for SQLite: the characters that would end or escape the path are percent-encoded.
std::string FileUri(const fs::path& file, std::string_view query) {
  std::string uri = "file:";
  for (const char c : file.string()) {
    if (c == '?' || c == '#' || c == '%') {
      constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xf];
    } else {
      uri += c;
    }
  }
  return uri.append("?").append(query);
}

// What a store file that cannot be written holds, read without changing it: an ordinary read-only
// open first, then (a WAL file in a folder where its companions cannot be made) one that takes the
// file as it stands. Empty when it cannot be read or is not a store of ours.
std::map<std::string, PrefsStore::Value> ReadWhatItHolds(const fs::path& file) {
  std::map<std::string, PrefsStore::Value> out;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return out;
  const std::string uris[] = {FileUri(file, "mode=ro"), FileUri(file, "immutable=1")};
  for (const std::string& uri : uris) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    std::vector<std::vector<std::string>> rows;
    bool read = false;
    if (sqlite3_open_v2(uri.c_str(), &db, flags, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
      sqlite3_stmt* raw = nullptr;
      if (Query(db, "PRAGMA quick_check", rows) == SQLITE_OK && rows.size() == 1 && !rows[0].empty() &&
          rows[0][0] == "ok" &&
          Query(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')", rows) == SQLITE_OK &&
          PrefsColumnsFit(rows) &&
          sqlite3_prepare_v2(db, "SELECT key, int_value, text_value FROM prefs", -1, &raw, nullptr) == SQLITE_OK) {
        Stmt s(raw);
        out.clear();
        read = CollectRows(raw, out) == SQLITE_DONE;
      }
    }
    sqlite3_close_v2(db);
    if (read) return out;
    out.clear();
  }
  return out;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  const std::size_t n = std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return std::string(text, n);
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out += std::string(suffix);
  return out;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Renames from to to unless to exists; errno says why it did not.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot refuse to replace: check first; nothing else writes these names.
  if (Exists(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Moves path and its companions to path.bad-<UTC time>[-n], never over an existing file.
bool MoveAside(const fs::path& path, fs::path& aside, std::string& error) {
  const std::string stamp = UtcStamp();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const fs::path candidate =
        WithSuffix(path, ".bad-" + stamp + (attempt == 0 ? "" : "-" + std::to_string(attempt)));
    bool taken = false;
    for (const char* companion : kCompanions) taken = taken || Exists(WithSuffix(candidate, companion));
    if (taken) continue;
    if (!RenameNoReplace(path, candidate)) {
      if (errno == EEXIST) continue;
      error = std::strerror(errno);
      return false;
    }
    aside = candidate;
    for (const char* companion : kCompanions) {
      const fs::path from = WithSuffix(path, companion);
      if (!Exists(from) || RenameNoReplace(from, WithSuffix(candidate, companion))) continue;
      // It must not stay beside the fresh store; losing it is better than replaying it there.
      std::error_code ec;
      if (!fs::remove(from, ec) && ec) {
        error = "cannot move or remove " + from.string() + ": " + ec.message();
        return false;
      }
    }
    return true;
  }
  error = "no free name for the moved file";
  return false;
}

// Damaged or foreign content: the file is moved aside. Everything else (permissions, locks, a
// full disk, I/O) is the environment's, and the file is kept for a later run.
void ReportReadError(const std::string& store, std::string_view key, sqlite3* db) {
  log::Error("Preferences store {}: cannot read {} ({}); treating it as absent", store, key,
             sqlite3_errmsg(db));
}

bool MeansBadContent(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::unique_ptr<PrefsStore>& ProcessStore() {
  static std::unique_ptr<PrefsStore> store;
  return store;
}

}  // namespace

struct PrefsStore::Statements {
  Stmt get;
  Stmt has;
  Stmt setInt;
  Stmt setText;
  Stmt erase;
  Stmt eraseAll;
  Stmt all;

  // All statements, or null with rc set to the first failure.
  static std::unique_ptr<Statements> Prepare(sqlite3* db, int& rc) {
    auto out = std::make_unique<Statements>();
    const std::pair<Stmt*, const char*> sources[] = {
        {&out->get, "SELECT int_value, text_value FROM prefs WHERE key = ?1"},
        {&out->has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&out->setInt,
         "INSERT INTO prefs(key, int_value, text_value) VALUES(?1, ?2, NULL) "
         "ON CONFLICT(key) DO UPDATE SET int_value = excluded.int_value, text_value = NULL"},
        {&out->setText,
         "INSERT INTO prefs(key, int_value, text_value) VALUES(?1, NULL, ?2) "
         "ON CONFLICT(key) DO UPDATE SET int_value = NULL, text_value = excluded.text_value"},
        {&out->erase, "DELETE FROM prefs WHERE key = ?1"},
        {&out->eraseAll, "DELETE FROM prefs"},
        {&out->all, "SELECT key, int_value, text_value FROM prefs ORDER BY key"},
    };
    for (const auto& [slot, sql] : sources) {
      sqlite3_stmt* raw = nullptr;
      rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
      slot->reset(raw);
      if (rc != SQLITE_OK) return nullptr;
    }
    return out;
  }
};

PrefsStore::PrefsStore(const fs::path& path) : path_(path) {
  std::string error;
  const OpenResult opened = OpenFile(path, error);
  if (opened == OpenResult::Ok) {
    persistent_ = true;
    return;
  }
  unwritable_ = opened == OpenResult::Unwritable;
  fallbackReason_ = error;
  const std::string failure = std::string(unwritable_ ? "cannot be written" : "cannot be used") + " (" + error + ")";
  // Play goes on from what the file holds rather than from nothing; only the changes are lost.
  std::map<std::string, Value> held;
  if (setAside_.empty() && !path.empty()) {
    std::error_code ec;
    held = ReadWhatItHolds(path.is_absolute() ? path : fs::absolute(path, ec));
  }
  if (!OpenMemory()) {
    log::Error("Preferences store {} {}; it has no in-memory fallback either", path.string(), failure);
    return;
  }
  {
    PrefsTransaction copy(*this);
    for (const auto& [key, value] : held) {
      if (const auto* i = std::get_if<std::int32_t>(&value)) SetInt(key, *i);
      else SetString(key, std::get<std::string>(value));
    }
  }
  log::Error("Preferences store {} {}; running in memory{}, changes will not be saved", path.string(),
             failure, held.empty() ? std::string()
                           : " with the " + std::to_string(held.size()) + (held.size() == 1 ? " key" : " keys") + " it holds");
}

PrefsStore::PrefsStore() {
  if (!OpenMemory()) log::Error("In-memory preferences store could not be created");
}

PrefsStore::~PrefsStore() { Close(); }

void PrefsStore::Close() {
  stmts_.reset();
  if (db_ != nullptr) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

std::string PrefsStore::Describe() const {
  if (persistent_) return path_.string();
  return path_.empty() ? std::string("(in memory)") : path_.string() + " (in memory)";
}

PrefsStore::OpenResult PrefsStore::OpenFile(const fs::path& path, std::string& error) {
  if (path.empty()) {
    error = "no path given";
    return OpenResult::Failed;
  }
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      error = "cannot create folder " + parent.string() + ": " + ec.message();
      return OpenResult::Failed;
    }
  }
  std::string reason;
  const OpenResult first = TryOpen(path, reason);
  if (first != OpenResult::Unusable) {
    error = reason;
    return first;
  }
  fs::path aside;
  std::string moveError;
  if (!MoveAside(path, aside, moveError)) {
    error = "the file is unusable (" + reason + ") and could not be moved aside: " + moveError;
    return OpenResult::Failed;
  }
  setAside_ = aside;
  log::Error("Preferences store {} is unusable ({}); moved it to {} and started with defaults",
             path.string(), reason, aside.string());
  std::string again;
  const OpenResult fresh = TryOpen(path, again);
  if (fresh != OpenResult::Ok) {
    error = "a fresh store could not be created: " + again;
    return fresh == OpenResult::Unwritable ? fresh : OpenResult::Failed;
  }
  return OpenResult::Ok;
}

PrefsStore::OpenResult PrefsStore::TryOpen(const fs::path& path, std::string& reason) {
  Close();
  // A relative path that looks like ":memory:" must still name a file.
  std::error_code ec;
  const fs::path file = path.is_absolute() ? path : fs::absolute(path, ec);
  if (ec) {
    reason = ec.message();
    return OpenResult::Failed;
  }
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  const auto fail = [&](OpenResult result, std::string text) {
    reason = std::move(text);
    Close();
    return result;
  };
  const auto failWith = [&](int code) {
    const OpenResult result = MeansBadContent(code)               ? OpenResult::Unusable
                              : (code & 0xff) == SQLITE_READONLY ? OpenResult::Unwritable
                                                                 : OpenResult::Failed;
    return fail(result, db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code));
  };
  if (rc != SQLITE_OK) return failWith(rc);
  // Short while opening: a writer that holds the lock longer than this is not letting go soon.
  sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
  // Until the file is known to be a store, nothing may change it: a file found unusable is kept
  // byte for byte, and closing a WAL database would otherwise checkpoint into it.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  std::vector<std::vector<std::string>> rows;
  if ((rc = Query(db_, "PRAGMA quick_check", rows)) != SQLITE_OK) return failWith(rc);
  if (rows.size() != 1 || rows[0].empty() || rows[0][0] != "ok") {
    return fail(OpenResult::Unusable,
                "integrity check: " + (rows.empty() || rows[0].empty() ? "no result" : rows[0][0]));
  }

  // A file that is a database but not ours is somebody else's: never add a table to it.
  if ((rc = Query(db_, "SELECT type, name FROM sqlite_master", rows)) != SQLITE_OK) return failWith(rc);
  bool hasPrefs = false;
  for (const auto& row : rows) hasPrefs = hasPrefs || (row[0] == "table" && row[1] == "prefs");
  if (!hasPrefs && !rows.empty()) {
    return fail(OpenResult::Unusable, "it holds a database without a prefs table");
  }
  if (hasPrefs) {
    if ((rc = Query(db_, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')", rows)) !=
        SQLITE_OK) {
      return failWith(rc);
    }
    if (!PrefsColumnsFit(rows)) return fail(OpenResult::Unusable, "its prefs table has other columns");
  }

  // Failing to write from here on means the file cannot be written, whatever the code says.
  const auto unwritable = [&](int code) {
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    return fail(OpenResult::Unwritable,
                (code & 0xff) == SQLITE_BUSY ? "another program is writing to it: " + message : message);
  };
  if (sqlite3_db_readonly(db_, "main") == 1) return fail(OpenResult::Unwritable, "the file is read-only");
  if ((rc = Query(db_, "PRAGMA journal_mode=WAL", rows)) != SQLITE_OK) return unwritable(rc);
  const std::string mode = rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
  if (mode != "wal") {
    // Every write is still one atomic transaction in the rollback journal; only slower.
    log::Warning("Preferences store {} runs in journal mode \"{}\", not WAL", path.string(), mode);
  }
  if ((rc = Query(db_, "PRAGMA synchronous=FULL", rows)) != SQLITE_OK) return failWith(rc);
  if ((rc = Query(db_, kCreateTable, rows)) != SQLITE_OK) return unwritable(rc);
  stmts_ = Statements::Prepare(db_, rc);
  if (!stmts_) return failWith(rc);
  // A trial write, rolled back: it takes the write lock and makes SQLite open what a write needs
  // (the rollback journal, the WAL for writing), so a read-only file or folder or a process that
  // keeps the lock shows now instead of as a wait and a lost change at every write.
  if ((rc = Exec(db_, "BEGIN IMMEDIATE")) != SQLITE_OK) return unwritable(rc);
  {
    sqlite3_stmt* s = stmts_->setInt.get();
    StmtUse use(s);
    rc = BindText(s, 1, "\x01trial write");
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, 0);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
  }
  const int trial = rc;
  if ((rc = Exec(db_, "ROLLBACK")) != SQLITE_OK) return unwritable(rc);
  if (trial != SQLITE_DONE) return unwritable(trial);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ok;
}

bool PrefsStore::OpenMemory() {
  Close();
  persistent_ = false;
  if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Close();
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  int rc = Query(db_, kCreateTable, rows);
  if (rc == SQLITE_OK) stmts_ = Statements::Prepare(db_, rc);
  if (!stmts_) {
    Close();
    return false;
  }
  return true;
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  if (!stmts_) return defaultValue;
  sqlite3_stmt* s = stmts_->get.get();
  StmtUse use(s);
  int rc = BindText(s, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return defaultValue;
    const sqlite3_int64 v = sqlite3_column_int64(s, 0);
    if (!FitsInt32(v)) {
      log::Warning("Preferences store {}: {} holds {}, outside 32 bits; reading the default", Describe(),
                   key, v);
      return defaultValue;
    }
    return static_cast<std::int32_t>(v);
  }
  if (rc != SQLITE_DONE) ReportReadError(Describe(), key, db_);
  return defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  if (!stmts_) return std::string(defaultValue);
  sqlite3_stmt* s = stmts_->get.get();
  StmtUse use(s);
  int rc = BindText(s, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_type(s, 1) != SQLITE_TEXT) return std::string(defaultValue);
    return ColumnText(s, 1);
  }
  if (rc != SQLITE_DONE) ReportReadError(Describe(), key, db_);
  return std::string(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) const {
  if (!stmts_) return false;
  sqlite3_stmt* s = stmts_->has.get();
  StmtUse use(s);
  int rc = BindText(s, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) ReportReadError(Describe(), key, db_);
  return false;
}

bool PrefsStore::MayWrite(std::string_view what, std::string_view key) {
  if (!stmts_) {
    log::Error("Preferences store {} is not open; cannot {} {}", Describe(), what, key);
    return false;
  }
  // The transaction keeps none of its writes now; its end says so once.
  return !(transactionDepth_ > 0 && transactionFailed_);
}

void PrefsStore::FinishWrite(sqlite3_stmt* s, int rc, std::string_view what, std::string_view key) {
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return;
  log::Error("Preferences store {}: cannot {} {} ({}); the change is lost", Describe(), what, key, sqlite3_errmsg(db_));
  // The writes before it in the transaction go too: they were meant to be kept together.
  if (transactionDepth_ > 0) transactionFailed_ = true;
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
  if (!MayWrite("set", key)) return;
  sqlite3_stmt* s = stmts_->setInt.get();
  StmtUse use(s);
  int rc = BindText(s, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(s, 2, value);
  FinishWrite(s, rc, "set", key);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
  if (!MayWrite("set", key)) return;
  sqlite3_stmt* s = stmts_->setText.get();
  StmtUse use(s);
  int rc = BindText(s, 1, key);
  if (rc == SQLITE_OK) rc = BindText(s, 2, value);
  FinishWrite(s, rc, "set", key);
}

void PrefsStore::DeleteKey(std::string_view key) {
  if (!MayWrite("delete", key)) return;
  sqlite3_stmt* s = stmts_->erase.get();
  StmtUse use(s);
  FinishWrite(s, BindText(s, 1, key), "delete", key);
}

void PrefsStore::DeleteAll() {
  if (!MayWrite("delete", "all keys")) return;
  sqlite3_stmt* s = stmts_->eraseAll.get();
  StmtUse use(s);
  FinishWrite(s, SQLITE_OK, "delete", "all keys");
}

std::int32_t PrefsStore::AddInt(std::string_view key, std::int32_t delta) {
  PrefsTransaction add(*this);
  const std::int64_t sum = static_cast<std::int64_t>(GetInt(key, 0)) + delta;
  const auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  SetInt(key, value);
  return value;
}

void PrefsStore::BeginTransaction() {
  if (transactionDepth_++ > 0 || db_ == nullptr) return;
  transactionFailed_ = false;
  const int rc = Exec(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    transactionFailed_ = true;
    log::Error("Preferences store {}: cannot start a transaction ({}); none of its changes are saved", Describe(),
               sqlite3_errmsg(db_));
  }
}

void PrefsStore::EndTransaction(bool commit) {
  if (!commit) transactionFailed_ = true;
  if (--transactionDepth_ > 0 || db_ == nullptr) return;
  // Autocommit on again means SQLite has already rolled it back (or it never started).
  const bool open = sqlite3_get_autocommit(db_) == 0;
  if (!transactionFailed_ && open) {
    if (Exec(db_, "COMMIT") == SQLITE_OK) return;
    log::Error("Preferences store {}: cannot commit a transaction ({}); none of its changes are saved", Describe(),
               sqlite3_errmsg(db_));
  } else if (open) {
    log::Error("Preferences store {}: a transaction did not finish (a change in it failed, or its work stopped "
               "halfway); none of its changes are saved",
               Describe());
  }
  if (sqlite3_get_autocommit(db_) == 0) Exec(db_, "ROLLBACK");
  transactionFailed_ = false;
}

std::map<std::string, PrefsStore::Value> PrefsStore::All() const {
  std::map<std::string, Value> out;
  if (!stmts_) return out;
  sqlite3_stmt* s = stmts_->all.get();
  StmtUse use(s);
  if (CollectRows(s, out) != SQLITE_DONE) {
    log::Error("Preferences store {}: cannot list the keys ({})", Describe(), sqlite3_errmsg(db_));
  }
  return out;
}

PrefsTransaction::PrefsTransaction(PrefsStore& store)
    : store_(store), exceptionsAtStart_(std::uncaught_exceptions()) {
  store_.BeginTransaction();
}

// An exception passing through means the work it guards stopped halfway: keep none of it.
PrefsTransaction::~PrefsTransaction() { store_.EndTransaction(std::uncaught_exceptions() <= exceptionsAtStart_); }

PrefsStore& Prefs() {
  std::unique_ptr<PrefsStore>& store = ProcessStore();
  if (!store) store = std::make_unique<PrefsStore>();
  return *store;
}

void InstallPrefs(std::unique_ptr<PrefsStore> store) {
  ProcessStore() = store ? std::move(store) : std::make_unique<PrefsStore>();
}

fs::path DefaultPrefsPath() {
  const fs::path tail = fs::path("jibstack") / "prefs.sqlite3";
  // The XDG base-directory rules ignore a relative XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) return fs::path(xdg) / tail;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / tail;
  // No HOME in the environment (a service, a stripped launcher): the account's home folder.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return fs::path(found->pw_dir) / ".local" / "share" / tail;
  }
  return {};  // The store then runs in memory and says so.
}

}  // namespace host
