// A store file that cannot be used is moved aside, byte for byte, and a fresh store takes its place.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <map>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/support/PrefsFixture.h"

namespace {

namespace fs = std::filesystem;
using host::LogCapture;
using host::LogLevel;
using host::PrefsStore;
using jibtest::PrefsFixture;

// The generator's sequence is fixed by the standard, so one seed gives the same bytes in every run
// and a failing case can be repeated.
std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng() & 0xff);
  return out;
}

// sqlite3_open creates the file when it is absent, which is how the foreign databases below come
// to exist. A failed ASSERT returns only from this helper; the caller carries on.
void RunSql(const fs::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The bytes of a real store, big enough to span many pages.
std::string StoreBytes(const PrefsFixture& temp) {
  const fs::path scratch = temp.StorePath("scratch.sqlite3");
  {
    // The inner scope closes the store before its file is read: SQLite moves the WAL into the main
    // file when the last connection closes, so the main file alone then holds every row.
    PrefsStore store(scratch);
    // 300 values of 200 bytes are at least 60,000 bytes, which keeps the damaged range in
    // BadFiles, ending at byte 49,152, inside the file.
    for (int i = 0; i < 300; ++i) {
      store.SetString("Level" + std::to_string(i) + "-Status", std::string(200, 'b'));
    }
  }
  std::string bytes = PrefsFixture::ReadBytes(scratch);
  fs::remove(scratch);
  return bytes;
}

// The WAL of a many-page store still open elsewhere: a few recent pages, the rest in the main file.
std::string LiveWalBytes(const PrefsFixture& temp) {
  const fs::path scratch = temp.StorePath("live.sqlite3");
  PrefsFixture::WriteBytes(scratch, StoreBytes(temp));
  PrefsStore store(scratch);
  store.SetString("Level1-Status", "available");
  // Read while the store is still open, since closing it would fold the WAL into the main file and
  // remove it.
  return PrefsFixture::ReadBytes(fs::path(scratch.string() + "-wal"));
}

struct BadFile {
  // Serves as both the trace label and the stem of the file name, so it has to be unique and valid
  // in a path.
  const char* what;
  std::string bytes;     // what sits at the store's path
  std::string walBytes;  // a -wal companion beside it, when not empty
};

std::vector<BadFile> BadFiles(const PrefsFixture& temp) {
  std::string truncated = StoreBytes(temp);
  truncated.resize(truncated.size() / 2);
  std::string damaged = StoreBytes(temp);
  // Overwrites bytes 40,960 to 49,151 with the same number of random ones: the length and the
  // header stay right, and only the inside is bad.
  damaged.replace(4096 * 10, 4096 * 2, RandomBytes(4096 * 2, 11));

  const fs::path other = temp.StorePath("other.sqlite3");
  RunSql(other, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('ab12', 900);");
  const fs::path shaped = temp.StorePath("shaped.sqlite3");
  // The table has the expected name but not the expected columns, so checking for the name alone
  // would accept it.
  RunSql(shaped, "CREATE TABLE prefs(key TEXT, value BLOB); INSERT INTO prefs VALUES('CurrentRank', x'05');");

  std::string text;
  for (int i = 0; i < 200; ++i) text += "favourite colour = blue\n";
  return {
      // what                               bytes at the path                        -wal beside it
      {"random bytes",                      RandomBytes(8192, 7),                    ""},
      {"a text file",                       text,                                    ""},
      {"a truncated database",              truncated,                               ""},
      {"a database with damaged pages",     damaged,                                 ""},
      {"a database of another schema",      PrefsFixture::ReadBytes(other),          ""},
      {"a prefs table of another shape",    PrefsFixture::ReadBytes(shaped),         ""},
      {"a garbled database beside its WAL", RandomBytes(truncated.size() * 2, 9),   LiveWalBytes(temp)},
  };
}

TEST(PrefsStoreRecovery, UnusableFileIsMovedAsideAndAFreshStoreServes) {
  PrefsFixture temp;
  for (const BadFile& bad : BadFiles(temp)) {
    SCOPED_TRACE(bad.what);
    const fs::path path = temp.StorePath(std::string(bad.what) + ".sqlite3");
    const fs::path wal = path.string() + "-wal";
    PrefsFixture::WriteBytes(path, bad.bytes);
    if (!bad.walBytes.empty()) PrefsFixture::WriteBytes(wal, bad.walBytes);

    fs::path aside;
    {
      // Capturing starts before the store is built, because the errors checked below are logged
      // while it opens.
      LogCapture log;
      PrefsStore store(path);
      aside = store.setAsidePath();
      ASSERT_FALSE(aside.empty());
      EXPECT_TRUE(store.persistent());
      EXPECT_EQ(aside.parent_path(), path.parent_path());
      // rfind with position 0 can match only at the start, so a result of 0 means the name begins
      // with the original file name plus .bad-.
      EXPECT_EQ(aside.filename().string().rfind(path.filename().string() + ".bad-", 0), 0u) << aside;
      EXPECT_TRUE(log.HasFragment(LogLevel::Error, path.string()));
      EXPECT_TRUE(log.HasFragment(LogLevel::Error, aside.string()));
      EXPECT_TRUE(store.All().empty()) << "the store starts with defaults";
      // The planted WAL holds "available" for this key, so getting the default shows that it was
      // not replayed into the fresh store.
      EXPECT_EQ(store.GetString("Level1-Status", "locked"), "locked");
      store.SetString("Level1-Status", "available");
    }
    EXPECT_EQ(PrefsFixture::ReadBytes(aside), bad.bytes) << "the bad file is kept as it was";
    if (!bad.walBytes.empty()) {
      EXPECT_EQ(PrefsFixture::ReadBytes(aside.string() + "-wal"), bad.walBytes);
    }

    LogCapture log;
    // The second open must find the replacement usable: nothing is moved, no error is logged, and
    // only the one value written above is there.
    PrefsStore reopened(path);
    EXPECT_TRUE(reopened.setAsidePath().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(reopened.All(), (std::map<std::string, PrefsStore::Value>{
                                  {"Level1-Status", std::string("available")}}));
  }
}

TEST(PrefsStoreRecovery, AsideFilesAreNeverOverwritten) {
  // Bad files found in quick succession share a timestamp; each keeps its own aside file.
  PrefsFixture temp;
  const fs::path path = temp.StorePath();
  std::map<fs::path, std::string> asides;
  for (unsigned i = 0; i < 3; ++i) {
    const std::string bytes = RandomBytes(4096, 100 + i);
    PrefsFixture::WriteBytes(path, bytes);
    PrefsStore store(path);
    ASSERT_FALSE(store.setAsidePath().empty());
    // Keyed by the aside path, so a reused name would replace an entry and leave fewer than three.
    asides[store.setAsidePath()] = bytes;
  }
  EXPECT_EQ(asides.size(), 3u);
  for (const auto& [aside, bytes] : asides) {
    EXPECT_EQ(PrefsFixture::ReadBytes(aside), bytes) << aside;
  }
}

}  // namespace
