#include "app/PlatformOutbox.h"

#include <sqlite3.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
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

// Columns added since the first layout; an older file gets them at open (ADD COLUMN keeps its rows).
struct AddedColumn {
  const char* name;
  const char* definition;
};
constexpr AddedColumn kAddedColumns[] = {
    {"key", "key TEXT"},                          // the delivery key; given to older rows at open
    {"player", "player TEXT NOT NULL DEFAULT ''"},  // older rows: nobody known
    {"claimed_by", "claimed_by TEXT"},            // claimant() of the holder, or NULL
    {"claim_until", "claim_until INTEGER"},       // wall-clock ms the claim lasts to
    {"set_aside_at", "set_aside_at INTEGER"},     // wall-clock ms; older set-aside rows: the open
};

// A claim dated further ahead than this was made before the clock went back; it is not waited for.
constexpr std::int64_t kLongestClaimMs = std::int64_t{3600} * 1000;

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

// A random (version 4) UUID, the form platforms expect of an idempotency key. std::random_device
// reads the system's randomness on every call, so processes forked from one parent differ.
std::string NewKey() {
  std::random_device random;
  unsigned char b[16];
  for (int i = 0; i < 16; i += 4) {
    const unsigned int r = random();
    for (int j = 0; j < 4; ++j) b[i + j] = static_cast<unsigned char>(r >> (8 * j));
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "?";
  return name;
}

// "host pid random": unique per outbox object, and it tells whether the holder still runs.
std::string MakeClaimant() { return HostName() + " " + std::to_string(getpid()) + " " + NewKey().substr(0, 8); }

// A claim made by a process of this host that has ended (killed mid-send) holds nothing.
bool HolderIsGone(const std::string& claimant) {
  const std::size_t a = claimant.find(' ');
  const std::size_t b = a == std::string::npos ? a : claimant.find(' ', a + 1);
  if (b == std::string::npos || claimant.substr(0, a) != HostName()) return false;
  long pid = 0;
  try {
    pid = std::stol(claimant.substr(a + 1, b - a - 1));
  } catch (const std::exception&) {
    return false;
  }
  if (pid <= 0 || pid == getpid()) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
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
  Stmt insert, pendingAll, pendingFirst, asideAll, remove, bump, setAside, claim, release, expire, evict, size;
};

PlatformOutbox::PlatformOutbox(const fs::path& file, PlatformOutboxLimits limits, Clock clock)
    : path_(file), limits_(limits), clock_(std::move(clock)), claimant_(MakeClaimant()) {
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

std::int64_t PlatformOutbox::Now() const {
  if (clock_) return clock_();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool PlatformOutbox::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

int PlatformOutbox::Open(const fs::path& file, std::string& why) {
  Close();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
  if (const int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr); rc != SQLITE_OK) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, host::sqlite::kOpenBusyTimeoutMs);
  // SQLite opens a file it may not write read-only without a word; every batch would then be lost.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    why = "the file cannot be written";
    return SQLITE_READONLY;
  }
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
  // The write lock is taken now, not at the first batch: a file another process keeps locked
  // would otherwise cost every batch the busy wait and then the batch itself.
  if (const int begun = exec("BEGIN IMMEDIATE"); begun != SQLITE_OK) {
    if ((begun & 0xff) == SQLITE_BUSY) why = "another process holds its write lock (" + why + ")";
    return (begun & 0xff) == SQLITE_ERROR ? SQLITE_CANTOPEN : begun;
  }
  int rc = exec(kCreateTable);
  if (rc == SQLITE_OK) rc = Migrate(why);
  if (rc == SQLITE_OK) rc = exec("COMMIT");
  if (rc != SQLITE_OK) {
    Exec("ROLLBACK");
    return rc;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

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
  const std::string columns = "SELECT id, composer, batch, attempts, key, player, claimed_by, claim_until FROM outbox ";
  const bool all =
      prepare(stmts_->insert, "INSERT INTO outbox(composer, batch, key, player) VALUES(?1, ?2, ?3, ?4)") &&
      prepare(stmts_->pendingAll, columns + "WHERE set_aside IS NULL ORDER BY id") &&
      prepare(stmts_->pendingFirst, columns + "WHERE set_aside IS NULL ORDER BY id LIMIT 1") &&
      prepare(stmts_->asideAll, columns + "WHERE set_aside IS NOT NULL ORDER BY id") &&
      prepare(stmts_->remove, "DELETE FROM outbox WHERE id = ?1") &&
      prepare(stmts_->bump,
              "UPDATE outbox SET attempts = attempts + 1, claimed_by = NULL, claim_until = NULL WHERE id = ?1 "
              "RETURNING attempts") &&
      prepare(stmts_->setAside,
              "UPDATE outbox SET set_aside = ?2, set_aside_at = ?3, claimed_by = NULL, claim_until = NULL "
              "WHERE id = ?1") &&
      prepare(stmts_->claim, "UPDATE outbox SET claimed_by = ?2, claim_until = ?3 WHERE id = ?1") &&
      prepare(stmts_->release,
              "UPDATE outbox SET claimed_by = NULL, claim_until = NULL WHERE id = ?1 AND claimed_by = ?2") &&
      prepare(stmts_->expire, "DELETE FROM outbox WHERE set_aside IS NOT NULL AND set_aside_at <= ?1") &&
      // Who gives way first: set-aside batches, then data batches, then badge batches, oldest first.
      prepare(stmts_->evict,
              "DELETE FROM outbox WHERE id = (SELECT id FROM outbox WHERE id <> ?1 "
              "ORDER BY set_aside IS NULL, composer = 'Badge', id LIMIT 1) RETURNING id, composer") &&
      prepare(stmts_->size, "SELECT count(*), coalesce(sum(length(CAST(batch AS BLOB))), 0) FROM outbox");
  return all ? SQLITE_OK : prepared;
}

int PlatformOutbox::Migrate(std::string& why) {
  std::vector<std::string> have;
  {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('outbox')", -1, &raw, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return sqlite3_extended_errcode(db_);
    }
    const Stmt info(raw);
    while (sqlite3_step(raw) == SQLITE_ROW) have.push_back(ColumnText(raw, 0));
  }
  // A table of another program is not ours to extend: the file is moved aside untouched.
  for (const char* column : {"id", "composer", "batch", "attempts", "set_aside"}) {
    if (std::find(have.begin(), have.end(), column) == have.end()) {
      why = "its outbox table has no column " + std::string(column);
      return SQLITE_ERROR;
    }
  }
  for (const AddedColumn& c : kAddedColumns) {
    if (std::find(have.begin(), have.end(), c.name) != have.end()) continue;
    const std::string sql = std::string("ALTER TABLE outbox ADD COLUMN ") + c.definition;
    if (char* message = nullptr; const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message)) {
      why = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      return rc;
    }
  }
  // Rows from before delivery keys get theirs now, once; from here on each is sent with it.
  std::vector<std::int64_t> keyless;
  {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT id FROM outbox WHERE key IS NULL", -1, &raw, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return sqlite3_extended_errcode(db_);
    }
    const Stmt rows(raw);
    while (sqlite3_step(raw) == SQLITE_ROW) keyless.push_back(sqlite3_column_int64(raw, 0));
  }
  if (!keyless.empty()) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, "UPDATE outbox SET key = ?2 WHERE id = ?1", -1, &raw, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return sqlite3_extended_errcode(db_);
    }
    const Stmt give(raw);
    for (const std::int64_t id : keyless) {
      const std::string key = NewKey();
      StmtUse use(raw);
      if (sqlite3_bind_int64(raw, 1, id) != SQLITE_OK || BindText(raw, 2, key) != SQLITE_OK ||
          sqlite3_step(raw) != SQLITE_DONE) {
        why = sqlite3_errmsg(db_);
        return sqlite3_extended_errcode(db_);
      }
    }
  }
  // Batches set aside before they carried a date start their time now.
  const std::string dated =
      "UPDATE outbox SET set_aside_at = " + std::to_string(Now()) + " WHERE set_aside IS NOT NULL AND set_aside_at IS NULL";
  // And refused batches past their time go at every open, also in a run that composes nothing.
  const std::string expired = "DELETE FROM outbox WHERE set_aside IS NOT NULL AND set_aside_at <= " +
                              std::to_string(Now() - limits_.setAsideSeconds * 1000);
  if (!Exec(dated.c_str()) || !Exec(expired.c_str()) ||
      !Exec("CREATE UNIQUE INDEX IF NOT EXISTS outbox_key ON outbox(key)")) {
    why = sqlite3_errmsg(db_);
    return sqlite3_extended_errcode(db_);
  }
  return SQLITE_OK;
}

bool PlatformOutbox::Add(EventBatchKind kind, std::string_view text, std::string_view player) {
  const std::string_view composer = Tavrel::Net::ToString(kind);
  const auto fail = [&](std::string why) {
    host::log::Error("Event outbox {}: a {} batch could not be stored ({}); it is lost", path_.string(), composer, why);
    return false;
  };
  if (static_cast<std::int64_t>(text.size()) > limits_.maxBytes)
    return fail("it is larger than the outbox's " + std::to_string(limits_.maxBytes) + " bytes");
  if (!Exec("BEGIN IMMEDIATE")) return fail(sqlite3_errmsg(db_));
  std::int64_t id = 0;
  {
    sqlite3_stmt* s = stmts_->insert.get();
    StmtUse use(s);
    const std::string key = NewKey();
    if (BindText(s, 1, composer) != SQLITE_OK || BindText(s, 2, text) != SQLITE_OK || BindText(s, 3, key) != SQLITE_OK ||
        BindText(s, 4, player) != SQLITE_OK || sqlite3_step(s) != SQLITE_DONE) {
      const std::string why = sqlite3_errmsg(db_);
      Exec("ROLLBACK");
      return fail(why);
    }
    id = sqlite3_last_insert_rowid(db_);
  }
  if (!MakeRoom(id) || !Exec("COMMIT")) {
    const std::string why = sqlite3_errmsg(db_);
    Exec("ROLLBACK");
    return fail(why);
  }
  return true;
}

bool PlatformOutbox::MakeRoom(std::int64_t keep) {
  {
    sqlite3_stmt* s = stmts_->expire.get();
    StmtUse use(s);
    if (sqlite3_bind_int64(s, 1, Now() - limits_.setAsideSeconds * 1000) != SQLITE_OK || sqlite3_step(s) != SQLITE_DONE)
      return false;
  }
  for (;;) {
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    {
      sqlite3_stmt* s = stmts_->size.get();
      StmtUse use(s);
      if (sqlite3_step(s) != SQLITE_ROW) return false;
      count = sqlite3_column_int64(s, 0);
      bytes = sqlite3_column_int64(s, 1);
    }
    if (count <= limits_.maxBatches && bytes <= limits_.maxBytes) return true;
    sqlite3_stmt* s = stmts_->evict.get();
    StmtUse use(s);
    if (sqlite3_bind_int64(s, 1, keep) != SQLITE_OK) return false;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return true;  // only the new batch is left
    if (rc != SQLITE_ROW) return false;
    if (!saidFull_) {
      // Once per run: with no platform address every batch after this would say it again.
      host::log::Warning("Event outbox {} is full ({} batches, {} bytes; at most {} and {}): the oldest batches give "
                         "way to new ones, set-aside first, then data, then badge batches",
                         path_.string(), count, bytes, limits_.maxBatches, limits_.maxBytes);
      saidFull_ = true;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
  }
}

std::vector<PlatformOutbox::Entry> PlatformOutbox::Select(bool setAside, bool onlyFirst) const {
  sqlite3_stmt* s = setAside ? stmts_->asideAll.get() : onlyFirst ? stmts_->pendingFirst.get() : stmts_->pendingAll.get();
  StmtUse use(s);
  std::vector<Entry> out;
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const std::optional<EventBatchKind> kind = KindFromText(ColumnText(s, 1));
    if (!kind) continue;  // the table's CHECK admits none; a foreign row is left alone
    out.push_back({sqlite3_column_int64(s, 0), *kind, ColumnText(s, 2), sqlite3_column_int(s, 3), ColumnText(s, 4),
                   ColumnText(s, 5)});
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

std::optional<PlatformOutbox::Entry> PlatformOutbox::Claim(double claimSeconds) {
  // The oldest batch and its claim, read in the same transaction that claims it: two instances
  // looking at once are put one after the other by the write lock, and the second sees the first's
  // claim.
  const auto oldest = [this](std::string& holder, std::int64_t& until) -> std::optional<Entry> {
    sqlite3_stmt* s = stmts_->pendingFirst.get();
    StmtUse use(s);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) return std::nullopt;
    const std::optional<EventBatchKind> kind = KindFromText(ColumnText(s, 1));
    if (!kind) return std::nullopt;
    holder = ColumnText(s, 6);
    until = sqlite3_column_int64(s, 7);
    return Entry{sqlite3_column_int64(s, 0), *kind, ColumnText(s, 2), sqlite3_column_int(s, 3), ColumnText(s, 4),
                 ColumnText(s, 5)};
  };
  const auto heldByOther = [this](const std::string& holder, std::int64_t until, std::int64_t now) {
    if (holder.empty() || holder == claimant_) return false;
    if (now >= until || until - now > kLongestClaimMs) return false;
    return !HolderIsGone(holder);
  };
  std::string holder;
  std::int64_t until = 0;
  // A look first, without the write lock, so an empty or busy outbox costs no write each frame.
  const std::int64_t now = Now();
  if (std::optional<Entry> first = oldest(holder, until); !first || heldByOther(holder, until, now)) return std::nullopt;

  if (!Exec("BEGIN IMMEDIATE")) return std::nullopt;
  std::optional<Entry> entry = oldest(holder, until);
  if (entry && heldByOther(holder, until, now)) entry.reset();
  if (entry) {
    sqlite3_stmt* s = stmts_->claim.get();
    StmtUse use(s);
    const auto lasts = static_cast<std::int64_t>(claimSeconds * 1000.0);
    if (sqlite3_bind_int64(s, 1, entry->id) != SQLITE_OK || BindText(s, 2, claimant_) != SQLITE_OK ||
        sqlite3_bind_int64(s, 3, now + lasts) != SQLITE_OK || sqlite3_step(s) != SQLITE_DONE)
      entry.reset();
  }
  if (!entry || !Exec("COMMIT")) {
    Exec("ROLLBACK");
    return std::nullopt;
  }
  return entry;
}

void PlatformOutbox::Release(std::int64_t id) {
  sqlite3_stmt* s = stmts_->release.get();
  StmtUse use(s);
  // A claim left behind only delays the batch until the claim runs out.
  if (sqlite3_bind_int64(s, 1, id) != SQLITE_OK || BindText(s, 2, claimant_) != SQLITE_OK ||
      sqlite3_step(s) != SQLITE_DONE)
    host::log::Warning("Event outbox {}: the claim on batch {} could not be given up ({})", path_.string(), id,
                       sqlite3_errmsg(db_));
}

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
  if (sqlite3_bind_int64(s, 1, id) != SQLITE_OK || BindText(s, 2, why) != SQLITE_OK ||
      sqlite3_bind_int64(s, 3, Now()) != SQLITE_OK || sqlite3_step(s) != SQLITE_DONE) {
    host::log::Error("Event outbox {}: refused batch {} could not be set aside ({})", path_.string(), id,
                     sqlite3_errmsg(db_));
    return false;
  }
  return true;
}
