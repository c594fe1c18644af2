// The level catalogue, the next-level rule and the level settings component in content.

#include "game/GlobalData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "game/GameState.h"
#include "game/LevelData.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogCapture;
using host::LogLevel;

// Checks the level order held by GlobalData and the loading of LevelData from JSON templates. The
// catalogue tests work on state reached through static accessors that return references, so a test
// assigns currentLevel, calls SetNextLevel and reads the result from nextMap. The content tests
// write a small level file into a temporary folder, point the resource root at it and load the
// template back through Resources.
class GlobalDataTest : public jibtest::GameTest {};

TEST_F(GlobalDataTest, CatalogueHoldsThreeGroupsOfTenInPlayOrder) {
  const std::vector<std::string> apprentice = {"Level1", "Level2", "Level4",  "Level5",  "Level3",
                                               "Level6", "Level8a", "Level8b", "Level8", "Level7"};
  const std::vector<std::string> journeyPerson = {"Level9",  "Level10", "Level11", "Level18", "Level13",
                                                  "Level14", "Level15", "Level16", "Level17", "Level12"};
  const std::vector<std::string> master = {"Level19", "Level20", "Level21", "Level22", "Level23",
                                           "Level24", "Level26", "Level25", "Level27", "Level28"};
  EXPECT_EQ(GlobalData::apprenticeLevels(), apprentice);
  EXPECT_EQ(GlobalData::journeyPersonLevels(), journeyPerson);
  EXPECT_EQ(GlobalData::masterLevels(), master);

  // The full list is the three groups joined end to end, which is what lets the next-level rule
  // cross from one group into the next, as from Level7 to Level9.
  std::vector<std::string> all = apprentice;
  all.insert(all.end(), journeyPerson.begin(), journeyPerson.end());
  all.insert(all.end(), master.begin(), master.end());
  EXPECT_EQ(GlobalData::allLevels(), all);
}

TEST_F(GlobalDataTest, BeforeAnythingIsPickedTheFirstLevelIsCurrent) {
  // Nothing is assigned first: both values must already be in place on the first read.
  EXPECT_EQ(GlobalData::currentLevel(), "Level1");
  EXPECT_EQ(GlobalData::nextMap(), "Level2");
}

struct NextLevelCase {
  const char* current;
  const char* next;
};
constexpr NextLevelCase kNextLevel[] = {
    // currentLevel  nextMap after SetNextLevel
    {"Level1", "Level2"},
    {"Level2", "Level4"},    // play order, not the number in the name
    {"Level8", "Level7"},    // ...likewise: not "Level9"
    {"Level8a", "Level8b"},
    {"Level7", "Level9"},    // last apprentice level to the first journeyperson level
    {"Level12", "Level19"},  // last journeyperson level to the first master level
    {"Level26", "Level25"},
    {"Level28", "None"},     // the last level has no next
};

TEST_F(GlobalDataTest, SetNextLevelFollowsPlayOrder) {
  for (const NextLevelCase& c : kNextLevel) {
    SCOPED_TRACE(c.current);
    // The marker proves that SetNextLevel writes nextMap on each pass. For Level28 it must be
    // replaced by "None", not merely left alone.
    GlobalData::nextMap() = "stale";
    GlobalData::currentLevel() = c.current;
    GlobalData::SetNextLevel();
    EXPECT_EQ(GlobalData::nextMap(), c.next);
    EXPECT_EQ(GlobalData::currentLevel(), c.current);
  }
}

TEST_F(GlobalDataTest, SetNextLevelForANameOutsideTheCatalogueKeepsNextMap) {
  // Near misses show that names match exactly: a different case, a trailing space or a folder
  // prefix is enough to miss. "None" is here because it is what nextMap holds after the last
  // level.
  for (const char* unknown : {"Level29", "level1", "Level1 ", "", "None", "Levels/Level1"}) {
    SCOPED_TRACE(testing::Message() << "\"" << unknown << "\"");
    // Each pass starts again from a known successor, Level5 to Level3, so an unknown name that
    // changed nextMap can't affect the check for the following one.
    GlobalData::currentLevel() = "Level5";
    GlobalData::SetNextLevel();
    ASSERT_EQ(GlobalData::nextMap(), "Level3");
    GlobalData::currentLevel() = unknown;
    GlobalData::SetNextLevel();
    EXPECT_EQ(GlobalData::nextMap(), "Level3");
  }
}

TEST_F(GlobalDataTest, CatalogueIsBuiltOnceOnFirstUseAndAgainAfterAReset) {
  // The capture must exist before the first GlobalData call, because that call logs the line
  // counted below.
  LogCapture log;
  (void)GlobalData::allLevels();
  GlobalData::currentLevel() = "Level7";
  GlobalData::SetNextLevel();
  (void)GlobalData::masterLevels();
  int inits = 0;
  // The comparison adds 1 for each line whose text is exactly the init message, and 0 otherwise.
  for (const host::LogLine& line : log.Lines()) inits += line.text == "GlobalData Init";
  EXPECT_EQ(inits, 1);
  EXPECT_TRUE(log.Has(LogLevel::Info, "GlobalData Init"));

  ResetGameState();
  // With the earlier init line gone, the check at the end can only be met by a rebuild after the
  // reset.
  log.Clear();
  EXPECT_EQ(GlobalData::currentLevel(), "Level1");
  EXPECT_EQ(GlobalData::nextMap(), "Level2");
  EXPECT_TRUE(log.Has(LogLevel::Info, "GlobalData Init"));
}

// Level templates bind LevelData's fields by name from content, like every component.
class LevelDataContentTest : public jibtest::GameTest {
 protected:
  // The old root is saved before the body replaces it, since the destructor has to put it back.
  LevelDataContentTest() : savedRoot_(host::Resources::Root()) {
    RegisterGameTypes();
    std::filesystem::create_directories(temp_.folder() / "Levels");
    host::Resources::SetRoot(temp_.folder());
  }
  ~LevelDataContentTest() override {
    // This body runs before temp_ is destroyed, so the root no longer points into the temporary
    // folder when that member goes away.
    host::Resources::SetRoot(savedRoot_);
    host::Resources::Clear();
  }
  // The name serves as both file stem and template name: "Level1" gives Levels/Level1.json, loaded
  // as "Levels/Level1" without the extension. levelDataFields is pasted in unescaped, so it must
  // be a complete JSON object.
  void WriteLevel(const char* name, const std::string& levelDataFields) {
    jibtest::PrefsFixture::WriteBytes(temp_.folder() / "Levels" / (std::string(name) + ".json"),
                                      R"({"name": ")" + std::string(name) +
                                          R"(", "components": [{"type": "LevelData", "fields": )" +
                                          levelDataFields + "}]}");
  }

  jibtest::PrefsFixture temp_;
  std::filesystem::path savedRoot_;
};

TEST_F(LevelDataContentTest, ALevelTemplateCarriesItsSettingsOnTheRoot) {
  WriteLevel("Level28", R"({"timed": true, "maxTime": 240.5, "bonusTimeCutoff": 90, "jobHours": 7.25,
      "rankUpOnCompletion": true, "levelName": "Master Level 10", "realName": "Level28",
      "ignoreLevelBounds": true, "lastlevel": true})");
  std::vector<host::ContentError> errors;
  host::Object* root = host::Resources::LoadTemplate("Levels/Level28", errors);
  // front() on an empty vector is undefined, hence the test for emptiness before the message is
  // built.
  ASSERT_NE(root, nullptr) << (errors.empty() ? "" : errors.front().ToString());
  const LevelData* data = root->GetComponent<LevelData>();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->timed);
  // Exact comparison works here because 240.5, 90 and 7.25 all have exact float representations.
  EXPECT_EQ(data->maxTime, 240.5f);
  EXPECT_EQ(data->bonusTimeCutoff, 90.0f);
  EXPECT_EQ(data->jobHours, 7.25f);
  EXPECT_TRUE(data->rankUpOnCompletion);
  EXPECT_EQ(data->levelName, "Master Level 10");
  EXPECT_EQ(data->realName, "Level28");
  EXPECT_TRUE(data->ignoreLevelBounds);
  EXPECT_TRUE(data->lastlevel);
}

TEST_F(LevelDataContentTest, FieldsLeftOutOfContentKeepTheirDefaults) {
  WriteLevel("Level1", R"({"levelName": "Apprentice Level 1", "realName": "Level1"})");
  host::Object* root = host::Resources::LoadTemplate("Levels/Level1");
  ASSERT_NE(root, nullptr);
  const LevelData* data = root->GetComponent<LevelData>();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->timed);
  EXPECT_EQ(data->maxTime, 0.0f);
  EXPECT_EQ(data->jobHours, 0.0f);
  EXPECT_FALSE(data->rankUpOnCompletion);
  EXPECT_FALSE(data->lastlevel);
}

TEST_F(LevelDataContentTest, AFieldNameMustMatchExactly) {
  WriteLevel("Level7", R"({"lastLevel": true})");  // the field is "lastlevel"
  std::vector<host::ContentError> errors;
  // One unmatched field name fails the whole template instead of being skipped, and the error has
  // to quote the name as written in the content.
  EXPECT_EQ(host::Resources::LoadTemplate("Levels/Level7", errors), nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().ToString().find("lastLevel"), std::string::npos) << errors.front().ToString();
}

}  // namespace
