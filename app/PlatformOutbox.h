#pragma once
// PlatformOutbox: the durable queue of composed event batches waiting for the platform, one SQLite
// file of its own (beside the preferences store). Batches keep their call order and the composer
// that made them; a batch leaves only when the sender removes it after the platform took it.
//
// Every batch gets a delivery key when it is added (a random UUID, stored with it and never
// changed), which the sender sends with every try, so the platform can tell a repeat from a new
// delivery. Before a try the sender claims the batch: a claim names this outbox object and lasts
// as long as a try can, so a second instance on the same file waits instead of sending the batch
// beside it. A claim whose holder died (a kill mid-send) or whose time ran out is stale and the
// batch is tried again — with the same key.
//
// Bounds: at most limits.maxBatches batches and limits.maxBytes bytes of batch text. When a new
// batch would pass either, older batches give way, in this order: batches set aside first, then
// data batches (Data, GameData) oldest first, then badge batches oldest first — a later data or
// badge batch carries the running totals and flags, so the newest ones matter most. Batches set
// aside also expire limits.setAsideSeconds after they were set aside.
//
// Every write is its own transaction in WAL mode with synchronous=FULL, so a batch handed over is
// on disk when Add returns and a kill at any moment loses none. Statements are prepared and
// parameterised: batch texts are data, never SQL.
//
// A file that is not a usable outbox is moved aside (the error log names both paths) and a fresh
// one is made. A file that cannot be written (read-only, or another process holding its write
// lock at open) is left as it is; then, as when no file can be used at all, the outbox lives in
// memory for this run and says so once.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/net/EventTransport.h"

struct sqlite3;

struct PlatformOutboxLimits {
  int maxBatches = 1000;
  std::int64_t maxBytes = std::int64_t{1} << 20;          // batch text, summed over every batch kept
  std::int64_t setAsideSeconds = std::int64_t{7} * 24 * 3600;  // how long a refused batch is kept
};

class PlatformOutbox {
 public:
  struct Entry {
    std::int64_t id = 0;  // grows with every batch ever added; never reused
    Tavrel::Net::EventBatchKind kind = Tavrel::Net::EventBatchKind::Data;
    std::string text;
    int attempts = 0;    // failed deliveries so far
    std::string key;     // the delivery key, the same for every try
    std::string player;  // who was signed in when it was composed (empty: nobody)
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  // Wall-clock milliseconds since 1970: claims and expiry are compared across processes and runs.
  using Clock = std::function<std::int64_t()>;

  explicit PlatformOutbox(const std::filesystem::path& file, PlatformOutboxLimits limits = {}, Clock clock = {});
  ~PlatformOutbox();
  PlatformOutbox(const PlatformOutbox&) = delete;
  PlatformOutbox& operator=(const PlatformOutbox&) = delete;

  // Appends a batch (making room by the order above); false (and an error log) when it could not
  // be stored.
  [[nodiscard]] bool Add(Tavrel::Net::EventBatchKind kind, std::string_view text, std::string_view player = {});
  // The oldest batch still to deliver (set-aside batches are skipped).
  std::optional<Entry> Oldest() const;
  // Every batch still to deliver, oldest first.
  std::vector<Entry> Pending() const;
  // Claims the oldest batch still to deliver for the next claimSeconds. None when there is none,
  // or while another live holder's claim on it lasts (the batches after it wait: order is kept).
  std::optional<Entry> Claim(double claimSeconds);
  // Gives up this object's claim without counting a failure (a try cancelled, not failed).
  void Release(std::int64_t id);
  // The batch was delivered.
  [[nodiscard]] bool Remove(std::int64_t id);
  // One more failed delivery, and the claim given up; returns the new count (0 when it could not
  // be stored).
  [[nodiscard]] int RecordFailedAttempt(std::int64_t id);
  // The platform refused the batch for good: it stays in the file with why until it expires, and
  // is not resent.
  [[nodiscard]] bool SetAside(std::int64_t id, std::string_view why);
  // Batches set aside, oldest first.
  std::vector<Entry> SetAsideEntries() const;

  bool persistent() const { return persistent_; }
  const std::filesystem::path& path() const { return path_; }
  // When the file found at open was unusable: where it was moved to. Empty otherwise.
  const std::filesystem::path& setAsidePath() const { return setAsideFile_; }
  // This object's name in the claims it makes: host, process id and a random part.
  const std::string& claimant() const { return claimant_; }

 private:
  struct Statements;
  // SQLite's result code: SQLITE_OK, or why it failed with why set.
  int Open(const std::filesystem::path& file, std::string& why);
  int Migrate(std::string& why);
  std::vector<Entry> Select(bool setAside, bool onlyFirst) const;
  // Within Add's transaction: drops expired set-aside batches, then gives way until both bounds
  // hold (never the batch just added, keep).
  bool MakeRoom(std::int64_t keep);
  bool Exec(const char* sql);
  std::int64_t Now() const;
  void Close();

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  std::filesystem::path path_;
  std::filesystem::path setAsideFile_;
  PlatformOutboxLimits limits_;
  Clock clock_;
  std::string claimant_;
  bool persistent_ = false;
  bool saidFull_ = false;
};
