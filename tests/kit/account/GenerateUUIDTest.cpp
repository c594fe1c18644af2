// The installation id: made once per installation over a real store file, kept across restarts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "kit/account/GenerateUUID.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/RuntimeFixture.h"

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

}  // namespace
