// A store file that opens but cannot be written is found out at open, and the store runs in
// memory with what the file holds: one error line, then writes that neither wait nor fail.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
using Contents = std::map<std::string, PrefsStore::Value>;
using namespace std::string_literals;

const Contents kHeld = {{"CurrentRank", 3}, {"Level1-Status", "beaten"s}, {"uuid", "an-install-id"s}};

// Opens the store, plays a little and says what it found, one fact a line, so a child process
// can hand it back.
std::string OpenAndPlay(const fs::path& path) {
  std::string out;
  const auto fact = [&out](const std::string& name, bool value) { out += name + "=" + (value ? "yes" : "no") + "\n"; };
  LogCapture opening;
  PrefsStore store(path);
  fact("persistent", store.persistent());
  fact("unwritable", store.unwritable());
  fact("reason given", !store.fallbackReason().empty());
  fact("holds the file's keys", store.All() == kHeld);
  fact("one error at open", opening.Count(LogLevel::Error) == 1);
  fact("it names the file", opening.HasFragment(LogLevel::Error, path.string()));
  fact("it says in memory", opening.HasFragment(LogLevel::Error, "running in memory"));
  LogCapture playing;
  store.SetString("Level1-Status", "beaten");
  store.SetInt("CurrentRank", 4);
  store.AddInt("TotalEarnings", 1250);
  store.DeleteKey("uuid");
  fact("writes land in memory", store.GetInt("CurrentRank") == 4 && store.GetInt("TotalEarnings") == 1250 &&
                                    !store.HasKey("uuid"));
  fact("writes log nothing", playing.Lines().empty());
  return out;
}

const std::string kExpected =
    "persistent=no\nunwritable=yes\nreason given=yes\nholds the file's keys=yes\none error at open=yes\n"
    "it names the file=yes\nit says in memory=yes\nwrites land in memory=yes\nwrites log nothing=yes\n";

// OpenAndPlay in a child that cannot write what the permissions forbid: root writes anywhere, so
// a root test run drops to the unprivileged "nobody" account in the child.
std::string OpenAndPlayUnprivileged(const fs::path& path) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                           setresuid(65534, 65534, 65534) != 0)) {
      _exit(5);
    }
    const std::string facts = OpenAndPlay(path);
    _exit(write(out[1], facts.data(), facts.size()) == static_cast<ssize_t>(facts.size()) ? 0 : 4);
  }
  close(out[1]);
  std::string facts;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) facts.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) facts += "child ended with status " + std::to_string(status);
  return facts;
}

void Plant(const fs::path& path) {
  PrefsStore store(path);
  for (const auto& [key, value] : kHeld) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) store.SetInt(key, *i);
    else store.SetString(key, std::get<std::string>(value));
  }
}

TEST(PrefsStoreUnwritable, ReadOnlyFileOrFolderIsFoundAtOpenAndPlayGoesOnInMemory) {
  struct Case {
    const char* what;
    mode_t folder;
    mode_t file;
  };
  const Case cases[] = {
      {"the file is read-only", 0777, 0444},
      {"the folder is read-only", 0555, 0666},
      {"both are read-only", 0555, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrefsFixture temp;
    const fs::path path = temp.StorePath();
    Plant(path);
    const std::string bytes = PrefsFixture::ReadBytes(path);
    ASSERT_EQ(chmod(path.c_str(), c.file), 0);
    ASSERT_EQ(chmod(temp.folder().c_str(), c.folder), 0);
    EXPECT_EQ(OpenAndPlayUnprivileged(path), kExpected);
    chmod(temp.folder().c_str(), 0700);
    EXPECT_EQ(PrefsFixture::ReadBytes(path), bytes) << "the file is as it was";
  }
}

TEST(PrefsStoreUnwritable, AnotherProcessKeepingTheWriteLockIsFoundAtOpen) {
  PrefsFixture temp;
  const fs::path path = temp.StorePath();
  Plant(path);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(OpenAndPlay(path), kExpected);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  // Once the other process has let go, the next run writes to the file again.
  PrefsStore later(path);
  EXPECT_TRUE(later.persistent());
  EXPECT_FALSE(later.unwritable());
  EXPECT_TRUE(later.fallbackReason().empty());
  EXPECT_EQ(later.All(), kHeld) << "nothing of the in-memory run reached the file";
}

}  // namespace
