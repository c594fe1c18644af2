#include "app/PlatformOutbox.h"

#include <sqlite3.h>

#include <ctime>
#include <system_error>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqliteSupport.h"

namespace fs = std::filesystem;
using Tavrel::Net::EventBatchKind;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS outbox("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "composer TEXT NOT NULL CHECK(composer IN ('Badge', 'Data', 'GameData')), "
    "batch TEXT NOT NULL, "
    "attempts INTEGER NOT NULL DEFAULT 0, "
    "set_aside TEXT) STRICT";

using host::sqlite::BindText;
using host::sqlite::ColumnText;
using host::sqlite::kBusyTimeoutMs;
using host::sqlite::kCompanions;
using host::sqlite::Stmt;
using host::sqlite::StmtUse;

std::optional<EventBatchKind> KindFromText(std::string_view text) {
  for (EventBatchKind k : {EventBatchKind::Badge, EventBatchKind::Data, EventBatchKind::GameData})
    if (Tavrel::Net::ToString(k) == text) return k;
  return std::nullopt;
}

bool MeansBadContent(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
  fs::path out = path;
  out += std::string(suffix);
  return out;
}

// Moves file and its companions to file.bad-<UTC time>[-n], never over an existing file.
bool MoveAside(const fs::path& file, fs::path& aside, std::string& why) {
  const std::string stamp = UtcStamp();
  std::error_code ec;
  for (int n = 0; n < 100; ++n) {
    const fs::path candidate = WithSuffix(file, ".bad-" + stamp + (n == 0 ? "" : "-" + std::to_string(n)));
    if (fs::exists(candidate, ec)) continue;
    fs::rename(file, candidate, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
    for (const char* companion : kCompanions) {
      const fs::path from = WithSuffix(file, companion);
      if (!fs::exists(from, ec)) continue;
      fs::rename(from, WithSuffix(candidate, companion), ec);
      if (ec && !fs::remove(from, ec)) {
        why = "cannot move or remove " + from.string();
        return false;
      }
    }
    aside = candidate;
    return true;
  }
  why = "no free name for the moved file";
  return false;
}

}  // namespace

struct PlatformOutbox::Statements {
  Stmt insert, pendingAll, pendingFirst, asideAll, remove, bump, setAside;
};

PlatformOutbox::PlatformOutbox(const fs::path& file) : path_(file) {
  std::string why;
  std::error_code ec;
  if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    why = "its folder cannot be made (" + ec.message() + ")";
  } else if (const int rc = Open(file, why); rc == SQLITE_OK) {
    persistent_ = true;
    return;
  } else if (MeansBadContent(rc) && fs::is_regular_file(file, ec)) {
    // Damaged or foreign content is moved aside; a failure of the environment (permissions, a lock,
    // a full disk) leaves the file for a later run.
    const std::string first = why;
    Close();
    std::string moveWhy;
    if (MoveAside(file, setAsideFile_, moveWhy)) {
      host::log::Error("Event outbox {} was unusable ({}); moved to {} and started afresh", file.string(), first,
                       setAsideFile_.string());
      if (Open(file, why) == SQLITE_OK) {
        persistent_ = true;
        return;
      }
    } else {
      why = first + "; it could not be moved aside: " + moveWhy;
    }
  }
  Close();
  host::log::Error("Event outbox {} cannot be used ({}); batches are kept in memory for this run only",
                   file.string(), why);
  const int rc = Open(":memory:", why);
  HOST_ASSERT(rc == SQLITE_OK, "an in-memory SQLite database could not be opened");
}

PlatformOutbox::~PlatformOutbox() { Close(); }

void PlatformOutbox::Close() {
  stmts_.reset();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

int PlatformOutbox::Open(const fs::path& file, std::string& why) {
  Close();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  if (const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  const auto exec = [this, &why](const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) why = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return rc;
  };
  if (file != ":memory:") {
    // WAL and FULL: each committed batch survives a kill and a power cut.
    std::string mode;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &raw, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(raw)) == SQLITE_ROW) {
      mode = ColumnText(raw, 0);
      rc = SQLITE_OK;
    } else {
      why = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(raw);
    if (rc != SQLITE_OK) return rc;
    if (mode != "wal") {
      why = "journal mode is '" + mode + "', not WAL";
      return SQLITE_CANTOPEN;
    }
    if (const int sync = exec("PRAGMA synchronous=FULL"); sync != SQLITE_OK) return sync;
  }
  if (const int created = exec(kCreateTable); created != SQLITE_OK) return created;

  stmts_ = std::make_unique<Statements>();
  int prepared = SQLITE_OK;
  // A table of another layout fails here (SQLITE_ERROR): foreign content.
  const auto prepare = [this, &why, &prepared](Stmt& out, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    prepared = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (prepared != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return false;
    }
    out.reset(raw);
    return true;
  };
  const std::string columns = "SELECT id, composer, batch, attempts FROM outbox ";
  const bool all = prepare(stmts_->insert, "INSERT INTO outbox(composer, batch) VALUES(?1, ?2)") &&
                   prepare(stmts_->pendingAll, columns + "WHERE set_aside IS NULL ORDER BY id") &&
                   prepare(stmts_->pendingFirst, columns + "WHERE set_aside IS NULL ORDER BY id LIMIT 1") &&
                   prepare(stmts_->asideAll, columns + "WHERE set_aside IS NOT NULL ORDER BY id") &&
                   prepare(stmts_->remove, "DELETE FROM outbox WHERE id = ?1") &&
                   prepare(stmts_->bump, "UPDATE outbox SET attempts = attempts + 1 WHERE id = ?1 RETURNING attempts") &&
                   prepare(stmts_->setAside, "UPDATE outbox SET set_aside = ?2 WHERE id = ?1");
  return all ? SQLITE_OK : prepared;
}

bool PlatformOutbox::Add(EventBatchKind kind, std::string_view text) {
  sqlite3_stmt* s = stmts_->insert.get();
  StmtUse use(s);
  const std::string_view composer = Tavrel::Net::ToString(kind);
  if (BindText(s, 1, composer) != SQLITE_OK || BindText(s, 2, text) != SQLITE_OK || sqlite3_step(s) != SQLITE_DONE) {
    host::log::Error("Event outbox {}: a {} batch could not be stored ({}); it is lost", path_.string(), composer,
                     sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

std::vector<PlatformOutbox::Entry> PlatformOutbox::Select(bool setAside, bool onlyFirst) const {
  sqlite3_stmt* s = setAside ? stmts_->asideAll.get() : onlyFirst ? stmts_->pendingFirst.get() : stmts_->pendingAll.get();
  StmtUse use(s);
  std::vector<Entry> out;
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const std::optional<EventBatchKind> kind = KindFromText(ColumnText(s, 1));
    if (!kind) continue;  // the table's CHECK admits none; a foreign row is left alone
    out.push_back({sqlite3_column_int64(s, 0), *kind, ColumnText(s, 2), sqlite3_column_int(s, 3)});
  }
  if (rc != SQLITE_DONE)
    host::log::Error("Event outbox {}: batches cannot be read ({}); none offered now", path_.string(), sqlite3_errmsg(db_));
  return out;
}

std::optional<PlatformOutbox::Entry> PlatformOutbox::Oldest() const {
  std::vector<Entry> first = Select(false, true);
  if (first.empty()) return std::nullopt;
  return std::move(first.front());
}

std::vector<PlatformOutbox::Entry> PlatformOutbox::Pending() const { return Select(false, false); }

std::vector<PlatformOutbox::Entry> PlatformOutbox::SetAsideEntries() const { return Select(true, false); }

bool PlatformOutbox::Remove(std::int64_t id) {
  sqlite3_stmt* s = stmts_->remove.get();
  StmtUse use(s);
  if (sqlite3_bind_int64(s, 1, id) != SQLITE_OK || sqlite3_step(s) != SQLITE_DONE) {
    host::log::Error("Event outbox {}: delivered batch {} could not be removed ({})", path_.string(), id,
                     sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

int PlatformOutbox::RecordFailedAttempt(std::int64_t id) {
  sqlite3_stmt* s = stmts_->bump.get();
  StmtUse use(s);
  if (sqlite3_bind_int64(s, 1, id) != SQLITE_OK || sqlite3_step(s) != SQLITE_ROW) {
    host::log::Error("Event outbox {}: the failed delivery of batch {} could not be counted ({})", path_.string(), id,
                     sqlite3_errmsg(db_));
    return 0;
  }
  const int attempts = sqlite3_column_int(s, 0);
  // RETURNING reports the row before the statement completes: step it to the end to commit.
  while (sqlite3_step(s) == SQLITE_ROW) {
  }
  return attempts;
}

bool PlatformOutbox::SetAside(std::int64_t id, std::string_view why) {
  sqlite3_stmt* s = stmts_->setAside.get();
  StmtUse use(s);
  if (sqlite3_bind_int64(s, 1, id) != SQLITE_OK || BindText(s, 2, why) != SQLITE_OK || sqlite3_step(s) != SQLITE_DONE) {
    host::log::Error("Event outbox {}: refused batch {} could not be set aside ({})", path_.string(), id,
                     sqlite3_errmsg(db_));
    return false;
  }
  return true;
}
