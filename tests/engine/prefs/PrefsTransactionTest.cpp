// Writes grouped in a PrefsTransaction reach the file all together or not at all: across a kill at
// every point where SQLite changes the file, across nesting, failures and a second writer.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/SqliteKillPoints.h"

namespace {

namespace fs = std::filesystem;
using host::LogCapture;
using host::LogLevel;
using host::PrefsStore;
using host::PrefsTransaction;
using jibtest::PrefsFixture;
using Contents = std::map<std::string, PrefsStore::Value>;
using namespace std::string_literals;

// What another process reading the file sees, through a connection of its own that only reads.
Contents SeenFromOutside(const fs::path& path) {
  // Adds a test failure but carries on when the open or the query fails: s then stays null, the
  // loop is skipped and an empty map comes back.
  Contents out;
  sqlite3* db = nullptr;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, int_value, text_value FROM prefs", -1, &s, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
    const std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    // The column type of int_value decides the kind: a row with an integer there becomes an int
    // entry, any other row is read from text_value.
    if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) out[key] = sqlite3_column_int(s, 1);
    else out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
  }
  // The statement goes before the connection, since sqlite3_close refuses to close one that still
  // has statements.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// Clears the store before filling it, so the file holds exactly these contents whatever an earlier
// run left behind.
void Plant(const fs::path& path, const Contents& contents) {
  PrefsStore store(path);
  store.DeleteAll();
  for (const auto& [key, value] : contents) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) store.SetInt(key, *i);
    else store.SetString(key, std::get<std::string>(value));
  }
}

// The two contents differ by changed, added and removed keys, and each write of WinLevel1 makes
// one of those differences. A file with only some of the writes therefore equals neither map.
const Contents kBefore = {{"CurrentRank", 2}, {"TotalEarnings", 4000}, {"Level1-Status", "available"s}, {"Level7-Achieved", "yes"s}};
const Contents kAfter = {{"CurrentRank", 3}, {"TotalEarnings", 5250}, {"Level1-Status", "beaten"s}, {"Level1-Ranked", "TRUE"s}};

// A nested transaction of every kind of write, taking kBefore to kAfter.
void WinLevel1(PrefsStore& store) {
  PrefsTransaction win(store);
  store.SetString("Level1-Status", "beaten");
  {
    // Ends before the last two writes. If it committed on its own, a kill just after it would
    // leave rank 3 with earnings still at 4000, which matches neither content.
    PrefsTransaction rankUp(store);
    store.SetInt("CurrentRank", store.GetInt("CurrentRank") + 1);
    store.SetString("Level1-Ranked", "TRUE");
  }
  store.AddInt("TotalEarnings", 1250);
  store.DeleteKey("Level7-Achieved");
}

TEST(PrefsTransaction, AKillAtAnyPointLeavesAllOfItOrNone) {
  PrefsFixture temp;
  const fs::path path = temp.StorePath();
  std::unique_ptr<PrefsStore> store;  // the child's
  const jibtest::KillRunResult result = jibtest::KillAtEveryPoint({
      .prepare = [&] { Plant(path, kBefore); },
      .openInChild =
          [&] {
            store = std::make_unique<PrefsStore>(path);
            // A store that fell back to memory would leave the file alone, so the child reports
            // whether its store is really on the file.
            return store->persistent();
          },
      .work = [&] { WinLevel1(*store); },
      .inspect =
          [&](int point, bool killed) {
            SCOPED_TRACE("kill point " + std::to_string(point));
            const Contents seen = SeenFromOutside(path);
            // A kill can land on either side of the commit, so both whole states are right. Only a
            // run that was not killed must show kAfter.
            if (killed) EXPECT_TRUE(seen == kBefore || seen == kAfter) << "a kill left part of the transaction";
            else EXPECT_EQ(seen, kAfter) << "the transaction ran to its end";
          },
  });
  EXPECT_EQ(result.error, "");
  // With no kills at all the either-or check above would never have been put to use.
  EXPECT_GT(result.kills, 0) << "the work never changed the file";
}

TEST(PrefsTransaction, NothingOfItShowsOutsideUntilTheOutermostEnds) {
  PrefsFixture temp;
  const fs::path path = temp.StorePath();
  Plant(path, kBefore);
  PrefsStore store(path);
  {
    PrefsTransaction outer(store);
    store.SetInt("CurrentRank", 4);
    {
      PrefsTransaction inner(store);
      store.SetString("Level2-Status", "available");
    }
    EXPECT_EQ(store.GetString("Level2-Status"), "available") << "the transaction reads its own writes";
    EXPECT_EQ(SeenFromOutside(path), kBefore) << "an inner transaction does not commit";
  }
  // Both writes appear once the outer scope closes: the rank goes from 2 to 4 and the inner
  // transaction's key comes with it.
  Contents expected = kBefore;
  expected["CurrentRank"] = 4;
  expected["Level2-Status"] = "available"s;
  EXPECT_EQ(SeenFromOutside(path), expected);
}

TEST(PrefsTransaction, WorkThatStopsHalfwayOrCannotStartKeepsNothing) {
  PrefsFixture temp;
  const fs::path path = temp.StorePath();
  Plant(path, kBefore);
  PrefsStore store(path);

  {
    SCOPED_TRACE("an exception passes through");
    LogCapture log;
    // The transaction object is destroyed while the exception unwinds, before the macro catches
    // it, so the log and the contents can be checked right after.
    EXPECT_THROW(
        {
          PrefsTransaction win(store);
          store.SetString("Level1-Status", "beaten");
          throw std::runtime_error("the level's data is broken");
        },
        std::runtime_error);
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, "none of its changes are saved"));
    EXPECT_EQ(store.All(), kBefore);
  }
  {
    SCOPED_TRACE("another process keeps the write lock");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing a row, so the store's own
    // transaction finds it held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    // Returns normally although its transaction cannot start: the failure shows in the log, not as
    // an exception.
    WinLevel1(store);
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, "cannot start a transaction"));
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, path.string()));
    // The lock has to be gone before WinLevel1 runs again below.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(SeenFromOutside(path), kBefore) << "no write of it slipped through on its own";
  }
  // The store goes on as before.
  WinLevel1(store);
  // The same store object went through both failures, so reaching kAfter (rank 2 + 1, earnings
  // 4000 + 1250) shows that neither left a transaction open or a write behind.
  EXPECT_EQ(SeenFromOutside(path), kAfter);
}

TEST(PrefsTransaction, TwoProcessesAddingToOneKeyLoseNoAddition) {
  PrefsFixture temp;
  const fs::path path = temp.StorePath();
  Plant(path, {{"TotalEarnings", 100}});
  constexpr int kAdditions = 150;
  // Each child sends a byte on ready once its store is open; go carries no data, and its closing
  // is the start signal.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // A read on go ends only when every write end is closed, so a child that kept its own copy
      // would wait forever.
      close(go[1]);
      close(ready[0]);
      // Opened after the fork, because an SQLite connection must not be carried from one process
      // into another.
      PrefsStore store(path);
      char start = 'r';
      if (!store.persistent() || write(ready[1], &start, 1) != 1) _exit(3);
      if (read(go[0], &start, 1) != 0) _exit(4);  // both start together, when the parent closes go
      // The different step sizes show whose addition went missing: one lost by the first child
      // gives a total 1 short, one lost by the second 1000 short.
      for (int i = 0; i < kAdditions; ++i) store.AddInt("TotalEarnings", c == 0 ? 1 : 1000);
      // Leaves without returning into the test runner, which the child holds a copy of.
      _exit(0);
    }
  }
  close(ready[1]);
  char opened[2];
  EXPECT_EQ(read(ready[0], opened, 1) + read(ready[0], opened + 1, 1), 2) << "both stores opened";
  close(ready[0]);
  close(go[0]);
  close(go[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // 100 + 150 + 150000 = 150250.
  EXPECT_EQ(PrefsStore(path).GetInt("TotalEarnings"), 100 + kAdditions * 1 + kAdditions * 1000);
}

TEST(PrefsTransaction, AddIntStopsAtTheBoundsAndReplacesAString) {
  PrefsStore store;
  struct Case {
    PrefsStore::Value start;
    std::int32_t delta;
    std::int32_t expected;
  };
  // The second sum would be 2148000000, past INT32_MAX (2147483647), so it stops there; the third
  // mirrors it at the lower bound. A string counts as 0, so adding 7 gives 7.
  const Case cases[] = {
      {std::int32_t{4000}, 1250, 5250},
      {std::int32_t{2'147'000'000}, 1'000'000, INT32_MAX},
      {std::int32_t{-2'147'000'000}, -1'000'000, INT32_MIN},
      {"not a number"s, 7, 7},
  };
  for (const Case& c : cases) {
    if (const auto* i = std::get_if<std::int32_t>(&c.start)) store.SetInt("k", *i);
    else store.SetString("k", std::get<std::string>(c.start));
    EXPECT_EQ(store.AddInt("k", c.delta), c.expected);
    // The value returned and the value stored must agree, also when the sum was cut off at a
    // bound.
    EXPECT_EQ(store.GetInt("k"), c.expected);
  }
  // A missing key starts from 0.
  EXPECT_EQ(store.AddInt("absent", -3), -3);
}

}  // namespace
