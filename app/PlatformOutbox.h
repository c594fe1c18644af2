#pragma once
// PlatformOutbox: the durable queue of composed event batches waiting for the platform, one SQLite
// file of its own (beside the preferences store). Batches keep their call order and the composer
// that made them; a batch leaves only when the sender removes it after the platform took it.
//
// Every write is its own transaction in WAL mode with synchronous=FULL, so a batch handed over is
// on disk when Add returns and a kill at any moment loses none. Statements are prepared and
// parameterised: batch texts are data, never SQL.
//
// A file that is not a usable outbox is moved aside (the error log names both paths) and a fresh
// one is made; when no file can be used the outbox lives in memory for this run and says so.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/net/EventTransport.h"

struct sqlite3;

class PlatformOutbox {
 public:
  struct Entry {
    std::int64_t id = 0;  // grows with every batch ever added; never reused
    Tavrel::Net::EventBatchKind kind = Tavrel::Net::EventBatchKind::Data;
    std::string text;
    int attempts = 0;  // failed deliveries so far
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  explicit PlatformOutbox(const std::filesystem::path& file);
  ~PlatformOutbox();
  PlatformOutbox(const PlatformOutbox&) = delete;
  PlatformOutbox& operator=(const PlatformOutbox&) = delete;

  // Appends a batch; false (and an error log) when it could not be stored.
  [[nodiscard]] bool Add(Tavrel::Net::EventBatchKind kind, std::string_view text);
  // The oldest batch still to deliver (set-aside batches are skipped).
  std::optional<Entry> Oldest() const;
  // Every batch still to deliver, oldest first.
  std::vector<Entry> Pending() const;
  // The batch was delivered.
  [[nodiscard]] bool Remove(std::int64_t id);
  // One more failed delivery; returns the new count (0 when it could not be stored).
  [[nodiscard]] int RecordFailedAttempt(std::int64_t id);
  // The platform refused the batch for good: it stays in the file with why, and is not resent.
  [[nodiscard]] bool SetAside(std::int64_t id, std::string_view why);
  // Batches set aside, oldest first.
  std::vector<Entry> SetAsideEntries() const;

  bool persistent() const { return persistent_; }
  const std::filesystem::path& path() const { return path_; }
  // When the file found at open was unusable: where it was moved to. Empty otherwise.
  const std::filesystem::path& setAsidePath() const { return setAsideFile_; }

 private:
  struct Statements;
  // SQLite's result code: SQLITE_OK, or why it failed with why set.
  int Open(const std::filesystem::path& file, std::string& why);
  std::vector<Entry> Select(bool setAside, bool onlyFirst) const;
  void Close();

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  std::filesystem::path path_;
  std::filesystem::path setAsideFile_;
  bool persistent_ = false;
};
