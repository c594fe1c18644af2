#pragma once
// PrefsStore: the persistent key-value store of 32-bit integers and strings, over one SQLite file.
//
// One value per key: setting an int under a key that holds a string replaces it (and the other way
// round). Reading a key as the other kind gives the default, as reading an absent key does.
// Every write is its own transaction in WAL mode with synchronous=FULL, so a kill at any moment
// leaves each key with its old or its new value; writes that belong together go into one
// PrefsTransaction (below), so a kill leaves all of them or none. Statements are prepared and
// parameterised.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace host {

class PrefsStore {
 public:
  using Value = std::variant<std::int32_t, std::string>;

  // Opens (or creates) the store at path. A file that is not a usable SQLite store is renamed
  // aside (the error log names both paths) and a fresh store is created in its place. A file that
  // opens but cannot be written (a read-only file or folder, another process holding the write
  // lock) is found out here, by a trial write that is rolled back, rather than at every later
  // write. When the file cannot be used or written the store runs in memory, starting with what
  // the file holds as far as it can be read, and says so in one error line; the game plays on.
  explicit PrefsStore(const std::filesystem::path& path);
  // An in-memory store (nothing persists); for tests and for when no file can be used.
  PrefsStore();
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  void SetInt(std::string_view key, std::int32_t value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  // Adds delta to the int at key (absent, or holding a string: 0) as one transaction, so two
  // additions never lose each other; the sum stops at the 32-bit bounds. Returns the new value.
  std::int32_t AddInt(std::string_view key, std::int32_t delta);

  // Every stored key and value, ordered by key (for --dump-prefs and tests).
  std::map<std::string, Value> All() const;

  // True when the store lives in a file (false: in memory after a failure, or by construction).
  bool persistent() const { return persistent_; }
  const std::filesystem::path& path() const { return path_; }
  // When the file found at open was unusable: where it was moved to. Empty otherwise.
  const std::filesystem::path& setAsidePath() const { return setAside_; }
  // When a file was asked for but the store runs in memory: why the file cannot be used (or,
  // when unwritable(), written). Empty otherwise.
  const std::string& fallbackReason() const { return fallbackReason_; }
  // True when the file opened but cannot be written; the store started with what it holds.
  bool unwritable() const { return unwritable_; }

 private:
  friend class PrefsTransaction;
  struct Statements;
  // How one attempt at opening the file ended: a usable store; a file whose content is not a
  // store (it is moved aside); a store that cannot be written, or another failure of the
  // environment (either way the file is left alone).
  enum class OpenResult { Ok, Unusable, Unwritable, Failed };
  OpenResult OpenFile(const std::filesystem::path& path, std::string& error);
  OpenResult TryOpen(const std::filesystem::path& path, std::string& reason);
  // The store's name in log lines: its path, marked when the data only lives in memory.
  std::string Describe() const;
  bool OpenMemory();
  void Close();
  // A write statement, bound, is stepped; failures are logged with what and key.
  void FinishWrite(sqlite3_stmt* s, int rc, std::string_view what, std::string_view key);
  // False (and nothing is written) when the store is not open or its transaction has failed.
  bool MayWrite(std::string_view what, std::string_view key);
  void BeginTransaction();
  void EndTransaction(bool commit);

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  std::filesystem::path path_;
  std::filesystem::path setAside_;
  std::string fallbackReason_;
  bool persistent_ = false;
  bool unwritable_ = false;
  int transactionDepth_ = 0;
  // The open transaction cannot be committed (it did not start, or a write in it failed).
  bool transactionFailed_ = false;
};

// The process-wide store the game's components read and write. Until one is installed, an
// in-memory store serves (so code that runs without a file still works).
PrefsStore& Prefs();
// Installs store as the process-wide one (nullptr: back to a fresh in-memory store).
void InstallPrefs(std::unique_ptr<PrefsStore> store);

// PrefsTransaction: while one lives, every write made through the store's SetInt, SetString,
// DeleteKey, DeleteAll and AddInt belongs to one transaction, committed when it goes, so a kill
// before then leaves none of them in the file and a kill after leaves all of them.
//
//   {
//     host::PrefsTransaction handOver;  // BEGIN IMMEDIATE on host::Prefs()
//     prefs.SetInt(...); prefs.DeleteKey(...);
//   }                                   // COMMIT
//
// Nested transactions on the same store join the outermost one; only the outermost commits. The
// write lock is taken at the start (a writer waits there, not halfway), and reads inside see the
// transaction's own writes. When the transaction cannot start, or one of its writes fails, none
// of its writes are kept (the failure is logged); the same happens when it ends because an
// exception is passing. It must not outlive its store, and it is kept within one frame's work:
// other processes cannot write to the file while it lives.
class PrefsTransaction {
 public:
  explicit PrefsTransaction(PrefsStore& store = Prefs());
  ~PrefsTransaction();
  PrefsTransaction(const PrefsTransaction&) = delete;
  PrefsTransaction& operator=(const PrefsTransaction&) = delete;

 private:
  PrefsStore& store_;
  int exceptionsAtStart_;
};

// The default location: $XDG_DATA_HOME/jibstack/prefs.sqlite3, else ~/.local/share/jibstack/.
std::filesystem::path DefaultPrefsPath();

}  // namespace host
