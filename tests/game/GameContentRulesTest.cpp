// The game's content rules over small content folders written for each case: a level without its
// LevelData or with a zone that names no load, a load without its grab point or detection
// volumes, detection volumes too near a load's centre to keep four fifths of it over its zone,
// and the catalogue against the level templates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "game/GameContentRules.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/Grabbable.h"
#include "game/ZoneContentRules.h"
#include "tests/support/GameFixture.h"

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

// Tests the game's content rules by writing levels, loads and settings files into a temporary
// folder and comparing the errors with those expected. Level and Crate assemble the JSON text,
// Write stores it under root_, and Findings runs the full content check, while some tests call
// CheckLevelCatalogue or CheckGameFiles directly. The level text places the Prefabs/Barrel
// template under the name Load, so that prefab has to exist before a level is checked; the fixture
// writes a good one first. The last test leaves the folders aside and measures the loads in the
// game's own content.
std::string Level(const std::string& name, const std::string& levelData, const std::string& zoneFields) {
  return R"({"name": ")" + name + R"(", "tag": "Level", "components": [)" + levelData + R"(],
    "children": [
      {"template": "Prefabs/Barrel", "name": "Load"},
      {"name": "Zone", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
        {"type": "DropTarget", "fields": {)" + zoneFields + R"(}}]}]})";
}

// Gives each test its own folder holding a valid barrel and a build list with one empty scene.
// With no objects in the scene, findings can come only from the prefabs and levels a test writes.
class GameContentRulesTest : public ::testing::Test {
 protected:
  GameContentRulesTest() {
    RegisterGameTypes();
    root_ = fs::temp_directory_path() / ("jib-rules-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    Write("scenes/build.json", R"({"scenes": ["Empty"]})");
    Write("scenes/Empty.json", R"({"scene": "Empty", "objects": []})");
    // Both a load to be checked in its own right and the template that Level places, so a test
    // that spoils it may see findings under the prefab and under the level.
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
    // The file is part of the line because a fault in a prefab can also show up in a level that
    // places it, with a different file and object path.
    for (const host::ContentError& e : host::CheckAllContent(root_)) out.push_back(e.file + " | " + e.objectPath + " | " + e.field);
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path root_;
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(GameContentRulesTest, AGoodLevelAndLoadPass) {
  // The baseline for the tests below: realName equals the level's name, jobHours is positive, and
  // the zone's neededObject refers to the placed Load.
  Write("Levels/Level1.json", Level("Level1", R"({"type": "LevelData", "fields": {"realName": "Level1", "jobHours": 2}})",
                                    R"("neededObject": {"ref": "Load"})"));
  EXPECT_THAT(Findings(), IsEmpty());
}

TEST_F(GameContentRulesTest, LevelsNeedTheirDataAndZonesTheirLoads) {
  Write("Levels/Level1.json", Level("Level1", "", R"("neededObject": {"ref": "Load"})"));
  Write("Levels/Level2.json", Level("Level2", R"({"type": "LevelData", "fields": {"realName": "Level9", "jobHours": 2}})", ""));
  // Level1 has no LevelData at all, so the finding names its root with no field. Level2 has the
  // component but says Level9, which gives a realName finding, and its zone names no load, which
  // gives a second one.
  EXPECT_THAT(Findings(), ElementsAre("Levels/Level1.json | Level1 | ", "Levels/Level2.json | Level2 | realName",
                                      "Levels/Level2.json | Level2/Zone | neededObject"));
}

TEST_F(GameContentRulesTest, APromptNeedsAKeyOfTheTextTable) {
  Write("TLXLocalizationFile.json", R"({"items": [{"Key": "PromptGrab", "English": "Grab", "Spanish": "Engancha"}]})");
  const std::string data = R"({"type": "LevelData", "fields": {"realName": "NAME", "jobHours": 2}})";
  auto level = [&](const std::string& name, const std::string& prompts) {
    std::string fields = data;
    // Swaps the four letters of the NAME placeholder for the level's name, so realName matches and
    // adds no finding. The search is case-sensitive and so passes over the "Name" inside
    // "realName".
    fields.replace(fields.find("NAME"), 4, name);
    return Level(name, fields + R"(, {"type": "LevelPrompts", "fields": )" + prompts + "}", R"("neededObject": {"ref": "Load"})");
  };
  Write("Levels/Level1.json", level("Level1", R"({"steps": ["Grab"], "keys": ["PromptGrab"]})"));
  Write("Levels/Level2.json", level("Level2", R"({"steps": ["Grab", "Release"], "keys": ["PromptGrab"]})"));
  Write("Levels/Level3.json", level("Level3", R"({"steps": ["Grab"], "keys": ["PromptGrabb"]})"));
  // Level1 passes with one step and one known key. Level2 has two steps for one key, and Level3's
  // PromptGrabb isn't in the text table; both are reported on keys.
  EXPECT_THAT(Findings(), ElementsAre("Levels/Level2.json | Level2 | keys", "Levels/Level3.json | Level3 | keys"));
}

TEST_F(GameContentRulesTest, LoadsNeedAGrabPointTriggerAndDetectionVolumes) {
  Write("Prefabs/Bare.json", R"({"name": "Bare", "components": [{"type": "Rigidbody"}, {"type": "Grabbable"}]})");
  Write("Prefabs/Solid.json", R"({"name": "Solid", "components": [{"type": "Rigidbody"},
      {"type": "Grabbable", "fields": {"colliders": [{"ref": "Side"}]}}],
    "children": [{"name": "grabpoint", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
                 {"name": "Side", "components": [{"type": "BoxCollider"}]}]})");
  // Solid's grabpoint differs from the good barrel's only in lacking the GrabPoint tag, so a
  // trigger with the right name is not enough. Side is listed as a detection volume but isn't a
  // trigger. It sorts ahead of grabpoint because capitals come before small letters.
  EXPECT_THAT(Findings(), ElementsAre("Prefabs/Bare.json | Bare | ", "Prefabs/Bare.json | Bare | colliders",
                                      "Prefabs/Solid.json | Solid/Side | ", "Prefabs/Solid.json | Solid/grabpoint | "));
}

TEST_F(GameContentRulesTest, TheCatalogueAndTheTemplatesMatchOneToOne) {
  for (const std::string& name : GlobalData::allLevels())
    if (name != "Level7") Write("Levels/" + name + ".json", "{}");
  Write("Levels/Level99.json", "{}");
  std::vector<std::string> found;
  // These findings are not sorted, so the test also fixes their order: the missing template first,
  // then the one the catalogue doesn't list.
  for (const host::ContentError& e : CheckLevelCatalogue(root_)) found.push_back(e.file);
  EXPECT_THAT(found, ElementsAre("Levels/Level7.json", "Levels/Level99.json"));
}

// The numbers the pay, the timer and the physics are worked out from, each out of range once.
TEST_F(GameContentRulesTest, LevelNumbersAndBodiesOutOfRangeAreNamed) {
  struct RangeCase {
    const char* what;
    const char* levelFields;  // LevelData fields beside realName
    const char* bodyFields;   // the barrel's Rigidbody fields
    const char* found;        // "file | object path | field"
  };
  // Each row breaks one number and keeps the rest valid. For instance, bonusTimeCutoff 61 is just
  // past a maxTime of 60, and jobHours 3000000000 is above 2147483647, the largest signed 32-bit
  // integer. The mass rows expect different places, one in the barrel's own file and one at the
  // Load inside the level, so both routes are covered.
  const RangeCase cases[] = {
      // what                      LevelData fields                                               Rigidbody fields      found
      {"no hours",                 R"("jobHours": 0)",                                              "",                    "Levels/Level1.json | Level1 | jobHours"},
      {"negative hours",           R"("jobHours": -2)",                                             "",                    "Levels/Level1.json | Level1 | jobHours"},
      {"hours past any pay",       R"("jobHours": 3000000000)",                                     "",                    "Levels/Level1.json | Level1 | jobHours"},
      {"timed without a limit",    R"("jobHours": 2, "timed": true, "maxTime": 0)",                 "",                    "Levels/Level1.json | Level1 | maxTime"},
      {"a limit past a day",       R"("jobHours": 2, "timed": true, "maxTime": 1e7)",               "",                    "Levels/Level1.json | Level1 | maxTime"},
      {"bonus past the limit",     R"("jobHours": 2, "timed": true, "maxTime": 60, "bonusTimeCutoff": 61)", "",            "Levels/Level1.json | Level1 | bonusTimeCutoff"},
      {"negative bonus",           R"("jobHours": 2, "timed": true, "maxTime": 60, "bonusTimeCutoff": -1)", "",            "Levels/Level1.json | Level1 | bonusTimeCutoff"},
      {"no mass",                  R"("jobHours": 2)",                                              R"("mass": 0)",        "Prefabs/Barrel.json | Barrel | mass"},
      {"negative mass",            R"("jobHours": 2)",                                              R"("mass": -200)",     "Levels/Level1.json | Level1/Load | mass"},
      {"negative drag",            R"("jobHours": 2)",                                              R"("drag": -60)",      "Prefabs/Barrel.json | Barrel | drag"},
      {"negative angular drag",    R"("jobHours": 2)",                                              R"("angularDrag": -1)", "Prefabs/Barrel.json | Barrel | angularDrag"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string barrel = kBarrel;
    // 21 is the exact length of the Rigidbody text being replaced, so the comma after it survives
    // and the JSON stays valid. If that text in kBarrel changes, this search and length must
    // change too.
    barrel.replace(barrel.find(R"({"type": "Rigidbody"})"), 21, std::string(R"({"type": "Rigidbody", "fields": {)") + c.bodyFields + "}}");
    Write("Prefabs/Barrel.json", barrel);
    Write("Levels/Level1.json", Level("Level1", std::string(R"({"type": "LevelData", "fields": {"realName": "Level1", )") + c.levelFields + "}}",
                                      R"("neededObject": {"ref": "Load"})"));
    const std::vector<std::string> found = Findings();
    // Looks for the one expected line instead of comparing the whole list, because a bad barrel
    // can be reported both in its prefab and through the level that places it.
    EXPECT_NE(std::find(found.begin(), found.end(), c.found), found.end()) << ::testing::PrintToString(found);
    // The next round writes another barrel to the same path, so a template loaded in this round
    // must not be carried over.
    host::Resources::Clear();
  }
}

// The files read beside the object trees: a sound folder passes, and each corruption is named
// by its file.
TEST_F(GameContentRulesTest, TheFilesBesideTheTreesAreHeldToWhatTheGameReads) {
  // A valid set of files that also agree with each other: the labels in Controls.json use the
  // SignIn key defined in the text table, and the Left action's axis is one the same file
  // declares.
  const std::pair<const char*, const char*> good[] = {
      {"rankStrings.csv", "A,18.5\nB,21\nC,24\nD,27.75\nE,34.5\nF,42\n"},
      {"TLXLocalizationFile.json", R"({"items": [{"Key": "SignIn", "English": "Sign In", "Spanish": "Entrar"}]})"},
      {"ProjectSettings/Physics.json", R"({"comment": "x", "layers": {"8": "Rope"}, "ignoreAll": [9], "ignore": [[8, 10]]})"},
      {"ProjectSettings/Controls.json", R"({"axes": [{"axis": "Yaw", "label": "SignIn"}], "actions": [
          {"name": "Left", "label": "SignIn", "axis": "Yaw", "sense": -1, "keys": ["A", ""]},
          {"name": "Pause", "label": "SignIn", "keys": ["Escape", "P"], "fixed": ["GamepadStart"]}]})"},
      {"Ads/sample-ads.json", R"([{"adid": "a", "Text": "t", "SponsorURL": "http://127.0.0.1/", "URL": " ", "URL2": " "}])"},
  };
  for (const auto& [file, text] : good) Write(file, text);
  // Stops here if the valid set already has errors, since the loop below could not then pin a
  // finding on the file it corrupted.
  ASSERT_THAT(CheckGameFiles(root_), IsEmpty());

  struct FileCase {
    const char* file;
    const char* text;  // nullptr: the file is removed
  };
  // Beside missing and empty files, the rows cover an oversized and a negative wage, a repeated
  // text key, an entry without Spanish, a number too large for a double, and layers given as a
  // list instead of an object. For the controls they cover a key name that isn't known, P bound to
  // two actions, an axis that isn't declared and a label with no text. The last gives adid as a
  // list where the valid file has a string.
  const FileCase cases[] = {
      {"rankStrings.csv", "A,18.5\nB,3e9\nC,24\nD,27.75\nE,34.5\nF,42\n"},
      {"rankStrings.csv", "A,18.5\nB,-21\nC,24\nD,27.75\nE,34.5\nF,42\n"},
      {"rankStrings.csv", ""},
      {"rankStrings.csv", nullptr},
      {"TLXLocalizationFile.json", R"({"items": [{"Key": "A", "English": "a", "Spanish": "a"}, {"Key": "A", "English": "b", "Spanish": "b"}]})"},
      {"TLXLocalizationFile.json", R"({"items": [{"Key": "A", "English": "a"}]})"},
      {"TLXLocalizationFile.json", R"({"items": 1e999})"},
      {"ProjectSettings/Physics.json", R"({"ignoreAll": [9], "ignore": [[8, 10]], "layers": []})"},
      {"ProjectSettings/Physics.json", nullptr},
      {"ProjectSettings/Controls.json", R"({"axes": [], "actions": [{"name": "Pause", "label": "SignIn", "keys": ["Esc", ""]}]})"},
      {"ProjectSettings/Controls.json", R"({"axes": [], "actions": [{"name": "A", "label": "SignIn", "keys": ["P", ""]},
                                                                   {"name": "B", "label": "SignIn", "keys": ["", "P"]}]})"},
      {"ProjectSettings/Controls.json", R"({"axes": [], "actions": [{"name": "Up", "label": "SignIn", "axis": "Pulley", "sense": 1, "keys": ["Q", ""]}]})"},
      {"ProjectSettings/Controls.json", R"({"axes": [], "actions": [{"name": "Pause", "label": "NoSuchText", "keys": ["P", ""]}]})"},
      {"ProjectSettings/Controls.json", nullptr},
      {"Ads/sample-ads.json", R"([{"adid": ["a"]}])"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + (c.text ? c.text : "(removed)"));
    if (c.text) Write(c.file, c.text);
    else fs::remove(root_ / c.file);
    std::vector<std::string> files;
    for (const host::ContentError& e : CheckGameFiles(root_)) files.push_back(e.file);
    // Needed beside the next check, which an empty list would pass. Several errors for the one
    // file are allowed.
    EXPECT_THAT(files, ::testing::Contains(c.file));
    // The corrupted text tables lose SignIn too, which the labels in Controls.json rely on, yet
    // Controls.json must not be reported: one broken file may not set off errors in another.
    EXPECT_THAT(files, ::testing::Each(c.file)) << "only the corrupted file";
    // Puts back the valid text, or recreates the removed file, so that the next row again starts
    // with a single fault.
    for (const auto& [file, text] : good)
      if (std::string(file) == c.file) Write(file, text);
  }
}

// ---------------------------------------------------------------- footprints in zones

// A 2 m by 1 m load (x by z) with the given detection volumes, each "x, z, size".
std::string Crate(const std::vector<std::array<float, 3>>& volumes) {
  // Builds two texts side by side: refs for the Grabbable's colliders list and children for the
  // objects they name. Both use the same Detection name, numbered from 0, so each reference finds
  // its object.
  std::string refs, children;
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    const std::string name = "Detection" + std::to_string(i);
    refs += std::string(i ? ", " : "") + R"({"ref": ")" + name + R"("})";
    const auto& [x, z, size] = volumes[i];
    // Each child starts with a comma because grabpoint always precedes it in the list; refs has
    // nothing before it, so its first entry goes without.
    children += R"(, {"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) + ", -0.4, " +
                std::to_string(z) + R"(]}, "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [)" +
                std::to_string(size) + ", " + std::to_string(size) + ", " + std::to_string(size) + "]}}]}";
  }
  return R"({"name": "Crate", "tag": "Grabbable", "components": [
    {"type": "Rigidbody"}, {"type": "BoxCollider", "fields": {"size": [2, 1, 1]}},
    {"type": "Grabbable", "fields": {"colliders": [)" + refs + R"(]}}],
  "children": [{"name": "grabpoint", "tag": "GrabPoint", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]})" +
         children + "]}";
}

struct RuleCase {
  const char* what;
  std::vector<std::array<float, 3>> volumes;
  bool passes;
};

// The zone rule: a load counts as inside once all its detection volumes touch the zone, so they
// must reach out far enough that four fifths of its footprint is then surely over it.
TEST_F(GameContentRulesTest, DetectionVolumesMustReachOutSoFourFifthsOfTheFootprintIsOverTheZone) {
  // The constructor has already added the general game rules. Dropping them leaves the zone rule
  // alone, so the error counts below are about footprints only.
  host::ClearContentRules();
  AddZoneContentRules();
  // The shares come from each volume's inner face, the last part still touching when the load
  // hangs out. On the centre line that face is at 0.8 - 0.1 = 0.7 m of the 1 m half length, so 0.3
  // m of 2 m may hang over an end and 0.85 stays in. Across, it is 0.1 m past the centre, so 0.6 m
  // of 1 m may hang out and 0.4 stays. 0.85 × 0.4 gives the 34%.
  const RuleCase cases[] = {
      // On the centre line: the load may hang 0.6 of its depth over a side edge (34% surely over).
      {"centre line", {{0.8f, 0.0f, 0.2f}, {-0.8f, 0.0f, 0.2f}}, false},
      // Near the corners: at most a tenth over either way, 0.9 × 0.9 = 81% at a corner.
      {"corners", {{0.9f, 0.5f, 0.2f}, {-0.9f, 0.5f, 0.2f}, {0.9f, -0.5f, 0.2f}, {-0.9f, -0.5f, 0.2f}}, true},
      // A little further in: 0.9 over the ends but 0.85 over the sides, 76.5% at a corner.
      {"corners set in", {{0.9f, 0.45f, 0.2f}, {-0.9f, 0.45f, 0.2f}, {0.9f, -0.45f, 0.2f}, {-0.9f, -0.45f, 0.2f}}, false},
      // One volume at one corner: the load may hang almost wholly over the other way.
      {"one corner", {{0.9f, 0.5f, 0.2f}}, false},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Also removes the fixture's barrel, leaving the crate as the only load that can be counted.
    fs::remove_all(root_ / "Prefabs");
    Write("Prefabs/Crate.json", Crate(c.volumes));
    const std::vector<host::ContentError> errors = host::CheckAllContent(root_);
    // Has to stop the test on a mismatch, because errors[0] is read next and would not exist in an
    // empty list.
    ASSERT_EQ(errors.size(), c.passes ? 0u : 1u);
    if (!c.passes) {
      EXPECT_EQ(errors[0].file, "Prefabs/Crate.json");
      EXPECT_EQ(errors[0].field, "colliders");
      EXPECT_NE(errors[0].message.find("at least 80%"), std::string::npos) << errors[0].message;
    }
  }
}

// Uses the game fixture instead of a temporary folder, since the loads measured here are those the
// game itself ships with.
class ShippedLoads : public jibtest::GameTest {};

TEST_F(ShippedLoads, EveryLoadCountsAsInsideOnlyWithFourFifthsOfItsFootprintOver) {
  host::Resources::SetRoot(jibtest::ContentDir());
  for (const char* name : {"Barrel", "Pallet", "Container"}) {
    const host::Object* load = host::Resources::LoadTemplate(std::string("Prefabs/") + name);
    ASSERT_NE(load, nullptr) << name;
    // Measures the template directly, without placing it in a scene, so the share depends only on
    // the shapes written in the prefab.
    const Grabbable* g = load->GetComponent<Grabbable>();
    ASSERT_NE(g, nullptr) << name;
    EXPECT_GE(FootprintShareInside(*g), kFootprintShareInside) << name;
    // An upper bound as well: volumes set further out raise the share but leave less slack when
    // lowering a load. Below 0.9, more than a tenth of the footprint may still hang over the edge.
    EXPECT_LT(FootprintShareInside(*g), 0.9f) << name << ": still some room to set it down";
  }
  host::Resources::Clear();
}

}  // namespace
