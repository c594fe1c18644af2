// The preferences store over real SQLite files in a temporary folder.

#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "tests/support/PrefsFixture.h"

namespace {

namespace fs = std::filesystem;
using host::LogCapture;
using host::LogLevel;
using host::PrefsStore;
using jibtest::PrefsFixture;
using namespace std::string_literals;

// A second, raw connection to a store file, as another process would have.
class RawConnection {
 public:
  // Without the create flag, a missing file is an error here instead of quietly becoming an empty
  // database.
  explicit RawConnection(const fs::path& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  ~RawConnection() { sqlite3_close_v2(db_); }
  // A copy would share the handle, and both destructors would close it.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // The first column of the first row, or the error message.
  std::string Scalar(const char* sql) {
    sqlite3_stmt* s = nullptr;
    // When preparing fails, SQLite leaves the statement null, so there is nothing to finalize on
    // this path.
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);
    std::string out;
    const int rc = sqlite3_step(s);
    // A SQL NULL and a statement without rows both give an empty string. Callers rely on that:
    // BEGIN IMMEDIATE compared with "" means it succeeded, since a failure would return the error
    // text.
    if (rc == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr) {
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      out = sqlite3_errmsg(db_);
    }
    // Finalizing frees the column text, so it has to be copied into the result first.
    sqlite3_finalize(s);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

class PrefsStoreTest : public ::testing::Test {
 protected:
  // Declared before the path because members are initialised in order and the path is made from
  // it.
  PrefsFixture temp;
  fs::path path = temp.StorePath();
};

TEST_F(PrefsStoreTest, HelloStore) {
  // A store creates its folders and file, keeps what is written, and gives it back next run.
  const fs::path nested = temp.StorePath("data/jibstack/prefs.sqlite3");
  {
    PrefsStore store(nested);
    EXPECT_TRUE(store.persistent());
    EXPECT_EQ(store.path(), nested);
    store.SetString("Level1-Status", "beaten");
    store.SetInt("CurrentRank", 3);
  }
  // Created after the first store has closed, so the error count covers only the second run.
  LogCapture log;
  PrefsStore store(nested);
  EXPECT_TRUE(store.persistent());
  EXPECT_TRUE(store.setAsidePath().empty());
  EXPECT_EQ(store.GetString("Level1-Status"), "beaten");
  EXPECT_EQ(store.GetInt("CurrentRank"), 3);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // WAL mode is recorded in the database file, so a separate connection reports it too.
  EXPECT_EQ(RawConnection(nested).Scalar("PRAGMA journal_mode"), "wal");
}

// One key and value to write and read back; the kind held by the variant decides which setter and
// getter the tests use.
struct RoundTripCase {
  const char* what;
  std::string key;
  PrefsStore::Value value;
};

// Keys must be distinct, because all rows are written to one store before any is checked. Some
// differ only by case or are a prefix of another, to catch loose matching. The s suffix keeps
// embedded NULs: "a\0b\0"s is four characters long, where a plain literal turned into a string
// would stop after the first.
const RoundTripCase kRoundTrips[] = {
    // what                     key                                  value
    {"small int",               "CurrentRank",                       std::int32_t{5}},
    {"zero",                    "MUTED",                             std::int32_t{0}},
    {"lowest int",              "low",                               INT32_MIN},
    {"highest int",             "high",                              INT32_MAX},
    {"same key, other case",    "muted",                             "not the same key"s},
    {"plain text",              "Level1-Status",                     "beaten"s},
    {"empty text",              "Level7-Achieved",                   ""s},
    {"quotes",                  "quotes",                            "it's \"quoted\" ''"s},
    {"unicode",                 "Grüße-起重机",                      "Kranführer 🏗 ÆØÅ"s},
    {"SQL in the value",        "sql value",                         "x'); DROP TABLE prefs; --"s},
    {"SQL in the key",          "x'); DROP TABLE prefs; --",         std::int32_t{7}},
    {"NULs in key and value",   "nul\0key"s,                         "a\0b\0"s},
    {"empty key",               "",                                  "empty key"s},
    {"long text",               "long",                              std::string(100000, 'z')},
    {"a key's prefix",          "Level1",                            std::int32_t{-1}},
};

// Checks the value through its own getter and the default through the other one, so a stored value
// is never converted between kinds. The defaults, 12345 and "the default", occur nowhere in the
// table, so a default cannot pass for a stored value.
void ExpectHolds(const PrefsStore& store, const RoundTripCase& c) {
  SCOPED_TRACE(c.what);
  EXPECT_TRUE(store.HasKey(c.key));
  if (const auto* i = std::get_if<std::int32_t>(&c.value)) {
    EXPECT_EQ(store.GetInt(c.key, 12345), *i);
    EXPECT_EQ(store.GetString(c.key, "the default"), "the default");
  } else {
    EXPECT_EQ(store.GetString(c.key, "the default"), std::get<std::string>(c.value));
    EXPECT_EQ(store.GetInt(c.key, 12345), 12345);
  }
}

TEST_F(PrefsStoreTest, ValuesRoundTripThroughTheFile) {
  std::map<std::string, PrefsStore::Value> expected;
  {
    PrefsStore store(path);
    for (const RoundTripCase& c : kRoundTrips) {
      if (const auto* i = std::get_if<std::int32_t>(&c.value)) {
        store.SetInt(c.key, *i);
      } else {
        store.SetString(c.key, std::get<std::string>(c.value));
      }
      expected[c.key] = c.value;
    }
    // Runs only after every write, so a key that overwrote an earlier one is noticed.
    for (const RoundTripCase& c : kRoundTrips) ExpectHolds(store, c);
  }
  LogCapture log;
  PrefsStore reopened(path);
  for (const RoundTripCase& c : kRoundTrips) ExpectHolds(reopened, c);
  EXPECT_EQ(reopened.All(), expected);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // Expects exactly one entry in the schema. A dropped prefs table would lower the count, and
  // adding a table or an index to the store would raise it, so this number has to change along
  // with the schema.
  EXPECT_EQ(RawConnection(path).Scalar("SELECT count(*) FROM sqlite_master"), "1") << "the SQL stayed data";
}

TEST_F(PrefsStoreTest, AbsentKeysReadAsTheirDefaults) {
  PrefsStore store(path);
  store.SetString("Level1-Status", "beaten");
  // Near misses of the one stored key: another level, a prefix, a trailing space and another case.
  // The last two are LIKE wildcards, and "%" would match every key if the lookup used LIKE.
  for (const char* key : {"Level2-Status", "Level1", "Level1-Status ", "level1-status", "%", "_"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(store.HasKey(key));
    EXPECT_EQ(store.GetInt(key), 0);
    EXPECT_EQ(store.GetInt(key, 42), 42);
    EXPECT_EQ(store.GetString(key), "");
    EXPECT_EQ(store.GetString(key, "incomplete"), "incomplete");
  }
}

TEST_F(PrefsStoreTest, SettingTheOtherKindReplacesTheValue) {
  using Map = std::map<std::string, PrefsStore::Value>;
  {
    PrefsStore store(path);
    store.SetInt("Level1-Time", 3);
    store.SetString("Level1-Time", "complete");
    // The key exists but now holds a string, so the integer read falls back to its default of -1
    // and does not return the old 3.
    EXPECT_EQ(store.GetInt("Level1-Time", -1), -1);
    EXPECT_EQ(store.GetString("Level1-Time"), "complete");
  }
  {
    PrefsStore store(path);
    EXPECT_EQ(store.All(), (Map{{"Level1-Time", "complete"s}}));
    store.SetInt("Level1-Time", 4);
    EXPECT_EQ(store.GetString("Level1-Time", "none"), "none");
  }
  PrefsStore store(path);
  EXPECT_EQ(store.All(), (Map{{"Level1-Time", std::int32_t{4}}}));
  // Looks at the table itself: going back to an integer must also clear the text column, which the
  // getters alone would not show.
  EXPECT_EQ(RawConnection(path).Scalar("SELECT count(*) FROM prefs WHERE text_value IS NOT NULL"), "0");
}

TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAll) {
  LogCapture log;
  {
    PrefsStore store(path);
    store.SetInt("TotalEarnings", 1200);
    store.SetString("uuid", "install-1");
    store.SetInt("firstInstall", 1);
    store.DeleteKey("uuid");
    // Deleting an absent key is allowed; the error count at the end, which spans the whole test,
    // covers this call too.
    store.DeleteKey("never written");
    EXPECT_FALSE(store.HasKey("uuid"));
    EXPECT_EQ(store.GetString("uuid", "gone"), "gone");
    EXPECT_EQ(store.GetInt("TotalEarnings"), 1200);
  }
  {
    PrefsStore store(path);
    // Checked again after reopening, to show that the deletion reached the file and not just the
    // open store.
    EXPECT_FALSE(store.HasKey("uuid"));
    EXPECT_TRUE(store.HasKey("firstInstall"));
    store.DeleteAll();
    EXPECT_TRUE(store.All().empty());
    EXPECT_FALSE(store.HasKey("TotalEarnings"));
  }
  PrefsStore store(path);
  EXPECT_TRUE(store.All().empty());
  store.SetInt("CurrentRank", 1);
  EXPECT_EQ(store.GetInt("CurrentRank"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PrefsStoreTest, FallsBackToMemoryWhenNoFileCanBeUsed) {
  struct Case {
    const char* what;
    fs::path storePath;
    // Puts the obstacle in place before the store opens. A plain function pointer is enough
    // because the lambdas capture nothing.
    void (*plant)(const fs::path& storePath);
  };
  const Case cases[] = {
      {"parent is a regular file", temp.StorePath("blocker/prefs.sqlite3"),
       [](const fs::path& p) { PrefsFixture::WriteBytes(p.parent_path(), "not a folder"); }},
      {"path is a folder", temp.StorePath("folder.sqlite3"),
       [](const fs::path& p) { fs::create_directories(p / "inside"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant(c.storePath);
    LogCapture log;
    PrefsStore store(c.storePath);
    EXPECT_FALSE(store.persistent());
    // An obstacle of this sort is left where it is, unlike an unusable store file, which gets
    // moved aside.
    EXPECT_TRUE(store.setAsidePath().empty()) << "nothing was moved";
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, c.storePath.string())) << "the error names the path";
    store.SetInt("CurrentCamera", 2);
    store.SetString("Level1-Status", "available");
    EXPECT_EQ(store.GetInt("CurrentCamera"), 2);
    EXPECT_EQ(store.GetString("Level1-Status"), "available");
  }
  // Both obstacles must come through unchanged, including the folder's contents.
  EXPECT_EQ(PrefsFixture::ReadBytes(temp.StorePath("blocker")), "not a folder");
  EXPECT_TRUE(fs::is_directory(temp.StorePath("folder.sqlite3/inside")));
}

TEST_F(PrefsStoreTest, WriteErrorsAreLoggedAndPlayGoesOn) {
  PrefsStore store(path);
  store.SetInt("TotalEarnings", 500);
  // Opened after the store, since this connection cannot create the file itself.
  RawConnection other(path);
  // Another process holds the write lock past the store's busy timeout.
  ASSERT_EQ(other.Scalar("BEGIN IMMEDIATE"), "");
  LogCapture log;
  store.SetString("Level1-Status", "beaten");
  EXPECT_TRUE(log.HasFragment(LogLevel::Error, "Level1-Status"));
  EXPECT_TRUE(log.HasFragment(LogLevel::Error, "database is locked"));
  // In WAL mode a writer does not block readers, so this read succeeds while the other connection
  // still holds the lock.
  EXPECT_EQ(store.GetInt("TotalEarnings"), 500) << "reads go on while another process writes";
  ASSERT_EQ(other.Scalar("ROLLBACK"), "");

  // The failed write is dropped, not queued: the key is still absent once the lock is released,
  // and the caller has to set it again.
  EXPECT_FALSE(store.HasKey("Level1-Status"));
  store.SetString("Level1-Status", "beaten");
  EXPECT_EQ(store.GetString("Level1-Status"), "beaten");
}

TEST_F(PrefsStoreTest, ProcessWideStore) {
  // Installing null gives a working store that lives in memory, so Prefs can be used without any
  // file.
  host::InstallPrefs(nullptr);
  EXPECT_FALSE(host::Prefs().persistent());
  host::Prefs().SetInt("MUTED", 1);
  EXPECT_EQ(host::Prefs().GetInt("MUTED"), 1);

  host::InstallPrefs(std::make_unique<PrefsStore>(path));
  EXPECT_TRUE(host::Prefs().persistent());
  EXPECT_EQ(host::Prefs().path(), path);
  EXPECT_FALSE(host::Prefs().HasKey("MUTED")) << "the in-memory values stay behind";
  host::Prefs().SetInt("ReverseHoist", 1);

  // Replaces the file store with a new in-memory one, which starts without the file's values and
  // keeps this test's folder from staying in use by later tests.
  host::InstallPrefs(nullptr);
  EXPECT_FALSE(host::Prefs().persistent());
  EXPECT_FALSE(host::Prefs().HasKey("ReverseHoist"));
  // A separate store on the same path shows that the value written through Prefs was saved to the
  // file.
  EXPECT_EQ(PrefsStore(path).GetInt("ReverseHoist"), 1);
}

// Sets or unsets an environment variable for a scope.
class EnvOverride {
 public:
  EnvOverride(const char* name, const char* value) : name_(name) {
    // Copied into a string at once, because the setenv or unsetenv below may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    // Null and "" are different requests: null removes the variable, while "" leaves it set but
    // empty.
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores the state found at construction. A variable that was unset is removed again, not set
  // to an empty string.
  ~EnvOverride() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvOverride(const EnvOverride&) = delete;
  EnvOverride& operator=(const EnvOverride&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers here pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultPrefsPath, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdgDataHome;  // nullptr: unset
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME is used. Empty, unset and relative values all lead to the
  // folder under HOME, as the XDG base directory rules require.
  const Case cases[] = {
      // XDG_DATA_HOME     expected, with HOME=/home/crane
      {"/data/xdg",        "/data/xdg/jibstack/prefs.sqlite3"},
      {"",                 "/home/crane/.local/share/jibstack/prefs.sqlite3"},
      {nullptr,            "/home/crane/.local/share/jibstack/prefs.sqlite3"},
      {"relative/dir",     "/home/crane/.local/share/jibstack/prefs.sqlite3"},
  };
  EnvOverride home("HOME", "/home/crane");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdgDataHome ? c.xdgDataHome : "(unset)");
    // Lives for one pass of the loop, so the variable is restored before the next case sets its
    // own value, while HOME stays overridden throughout.
    EnvOverride xdg("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(host::DefaultPrefsPath(), fs::path(c.expected));
  }
}

}  // namespace
