// The scenery's content rules run by the content checker over real content folders: an empty
// waypoint list, an empty waypoint entry and a contact sound without a source are reported with
// their file, object and field; every scenery template of the game's content passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "game/GameState.h"
#include "game/scenery/SceneryContentRules.h"
#include "tests/support/RuntimeFixture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scratch content folder and a registry that starts with the scenery rules.
// Rules and loaded resources are shared by the whole process, so the destructor clears both and
// nothing leaks into later tests.
class SceneryContentRulesTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's folder. Tests
  // within one process share the path, which is why it is emptied before use.
  SceneryContentRulesTest() : root_(fs::temp_directory_path() / ("jib-scenery-rules-" + std::to_string(::getpid()))) {
    RegisterGameTypes();
    // Clears after the types are registered and before the scenery rules go in, so no rule
    // registered earlier can add errors to the exact list expected below.
    host::ClearContentRules();
    AddSceneryContentRules();
    fs::remove_all(root_);
    // The smallest content the checker accepts without complaint: a build list of one scene, and
    // that scene. What is reported then comes from the files a test adds.
    Write("scenes/build.json", R"({"scenes": ["Start"]})");
    Write("scenes/Start.json", R"({"scene": "Start", "objects": [{"name": "Camera"}]})");
  }
  ~SceneryContentRulesTest() override {
    host::ClearContentRules();
    host::Resources::Clear();
    std::error_code ec;
    // The overload with an error code does not throw on failure; an exception leaving a destructor
    // would end the whole test run.
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& file, const std::string& text) {
    // An output stream does not create missing folders, so they are made first.
    fs::create_directories((root_ / file).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // checker reads it.
    std::ofstream(root_ / file) << text;
  }
  // Leaves out the message text, so rewording an error does not break the comparison.
  static std::vector<std::string> Where(const std::vector<host::ContentError>& errors) {
    std::vector<std::string> out;
    for (const auto& e : errors) out.push_back(e.file + " | " + e.objectPath + " | " + e.field);
    return out;
  }
  static std::string Dump(const std::vector<host::ContentError>& errors) {
    std::string out;
    for (const auto& e : errors) out += e.ToString() + "\n";
    return out;
  }

  fs::path root_;
};

TEST_F(SceneryContentRulesTest, ReportsRoutesWithoutWaypointsAndSoundsWithoutASource) {
  Write("Prefabs/NoRoute.json", R"({"name": "Depot", "children": [
      {"name": "Van", "components": [{"type": "SimpleWaypointMover", "fields": {"waypoints": [], "speed": 0.1}}]}]})");
  Write("Prefabs/HoleInRoute.json", R"({"name": "Line", "children": [
      {"name": "A"},
      {"name": "Tram", "components": [{"type": "SimpleWaypointMover", "fields": {"waypoints": [{"ref": "A"}, null]}}]}]})");
  // No fields at all: the list keeps its default, which must be reported just like one written out
  // as empty.
  Write("Prefabs/DefaultRoute.json", R"({"name": "Cart", "components": [{"type": "SimpleWaypointMover"}]})");
  Write("Prefabs/Quiet.json", R"({"name": "Gate", "components": [{"type": "CollisionSound", "fields": {"collisionMask": 1}}]})");
  // The counterexample: a filled route and a sound with a source, so this file must not appear in
  // the result.
  Write("Prefabs/Fine.json", R"({"name": "Route", "children": [
      {"name": "A"}, {"name": "B"},
      {"name": "Bus", "components": [
        {"type": "SimpleWaypointMover", "fields": {"waypoints": [{"ref": "A"}, {"ref": "B"}]}},
        {"type": "AudioSource"}, {"type": "CollisionSound"}]}]})");
  // A level placing the empty route by template: reported for the level too.
  Write("Levels/Yard.json", R"({"name": "Yard", "children": [{"template": "Prefabs/NoRoute", "name": "Depot"}]})");

  const std::vector<host::ContentError> errors = host::CheckAllContent(root_);
  // Compares whole vectors, so order counts and an extra error fails as much as a missing one. The
  // null is the second entry, hence waypoints[1]; for the gate a component is missing rather than
  // a field value, so its last part is empty.
  EXPECT_EQ(Where(errors), (std::vector<std::string>{
                               "Levels/Yard.json | Yard/Depot/Van | waypoints",
                               "Prefabs/DefaultRoute.json | Cart | waypoints",
                               "Prefabs/HoleInRoute.json | Line/Tram | waypoints[1]",
                               "Prefabs/NoRoute.json | Depot/Van | waypoints",
                               "Prefabs/Quiet.json | Gate | ",
                           }))
      << Dump(errors);
}

TEST_F(SceneryContentRulesTest, EverySceneryTemplateOfTheGamePasses) {
  const std::vector<host::ContentError> errors = host::CheckAllContent(jibtest::ContentDir());
  std::vector<host::ContentError> ours;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. Errors from other content folders are not this test's concern.
  for (const auto& e : errors)
    if (e.file.rfind("Prefabs/Scenery/", 0) == 0) ours.push_back(e);
  EXPECT_TRUE(ours.empty()) << Dump(ours);
  // Every one of them was loaded and checked.
  int templates = 0;
  for (const auto& entry : fs::directory_iterator(jibtest::ContentDir() / "Prefabs" / "Scenery"))
    templates += entry.path().extension() == ".json" ? 1 : 0;
  // A lower bound, so new templates need no change here, while an emptied folder cannot pass
  // merely by having no errors.
  EXPECT_GE(templates, 9);
}

}  // namespace
