// A writer process killed at random moments leaves every key with its old or its new value.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "tests/support/PrefsFixture.h"

namespace {

namespace fs = std::filesystem;
using host::PrefsStore;
using jibtest::PrefsFixture;
using Contents = std::map<std::string, PrefsStore::Value>;

constexpr int kKeys = 7;
constexpr int kRounds = 25;

// Write n of a round: key k<n mod kKeys>, an int on even passes over the keys and a string on odd
// ones, so kills also land in the middle of a change of kind. Values never repeat across rounds.
std::pair<std::string, PrefsStore::Value> Write(int round, std::int32_t n) {
  const std::int32_t stamp = round * 1'000'000 + n;
  std::string key = "k" + std::to_string(n % kKeys);
  if ((n / kKeys) % 2 == 0) return {key, stamp};
  return {key, "v" + std::to_string(stamp)};
}

void Apply(Contents& contents, int round, std::int32_t n) {
  auto [key, value] = Write(round, n);
  contents[key] = value;
}

// The child: announces each write on the pipe before it starts it, then writes until killed.
[[noreturn]] void RunWriter(const fs::path& path, int round, int announceFd) {
  PrefsStore store(path);
  if (!store.persistent() || !store.setAsidePath().empty()) _exit(3);
  for (std::int32_t n = 0;; ++n) {
    if (write(announceFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    const auto [key, value] = Write(round, n);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      store.SetInt(key, *i);
    } else {
      store.SetString(key, std::get<std::string>(value));
    }
  }
}

std::string IntegrityCheck(const fs::path& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    } else {
      result = sqlite3_errmsg(db);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return result;
}

std::string Show(const Contents& contents) {
  std::string out;
  for (const auto& [key, value] : contents) {
    out += key + "=" +
           (std::holds_alternative<std::int32_t>(value) ? std::to_string(std::get<std::int32_t>(value))
                                                        : "\"" + std::get<std::string>(value) + "\"") +
           " ";
  }
  return out;
}

TEST(PrefsStoreKill, EveryKeyHoldsItsOldOrItsNewValue) {
  PrefsFixture temp;
  const fs::path path = temp.StorePath();
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 8000);

  Contents committed;  // what the file must hold: every write the child finished
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      RunWriter(path, round, fds[1]);
    }
    close(fds[1]);

    // Wait for the first announcement, so the kill lands among the writes, not in the open.
    std::vector<std::int32_t> announced(1);
    const bool started = read(fds[0], announced.data(), sizeof(std::int32_t)) == sizeof(std::int32_t);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "the writer stopped before its first write, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer exited by itself, status " << WEXITSTATUS(status);

    std::int32_t n;
    ssize_t got;
    while ((got = read(fds[0], &n, sizeof n)) == static_cast<ssize_t>(sizeof n)) announced.push_back(n);
    ASSERT_EQ(got, 0);
    close(fds[0]);

    ASSERT_EQ(IntegrityCheck(path), "ok");
    // Writes before the last announced one finished; the last one may or may not have committed.
    for (std::size_t i = 0; i + 1 < announced.size(); ++i) Apply(committed, round, announced[i]);
    Contents withLast = committed;
    Apply(withLast, round, announced.back());

    PrefsStore store(path);
    ASSERT_TRUE(store.persistent());
    ASSERT_TRUE(store.setAsidePath().empty());
    const Contents observed = store.All();
    ASSERT_TRUE(observed == committed || observed == withLast)
        << announced.size() << " writes announced\n observed: " << Show(observed)
        << "\n before the last write: " << Show(committed) << "\n after it: " << Show(withLast);
    committed = observed;
  }
}

}  // namespace
