// The installation id: made once per installation over a real store file, kept across restarts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "kit/account/GenerateUUID.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SqliteKillPoints.h"

namespace {

using host::LogLevel;
using Tavrel::Lumbrix::GenerateUUID;

// 36 characters: lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 between hyphens,
// with the version digit of a random UUID (4) and its variant (8, 9, a or b).
bool IsRandomUuidText(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = s[i];
    if (hyphen != (c == '-')) return false;
    if (!hyphen && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return s[14] == '4' && std::string_view("89ab").find(s[19]) != std::string_view::npos;
}

class GenerateUUIDTest : public ::testing::Test {
 protected:
  GenerateUUIDTest() {
    jibtest::ResetProcessState();
    Reopen();
  }
  ~GenerateUUIDTest() override {
    host::InstallPrefs(nullptr);
    jibtest::ResetProcessState();
  }
  // A restart of the application: the same file, a new process state.
  void Reopen() {
    GenerateUUID::Reset();
    host::InstallPrefs(std::make_unique<host::PrefsStore>(folder_.StorePath()));
  }

  jibtest::PrefsFixture folder_;
};

TEST_F(GenerateUUIDTest, TheFirstRunMakesARandomIdAndLaterRunsKeepIt) {
  EXPECT_EQ(GenerateUUID::GetUUID(), "") << "no id before the first run";
  {
    host::LogCapture log;
    GenerateUUID::Init();
    EXPECT_TRUE(IsRandomUuidText(GenerateUUID::uuid)) << GenerateUUID::uuid;
    EXPECT_TRUE(log.Has(LogLevel::Info, GenerateUUID::uuid));
  }
  const std::string first = GenerateUUID::uuid;
  EXPECT_EQ(GenerateUUID::GetUUID(), first);
  EXPECT_EQ(host::Prefs().GetInt("firstInstall"), 1);

  Reopen();
  host::LogCapture log;
  GenerateUUID::Init();
  EXPECT_TRUE(log.Has(LogLevel::Info, "No UUID generated as not firstInstall"));
  EXPECT_EQ(GenerateUUID::uuid, "") << "this run made no id";
  EXPECT_EQ(GenerateUUID::GetUUID(), first);
}

TEST_F(GenerateUUIDTest, EachInstallationGetsItsOwnId) {
  GenerateUUID::Init();
  const std::string first = GenerateUUID::uuid;
  host::Prefs().DeleteAll();  // the preferences cleared: a new installation as far as the id goes
  GenerateUUID::Init();
  EXPECT_NE(GenerateUUID::uuid, first);
  EXPECT_EQ(GenerateUUID::GetUUID(), GenerateUUID::uuid);
}

TEST_F(GenerateUUIDTest, AKillAnywhereLeavesTheMarkAndTheIdTogetherAndTheNextRunMakesAMissingId) {
  using Store = std::map<std::string, host::PrefsStore::Value>;
  struct Case {
    const char* what;
    Store start;
  };
  const Case cases[] = {
      {"a first install", {}},
      {"the mark without an id, left by an older build", {{"firstInstall", 1}, {"MUTED", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto plant = [&] {
      host::Prefs().DeleteAll();
      for (const auto& [key, value] : c.start) host::Prefs().SetInt(key, std::get<std::int32_t>(value));
    };
    const auto madeWithId = [&](const Store& left) {
      Store expected = c.start;
      expected["firstInstall"] = 1;
      const auto id = left.find("uuid");
      if (id == left.end() || !IsRandomUuidText(std::get<std::string>(id->second))) return false;
      expected["uuid"] = id->second;
      return left == expected;
    };
    const jibtest::KillRunResult result = jibtest::KillAtEveryPoint({
        .prepare =
            [&] {
              Reopen();
              plant();
              host::InstallPrefs(nullptr);  // no connection may cross the fork
            },
        .openInChild =
            [&] {
              Reopen();
              return host::Prefs().persistent();
            },
        .work = [] { GenerateUUID::Init(); },
        .inspect =
            [&](int point, bool killed) {
              SCOPED_TRACE("kill point " + std::to_string(point));
              Reopen();
              const Store left = host::Prefs().All();
              if (killed) EXPECT_TRUE(left == c.start || madeWithId(left)) << "the mark or the id went alone";
              else EXPECT_TRUE(madeWithId(left));
              const std::string kept = GenerateUUID::GetUUID();
              // The next start of the game.
              Reopen();
              GenerateUUID::Init();
              EXPECT_TRUE(madeWithId(host::Prefs().All()));
              if (!kept.empty()) {
                EXPECT_EQ(GenerateUUID::GetUUID(), kept) << "a made id is never made again";
              }
            },
    });
    EXPECT_EQ(result.error, "");
    EXPECT_GT(result.kills, 0);
  }
}

}  // namespace
