// The rule that a load counts as inside its zone only with four fifths of its footprint over it,
// over small content folders (a load whose detection volumes sit on its centre line, one whose
// volumes reach out to its corners, one with a single lopsided volume) and over the shipped loads.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "game/GameState.h"
#include "game/Grabbable.h"
#include "game/ZoneContentRules.h"
#include "tests/support/GameFixture.h"

namespace {

namespace fs = std::filesystem;

// A 2 m by 1 m load (x by z) with the given detection volumes, each "x, z, size".
std::string Load(const std::vector<std::array<float, 3>>& volumes) {
  std::string refs, children;
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    const std::string name = "Detection" + std::to_string(i);
    refs += std::string(i ? ", " : "") + R"({"ref": ")" + name + R"("})";
    const auto& [x, z, size] = volumes[i];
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

class ZoneContentRulesTest : public ::testing::Test {
 protected:
  ZoneContentRulesTest() {
    RegisterGameTypes();
    root_ = fs::temp_directory_path() / ("jib-zone-rules-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    Write("scenes/build.json", R"({"scenes": ["Empty"]})");
    Write("scenes/Empty.json", R"({"scene": "Empty", "objects": []})");
    AddZoneContentRules();
  }
  ~ZoneContentRulesTest() override {
    host::ClearContentRules();
    host::Resources::Clear();
    fs::remove_all(root_);
  }
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  fs::path root_;
};

TEST_F(ZoneContentRulesTest, DetectionVolumesMustReachOutSoFourFifthsOfTheFootprintIsOverTheZone) {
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
    fs::remove_all(root_ / "Prefabs");
    Write("Prefabs/Crate.json", Load(c.volumes));
    const std::vector<host::ContentError> errors = host::CheckAllContent(root_);
    ASSERT_EQ(errors.size(), c.passes ? 0u : 1u);
    if (!c.passes) {
      EXPECT_EQ(errors[0].file, "Prefabs/Crate.json");
      EXPECT_EQ(errors[0].field, "colliders");
      EXPECT_NE(errors[0].message.find("at least 80%"), std::string::npos) << errors[0].message;
    }
  }
}

class ShippedLoads : public jibtest::GameTest {};

TEST_F(ShippedLoads, EveryLoadCountsAsInsideOnlyWithFourFifthsOfItsFootprintOver) {
  host::Resources::SetRoot(jibtest::ContentDir());
  for (const char* name : {"Barrel", "Pallet", "Container"}) {
    const host::Object* load = host::Resources::LoadTemplate(std::string("Prefabs/") + name);
    ASSERT_NE(load, nullptr) << name;
    const Grabbable* g = load->GetComponent<Grabbable>();
    ASSERT_NE(g, nullptr) << name;
    EXPECT_GE(FootprintShareInside(*g), kFootprintShareInside) << name;
    EXPECT_LT(FootprintShareInside(*g), 0.9f) << name << ": still some room to set it down";
  }
  host::Resources::Clear();
}

}  // namespace
