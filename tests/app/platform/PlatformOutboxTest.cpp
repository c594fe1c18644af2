// The outbox file itself: an outbox of the first layout gains delivery keys and keeps its batches;
// the bound makes room in its stated order; refused batches expire; a file that cannot be written
// is left alone and the batches are kept in memory, said once.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/PlatformOutbox.h"
#include "engine/core/Log.h"
#include "tests/support/PrefsFixture.h"

namespace {

using Tavrel::Net::EventBatchKind;
using Entry = PlatformOutbox::Entry;

// Runs sql over a connection of its own, creating the file when it is missing. The error text is
// copied, and the message and connection released, before the last check, because a failed ASSERT
// returns at once. It returns only from this helper: the calling test goes on.
void Sql(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // On success message stays null, which a std::string must not be built from.
  const std::string why = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << why;
}

std::vector<std::string> Texts(const std::vector<Entry>& entries) {
  std::vector<std::string> out;
  for (const Entry& e : entries) out.push_back(e.text);
  return out;
}

// A clock the test moves by hand, in wall-clock milliseconds.
struct HandClock {
  std::int64_t now = 1'800'000'000'000;
  // The returned function reads now through this, so moving now is seen by every outbox holding
  // such a clock, and the HandClock must outlive them.
  PlatformOutbox::Clock clock() {
    return [this] { return now; };
  }
};

constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

TEST(PlatformOutboxTest, AnOutboxOfTheFirstLayoutGainsStableDeliveryKeysAndKeepsItsBatches) {
  jibtest::PrefsFixture folder;
  const std::filesystem::path file = folder.StorePath("outbox.sqlite3");
  // The first layout has no column for a key or for the date of setting aside. The rows cover a
  // batch already tried twice, an untried one and one set aside.
  Sql(file,
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "composer TEXT NOT NULL CHECK(composer IN ('Badge', 'Data', 'GameData')), batch TEXT NOT NULL, "
      "attempts INTEGER NOT NULL DEFAULT 0, set_aside TEXT) STRICT;"
      "INSERT INTO outbox(composer, batch, attempts) VALUES('Badge', 'b1', 2), ('Data', 'd1', 0);"
      "INSERT INTO outbox(composer, batch, set_aside) VALUES('GameData', 'g1', 'HTTP 422');");
  HandClock time;
  std::vector<Entry> first;
  {
    PlatformOutbox outbox(file, {}, time.clock());
    ASSERT_TRUE(outbox.persistent());
    EXPECT_TRUE(outbox.setAsidePath().empty()) << "an older outbox is ours, not foreign";
    first = outbox.Pending();
    ASSERT_EQ(Texts(first), (std::vector<std::string>{"b1", "d1"}));
    EXPECT_EQ(first[0].attempts, 2);
    EXPECT_EQ(Texts(outbox.SetAsideEntries()), std::vector<std::string>{"g1"});
    // A new batch must also fit the converted table; it becomes the third pending one below.
    ASSERT_TRUE(outbox.Add(EventBatchKind::Data, "d2"));
  }
  // The form of a random (version 4) UUID: the third group starts with 4, the fourth with 8, 9, a
  // or b.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  PlatformOutbox reopened(file, {}, time.clock());
  const std::vector<Entry> again = reopened.Pending();
  ASSERT_EQ(again.size(), 3u);
  std::set<std::string> keys;
  for (const Entry& e : again) {
    EXPECT_TRUE(std::regex_match(e.key, uuid)) << e.key;
    keys.insert(e.key);
  }
  EXPECT_EQ(keys.size(), 3u) << "each batch its own key";
  EXPECT_EQ(again[0].key, first[0].key) << "the key given at the first open stays";
  EXPECT_EQ(again[1].key, first[1].key);

  // The batch set aside before it carried a date expires a week after that first open.
  time.now += 7 * kDayMs;
  // The hand clock stood still through both earlier opens, so exactly seven days have passed since
  // the first. Nothing is added here: opening alone has to drop g1.
  EXPECT_TRUE(PlatformOutbox(file, {}, time.clock()).SetAsideEntries().empty());
}

TEST(PlatformOutboxTest, WhenFullTheSetAsideThenDataThenBadgeBatchesGiveWayOldestFirst) {
  jibtest::PrefsFixture folder;
  host::LogCapture log;
  PlatformOutbox outbox(folder.StorePath("outbox.sqlite3"), {.maxBatches = 4});
  struct Step {
    EventBatchKind kind;
    const char* text;
    std::vector<std::string> kept;  // after the add, oldest first, set-aside ones included
  };
  const auto B = EventBatchKind::Badge, D = EventBatchKind::Data, G = EventBatchKind::GameData;
  ASSERT_TRUE(outbox.Add(B, "b1"));
  ASSERT_TRUE(outbox.Add(D, "d1"));
  ASSERT_TRUE(outbox.Add(G, "g1"));
  ASSERT_TRUE(outbox.Add(D, "d2"));
  // Pending lists b1, d1, g1, d2, so index 1 is d1. Setting it aside frees no place: the outbox
  // still holds four batches, and every step below has to push one out.
  ASSERT_TRUE(outbox.SetAside(outbox.Pending()[1].id, "HTTP 400"));  // d1
  // Each step starts from what the one before it left, so their order matters. Game data counts as
  // data and only age decides between them: g1 goes before d2 at the second step. The badge
  // batches b2, b3 and b4 then push out d2, d3 and d4.
  const Step steps[] = {
      {D, "d3", {"b1", "g1", "d2", "d3"}},  // the set-aside d1 first
      {D, "d4", {"b1", "d2", "d3", "d4"}},  // then the oldest data batch
      {B, "b2", {"b1", "d3", "d4", "b2"}},
      {B, "b3", {"b1", "d4", "b2", "b3"}},
      {B, "b4", {"b1", "b2", "b3", "b4"}},
      {B, "b5", {"b2", "b3", "b4", "b5"}},  // only badge batches left: the oldest of them
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    ASSERT_TRUE(outbox.Add(step.kind, step.text));
    std::vector<std::string> kept = Texts(outbox.Pending());
    for (const std::string& t : Texts(outbox.SetAsideEntries())) kept.push_back(t);
    // Sorts by place in step.kept, so the comparison is about which batches remain, not their
    // order. A text that is not expected sorts to the end and still makes the lists differ.
    std::sort(kept.begin(), kept.end(), [&](const std::string& a, const std::string& b) {
      return std::find(step.kept.begin(), step.kept.end(), a) < std::find(step.kept.begin(), step.kept.end(), b);
    });
    EXPECT_EQ(kept, step.kept);
  }
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "is full"));
  EXPECT_EQ(log.Count(host::LogLevel::Warning), 1) << "said once, not at every batch";

  // The byte bound the same way; a batch larger than the whole bound is refused and costs nothing.
  jibtest::PrefsFixture other;
  // The count bound is kept out of reach. "aaaa" and "bbbb" make 8 bytes, "cccc" would make 12, so
  // "aaaa" goes and 8 remain.
  PlatformOutbox small(other.StorePath("outbox.sqlite3"), {.maxBatches = 100, .maxBytes = 10});
  for (const char* text : {"aaaa", "bbbb", "cccc"}) ASSERT_TRUE(small.Add(D, text));
  EXPECT_EQ(Texts(small.Pending()), (std::vector<std::string>{"bbbb", "cccc"}));
  // Eleven bytes do not fit into ten even with every other batch gone, so making room first would
  // lose two batches for nothing.
  EXPECT_FALSE(small.Add(D, "eleven char"));
  EXPECT_EQ(Texts(small.Pending()), (std::vector<std::string>{"bbbb", "cccc"}));
}

TEST(PlatformOutboxTest, RefusedBatchesExpireAfterAWeekAndPendingOnesNever) {
  jibtest::PrefsFixture folder;
  const std::filesystem::path file = folder.StorePath("outbox.sqlite3");
  HandClock time;
  PlatformOutbox outbox(file, {}, time.clock());
  ASSERT_TRUE(outbox.Add(EventBatchKind::Data, "refused"));
  ASSERT_TRUE(outbox.Add(EventBatchKind::Data, "waiting"));
  // The week runs from this call, at the clock's starting time.
  ASSERT_TRUE(outbox.SetAside(outbox.Oldest()->id, "HTTP 413"));

  time.now += 7 * kDayMs - 1;
  ASSERT_TRUE(outbox.Add(EventBatchKind::Data, "later"));
  EXPECT_EQ(Texts(outbox.SetAsideEntries()), std::vector<std::string>{"refused"}) << "not yet a week";
  // This completes the seven days to the millisecond: a batch exactly a week old has expired.
  time.now += 1;
  ASSERT_TRUE(outbox.Add(EventBatchKind::Data, "a week on"));
  EXPECT_TRUE(outbox.SetAsideEntries().empty());
  // "waiting" was added at the same clock time as "refused", so age alone does not remove a batch.
  EXPECT_EQ(Texts(outbox.Pending()), (std::vector<std::string>{"waiting", "later", "a week on"}));

  // Also a run that adds nothing drops them, at open.
  ASSERT_TRUE(outbox.SetAside(outbox.Oldest()->id, "HTTP 400"));
  time.now += 8 * kDayMs;
  EXPECT_TRUE(PlatformOutbox(file, {}, time.clock()).SetAsideEntries().empty());
}

TEST(PlatformOutboxTest, AClaimHoldsTheOldestBatchFromAnotherOutboxUntilItRunsOutThenTheSameKeyIsTaken) {
  jibtest::PrefsFixture folder;
  const std::filesystem::path file = folder.StorePath("outbox.sqlite3");
  HandClock time;
  // Two outboxes on one file stand for two running instances. They share one clock, so both judge
  // a claim's end by the same time.
  PlatformOutbox first(file, {}, time.clock());
  PlatformOutbox second(file, {}, time.clock());
  ASSERT_TRUE(first.Add(EventBatchKind::Badge, "oldest"));
  ASSERT_TRUE(first.Add(EventBatchKind::Data, "next"));

  // Claim takes seconds while the clock counts milliseconds: this one ends at now + 30,000, which
  // the steps of 29,999 and 1 below reach exactly.
  const std::optional<Entry> taken = first.Claim(30);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->text, "oldest");
  EXPECT_FALSE(second.Claim(30)) << "held, and the batch behind it waits too";
  time.now += 29'999;
  EXPECT_FALSE(second.Claim(30));
  time.now += 1;
  const std::optional<Entry> retaken = second.Claim(30);
  ASSERT_TRUE(retaken) << "a claim that ran out holds nothing";
  // The key belongs to the batch, not to the claim, so a platform can recognise the second
  // delivery as a repeat.
  EXPECT_EQ(retaken->key, taken->key);
  EXPECT_EQ(retaken->text, "oldest");

  // Given up without a failure, or with one: free for the other at once.
  second.Release(retaken->id);
  ASSERT_TRUE(first.Claim(30));
  // The count is 1 although the batch has been claimed three times: neither a claim that ran out
  // nor a release counts as a failed attempt.
  EXPECT_EQ(first.RecordFailedAttempt(taken->id), 1);
  // The clock has not moved since first claimed the batch, so only the recorded failure can have
  // freed it.
  const std::optional<Entry> afterFailure = second.Claim(30);
  ASSERT_TRUE(afterFailure);
  EXPECT_EQ(afterFailure->attempts, 1);
  EXPECT_EQ(afterFailure->key, taken->key);
}

// Runs body in a child process and returns its exit code (body returns it).
template <class Body>
int InChild(Body body) {
  // The child works on a copy of the test's memory and leaves by _exit, so the destructors of the
  // test's own objects, such as its folder, do not run there.
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives 100 or more, for example 109 for SIGKILL, apart from the small
  // codes the body returns.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + status;
}

TEST(PlatformOutboxTest, AFileThatCannotBeWrittenIsLeftAloneAndBatchesAreKeptInMemory) {
  jibtest::PrefsFixture folder;
  const std::filesystem::path file = folder.StorePath("outbox.sqlite3");
  {
    PlatformOutbox outbox(file);
    ASSERT_TRUE(outbox.Add(EventBatchKind::Badge, "kept in the file"));
  }
  // Opens the file under whatever hinders writing at the time and expects the fallback, with why
  // in the logged error. Pending shows only the two new batches, not the one in the file. Each
  // call has its own log capture, so the count of one error covers that call alone.
  const auto expectInMemory = [&file](const char* why) {
    host::LogCapture log;
    PlatformOutbox outbox(file);
    EXPECT_FALSE(outbox.persistent());
    EXPECT_TRUE(outbox.setAsidePath().empty()) << "the file is not moved aside";
    EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "batches are kept in memory for this run only"));
    EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, why));
    EXPECT_TRUE(outbox.Add(EventBatchKind::Data, "composed now"));
    EXPECT_TRUE(outbox.Add(EventBatchKind::Data, "and now"));
    EXPECT_EQ(Texts(outbox.Pending()), (std::vector<std::string>{"composed now", "and now"}));
    EXPECT_EQ(log.Count(host::LogLevel::Error), 1) << "said once, and no batch is reported lost";
  };

  // Another process holds the write lock.
  int fds[2];
  // The pipe tells the parent when the lock is held; without it the outbox could open the file
  // first and find it writable.
  ASSERT_EQ(pipe(fds), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    close(fds[0]);
    sqlite3* db = nullptr;
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // write.
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, "BEGIN IMMEDIATE", 0, 0, 0) != SQLITE_OK)
      _exit(3);
    const char ready = 'r';
    if (write(fds[1], &ready, 1) != 1) _exit(4);
    for (;;) pause();  // holds the lock until the parent kills it
  }
  // With the parent's write end closed, a holder that exits early makes the read return 0 instead
  // of blocking for ever.
  close(fds[1]);
  char ready = 0;
  if (read(fds[0], &ready, 1) != 1) {
    int status = 0;
    waitpid(holder, &status, 0);
    FAIL() << "the lock holder did not get the lock, status " << status;
  }
  {
    SCOPED_TRACE("write lock held");
    expectInMemory("another process holds its write lock");
  }
  // The system drops a dead process's locks. Waiting for its end makes sure the next case fails on
  // permissions and not on this lock.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(fds[0]);

  // A file this user may only read. Root writes anything, so that case runs as nobody.
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  // Another user must be able to enter the folder and read the file, but not write to either.
  ASSERT_EQ(chmod(folder.folder().c_str(), 0755), 0);
  // Giving up root cannot be undone, so it happens in a child. Failures recorded there stay in the
  // child's memory, and the exit code carries them back.
  const int code = InChild([&] {
    if (geteuid() == 0 && setuid(65534) != 0) return 3;
    expectInMemory("cannot be written");
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(code, 0) << "see the child's failures above";
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  // Writable again, the file holds just its first batch: those composed in memory never reached
  // it.
  EXPECT_EQ(Texts(PlatformOutbox(file).Pending()), std::vector<std::string>{"kept in the file"});
}

}  // namespace
