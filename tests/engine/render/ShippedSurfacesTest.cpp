// Over the shipped levels and the crane: what lies flat on the ground (slabs, roads, markings,
// gravel) stands clear of the ground's top, and no two surfaces share a height where they
// overlap, so none of them flickers through another (depth fighting) from the site camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/ui/MeshRenderer.h"
#include "game/GlobalData.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::Vec3;

// The ground's top is y = 0. Depth resolution at the far side of a level from the site camera is
// a few millimetres, so surfaces keep at least this apart.
constexpr float kClearance = 0.01f;

struct Surface {
  std::string name;
  Vec3 lo, hi;  // world box
};

void Collect(host::Object& object, std::vector<Surface>& out) {
  for (const auto& c : object.components())
    if (const auto* mesh = dynamic_cast<const host::MeshRenderer*>(c.get())) {
      const host::Mat4 m = mesh->BoxToWorldMatrix();
      const Vec3 centre(m[3]);
      const Vec3 half = 0.5f * (glm::abs(Vec3(m[0])) + glm::abs(Vec3(m[1])) + glm::abs(Vec3(m[2])));
      out.push_back({object.name, centre - half, centre + half});
    }
  for (host::Transform* child : object.transform().children()) Collect(child->gameObject(), out);
}

class ShippedSurfacesTest : public jibtest::RuntimeTest {
 protected:
  ShippedSurfacesTest() { host::Resources::SetRoot(jibtest::ContentDir()); }
  ~ShippedSurfacesTest() override { host::Resources::Clear(); }
};

TEST_F(ShippedSurfacesTest, FlatThingsStandClearOfTheGroundAndOfEachOther) {
  std::vector<std::string> templates = {"Prefabs/Crane"};
  for (const std::string& level : GlobalData::allLevels()) templates.push_back("Levels/" + level);
  ASSERT_GT(templates.size(), 1u);
  for (const std::string& path : templates) {
    std::vector<host::ContentError> errors;
    host::Object* root = host::BuildTemplate(path, rt().assetScene(), errors);
    ASSERT_NE(root, nullptr) << path;
    std::vector<Surface> surfaces;
    Collect(*root, surfaces);
    for (const Surface& s : surfaces) {
      const bool onTheGround = std::abs(s.lo.y) < kClearance && s.hi.y - s.lo.y < 0.5f;
      if (onTheGround) {
        EXPECT_GE(s.hi.y, 2.0f * kClearance) << path << ": " << s.name << " lies in the ground's top";
      }
    }
    for (std::size_t i = 0; i < surfaces.size(); ++i)
      for (std::size_t j = i + 1; j < surfaces.size(); ++j) {
        const Surface& a = surfaces[i];
        const Surface& b = surfaces[j];
        const float overlapX = std::min(a.hi.x, b.hi.x) - std::max(a.lo.x, b.lo.x);
        const float overlapZ = std::min(a.hi.z, b.hi.z) - std::max(a.lo.z, b.lo.z);
        if (overlapX <= 0.01f || overlapZ <= 0.01f) continue;
        EXPECT_GE(std::abs(a.hi.y - b.hi.y), kClearance)
            << path << ": the tops of " << a.name << " and " << b.name << " meet at y " << a.hi.y;
      }
    host::DiscardTrees({root});
  }
}

}  // namespace
