// What the player at the window is told about the store the game opened.

#include "app/PlayerNotice.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "app/PlatformOutbox.h"
#include "tests/support/PrefsFixture.h"

namespace {

namespace fs = std::filesystem;
using jibtest::PrefsFixture;

// Checks the wording of the notices built from the state of a prefs store and an outbox. Each test
// first puts a file into a bad condition, by planting damage or by holding SQLite's write lock
// from a second connection, then opens the store or outbox on it and searches the text for
// fragments. The condition has to be in place before the object is constructed.
TEST(PlayerNotice, ThePlayerHearsWhenProgressIsNotKeptOrWasSetAside) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& store)> plant;
    std::string tells;  // a fragment of the notice; empty: no notice at all
  };
  // 8192 'x' bytes lack SQLite's file header, and a directory cannot be opened as a database file.
  const Case cases[] = {
      {"a store that works", [](const fs::path&) {}, ""},
      {"a damaged file", [](const fs::path& store) { PrefsFixture::WriteBytes(store, std::string(8192, 'x')); },
       "could not be read,\nso the game starts afresh"},
      {"a folder where the file should be", [](const fs::path& store) { fs::create_directories(store / "inside"); },
       "cannot be loaded or saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrefsFixture temp;
    const fs::path path = temp.StorePath();
    c.plant(path);
    const host::PrefsStore store(path);
    const PlayerNotice notice = StoreNotice(store);
    // A separate branch, because find("") matches at position 0 and would let any notice pass.
    if (c.tells.empty()) {
      EXPECT_EQ(notice.text, "");
      continue;
    }
    EXPECT_NE(notice.text.find(c.tells), std::string::npos) << notice.text;
    EXPECT_NE(notice.text.find(path.string()), std::string::npos) << notice.text;
    // Applies just to cases where the store reports having moved a file away.
    if (!store.setAsidePath().empty()) {
      EXPECT_NE(notice.text.find(store.setAsidePath().string()), std::string::npos) << "where the old file went";
    }
  }
}

TEST(PlayerNotice, AStoreThatCannotBeWrittenIsPlayedFromButNotSavedTo) {
  PrefsFixture temp;
  const fs::path path = temp.StorePath();
  // The temporary store is destroyed at the end of this statement, so it is closed before the lock
  // is taken.
  host::PrefsStore(path).SetInt("CurrentRank", 2);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once but still lets others read, so the rank can be
  // loaded and not saved.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const host::PrefsStore store(path);
  // Closing releases the lock, yet the notice below still reports the trouble: what counts is how
  // the store fared when it was opened.
  sqlite3_close(other);
  const std::string text = StoreNotice(store).text;
  EXPECT_NE(text.find("cannot be saved"), std::string::npos) << text;
  EXPECT_NE(text.find("You can play on with the progress it holds"), std::string::npos) << text;
}

TEST(PlayerNotice, AnOutboxThatCannotBeWrittenIsToldOnceAndOnlyWhenTheStoreWorks) {
  PrefsFixture temp;
  const host::PrefsStore store(temp.StorePath());
  const fs::path outboxPath = temp.StorePath("events-outbox.sqlite3");
  {
    // The inner scope closes this outbox again, leaving an existing file with a batch in it for
    // the other connection to lock.
    PlatformOutbox made(outboxPath);
    ASSERT_TRUE(made.Add(Tavrel::Net::EventBatchKind::Data, "{}"));
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(outboxPath.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const PlatformOutbox held(outboxPath);
  sqlite3_close(other);
  ASSERT_FALSE(held.persistent()) << "another process holds its write lock";

  const std::string text = OutboxNotice(store, held.persistent(), outboxPath).text;
  EXPECT_NE(text.find("cannot be written"), std::string::npos) << text;
  EXPECT_NE(text.find(outboxPath.string()), std::string::npos) << text;
  EXPECT_EQ(OutboxNotice(store, true, outboxPath).text, "") << "an outbox that keeps its file needs no word";
  // Without a path the store keeps nothing on disk, so its own notice takes precedence and the
  // outbox's stays empty.
  const host::PrefsStore inMemory;
  EXPECT_EQ(OutboxNotice(inMemory, false, outboxPath).text, "") << "the store's own notice already says it";
}

}  // namespace
