// The game's content rules over small content folders written for each case: a level without its
// LevelData or with a zone that names no load, a load without its grab point or detection
// volumes, and the catalogue against the level templates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "game/GameContentRules.h"
#include "game/GameState.h"
#include "game/GlobalData.h"

namespace {

namespace fs = std::filesystem;

// A good barrel: grab point trigger, two detection triggers.
constexpr const char* kBarrel = R"({"name": "Barrel", "tag": "Grabbable", "components": [
    {"type": "Rigidbody"}, {"type": "BoxCollider"},
    {"type": "Grabbable", "fields": {"colliders": [{"ref": "Top"}, {"ref": "Bottom"}]}}],
  "children": [
    {"name": "grabpoint", "tag": "GrabPoint", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
    {"name": "Top", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
    {"name": "Bottom", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]})";

std::string Level(const std::string& name, const std::string& levelData, const std::string& zoneFields) {
  return R"({"name": ")" + name + R"(", "tag": "Level", "components": [)" + levelData + R"(],
    "children": [
      {"template": "Prefabs/Barrel", "name": "Load"},
      {"name": "Zone", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
        {"type": "DropTarget", "fields": {)" + zoneFields + R"(}}]}]})";
}

class GameContentRulesTest : public ::testing::Test {
 protected:
  GameContentRulesTest() {
    RegisterGameTypes();
    root_ = fs::temp_directory_path() / ("jib-rules-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    Write("scenes/build.json", R"({"scenes": ["Empty"]})");
    Write("scenes/Empty.json", R"({"scene": "Empty", "objects": []})");
    Write("Prefabs/Barrel.json", kBarrel);
    AddGameContentRules();
  }
  ~GameContentRulesTest() override {
    host::ClearContentRules();
    host::Resources::Clear();
    fs::remove_all(root_);
  }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  // "file | object path | field" of each finding.
  std::vector<std::string> Findings() {
    std::vector<std::string> out;
    for (const host::ContentError& e : host::CheckAllContent(root_)) out.push_back(e.file + " | " + e.objectPath + " | " + e.field);
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path root_;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(GameContentRulesTest, AGoodLevelAndLoadPass) {
  Write("Levels/Level1.json", Level("Level1", R"({"type": "LevelData", "fields": {"realName": "Level1", "jobHours": 2}})",
                                    R"("neededObject": {"ref": "Load"})"));
  EXPECT_THAT(Findings(), IsEmpty());
}

TEST_F(GameContentRulesTest, LevelsNeedTheirDataAndZonesTheirLoads) {
  Write("Levels/Level1.json", Level("Level1", "", R"("neededObject": {"ref": "Load"})"));
  Write("Levels/Level2.json", Level("Level2", R"({"type": "LevelData", "fields": {"realName": "Level9", "jobHours": 2}})", ""));
  EXPECT_THAT(Findings(), ElementsAre("Levels/Level1.json | Level1 | ", "Levels/Level2.json | Level2 | realName",
                                      "Levels/Level2.json | Level2/Zone | neededObject"));
}

TEST_F(GameContentRulesTest, LoadsNeedAGrabPointTriggerAndDetectionVolumes) {
  Write("Prefabs/Bare.json", R"({"name": "Bare", "components": [{"type": "Rigidbody"}, {"type": "Grabbable"}]})");
  Write("Prefabs/Solid.json", R"({"name": "Solid", "components": [{"type": "Rigidbody"},
      {"type": "Grabbable", "fields": {"colliders": [{"ref": "Side"}]}}],
    "children": [{"name": "grabpoint", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
                 {"name": "Side", "components": [{"type": "BoxCollider"}]}]})");
  EXPECT_THAT(Findings(), ElementsAre("Prefabs/Bare.json | Bare | ", "Prefabs/Bare.json | Bare | colliders",
                                      "Prefabs/Solid.json | Solid/Side | ", "Prefabs/Solid.json | Solid/grabpoint | "));
}

TEST_F(GameContentRulesTest, TheCatalogueAndTheTemplatesMatchOneToOne) {
  for (const std::string& name : GlobalData::allLevels())
    if (name != "Level7") Write("Levels/" + name + ".json", "{}");
  Write("Levels/Level99.json", "{}");
  std::vector<std::string> found;
  for (const host::ContentError& e : CheckLevelCatalogue(root_)) found.push_back(e.file);
  EXPECT_THAT(found, ElementsAre("Levels/Level7.json", "Levels/Level99.json"));
}

}  // namespace
