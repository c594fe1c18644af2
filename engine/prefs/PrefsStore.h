#pragma once
// PrefsStore: the persistent key-value store of 32-bit integers and strings, over one SQLite file.
//
// One value per key: setting an int under a key that holds a string replaces it (and the other way
// round). Reading a key as the other kind gives the default, as reading an absent key does.
// Every write is its own transaction in WAL mode with synchronous=FULL, so a kill at any moment
// leaves each key with its old or its new value. Statements are prepared and parameterised.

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
  // aside (the error log names both paths) and a fresh store is created in its place. When even
  // that fails the store runs in memory, logs the error, and the game plays on with defaults.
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

  // Every stored key and value, ordered by key (for --dump-prefs and tests).
  std::map<std::string, Value> All() const;

  // True when the store lives in a file (false: in memory after a failure, or by construction).
  bool persistent() const { return persistent_; }
  const std::filesystem::path& path() const { return path_; }
  // When the file found at open was unusable: where it was moved to. Empty otherwise.
  const std::filesystem::path& setAsidePath() const { return setAside_; }

 private:
  struct Statements;
  // How one attempt at opening the file ended: a usable store; a file whose content is not a
  // store (it is moved aside); or a failure of the environment (the file is left alone).
  enum class OpenResult { Ok, Unusable, Failed };
  bool OpenFile(const std::filesystem::path& path, std::string& error);
  OpenResult TryOpen(const std::filesystem::path& path, std::string& reason);
  // The store's name in log lines: its path, marked when the data only lives in memory.
  std::string Describe() const;
  bool OpenMemory();
  void Close();

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  std::filesystem::path path_;
  std::filesystem::path setAside_;
  bool persistent_ = false;
};

// The process-wide store the game's components read and write. Until one is installed, an
// in-memory store serves (so code that runs without a file still works).
PrefsStore& Prefs();
// Installs store as the process-wide one (nullptr: back to a fresh in-memory store).
void InstallPrefs(std::unique_ptr<PrefsStore> store);

// The default location: $XDG_DATA_HOME/jibstack/prefs.sqlite3, else ~/.local/share/jibstack/.
std::filesystem::path DefaultPrefsPath();

}  // namespace host
