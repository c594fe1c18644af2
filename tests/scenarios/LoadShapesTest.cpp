// What moves on the shipped sites is drawn as what it is: over the crane and every shipped level,
// the hook, each load and each vehicle is drawn with a shape of its own, not a bare box, and what
// is drawn of it keeps to the collider a player bumps into (wheels may reach down to the ground
// under a raised collider).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/MeshRenderer.h"
#include "game/GlobalData.h"
#include "game/scenery/MovingObstacle.h"
#include "game/scenery/SimpleWaypointMover.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Vec3;

class LoadShapesTest : public jibtest::GameTest {
 protected:
  LoadShapesTest() { host::Resources::SetRoot(jibtest::ContentDir()); }
  ~LoadShapesTest() override { host::Resources::Clear(); }
};

const host::BoxCollider* SolidBox(const host::Object& object) {
  for (const auto& c : object.components())
    if (const auto* box = dynamic_cast<const host::BoxCollider*>(c.get()); box && !box->isTrigger) return box;
  return nullptr;
}

// The world box round everything `object` draws, itself and the children that have no solid
// collider of their own (those are bodies in their own right); whether any of it is a shape.
struct Drawn {
  Vec3 lo{1e9f}, hi{-1e9f};
  bool shaped = false;
};

void CollectDrawn(const host::Object& object, Drawn& out) {
  std::vector<host::Mat4> parts;
  for (const auto& c : object.components())
    if (const auto* mesh = dynamic_cast<const host::MeshRenderer*>(c.get())) {
      out.shaped = out.shaped || mesh->shape != host::MeshRenderer::Shape::Box;
      parts.clear();
      mesh->AppendParts(parts);
      for (const host::Mat4& m : parts) {
        const Vec3 centre(m[3]);
        const Vec3 half = 0.5f * (glm::abs(Vec3(m[0])) + glm::abs(Vec3(m[1])) + glm::abs(Vec3(m[2])));
        out.lo = glm::min(out.lo, centre - half);
        out.hi = glm::max(out.hi, centre + half);
      }
    }
  for (host::Transform* child : object.transform().children())
    if (!SolidBox(child->gameObject())) CollectDrawn(child->gameObject(), out);
}

// Whether a player meets it as a thing of its own: the hook, a load, a vehicle.
bool IsMover(const host::Object& object) {
  return object.name == "Hook" || object.tag == "Grabbable" || object.GetComponent<MovingObstacle>() ||
         object.GetComponent<SimpleWaypointMover>();
}

TEST_F(LoadShapesTest, TheHookLoadsAndVehiclesAreDrawnAsThemselvesOverTheirColliders) {
  // How far what is drawn may stand out of the collider (a hook under its block, a lifting lug on
  // top), and how far short of a collider's face it may stop (a hook block narrower than its box).
  constexpr float kOut = 0.15f, kShort = 0.15f;
  std::vector<std::string> templates = {"Prefabs/Crane"};
  for (const std::string& level : GlobalData::allLevels()) templates.push_back("Levels/" + level);
  ASSERT_GT(templates.size(), 1u);
  int movers = 0;
  for (const std::string& path : templates) {
    std::vector<host::ContentError> errors;
    host::Object* root = host::BuildTemplate(path, rt().assetScene(), errors);
    ASSERT_NE(root, nullptr) << path;
    std::vector<const host::Object*> pending = {root};
    while (!pending.empty()) {
      const host::Object* object = pending.back();
      pending.pop_back();
      for (host::Transform* child : object->transform().children()) pending.push_back(&child->gameObject());
      const host::BoxCollider* box = SolidBox(*object);
      if (!box || !IsMover(*object)) continue;
      ++movers;
      Drawn drawn;
      CollectDrawn(*object, drawn);
      ASSERT_LE(drawn.lo.x, drawn.hi.x) << path << ": " << object->name << " draws nothing";
      EXPECT_TRUE(drawn.shaped) << path << ": " << object->name << " is drawn as a bare box";
      // The collider's world box (the shipped movers stand unturned or a quarter turn round y).
      const host::Mat4 m = object->transform().localToWorldMatrix() * glm::translate(host::Mat4(1.0f), box->center) *
                           glm::scale(host::Mat4(1.0f), box->size);
      const Vec3 centre(m[3]);
      const Vec3 half = 0.5f * (glm::abs(Vec3(m[0])) + glm::abs(Vec3(m[1])) + glm::abs(Vec3(m[2])));
      const Vec3 lo = centre - half, hi = centre + half;
      for (int k = 0; k < 3; ++k) {
        const char* axis = k == 0 ? "x" : k == 1 ? "y" : "z";
        // A vehicle's collider may ride above the ground with its wheels under it.
        const float floor = k == 1 && object->GetComponent<SimpleWaypointMover>() ? std::min(lo[k], 0.0f) : lo[k];
        EXPECT_GE(drawn.lo[k], floor - kOut) << path << ": " << object->name << " drawn out of its collider, low " << axis;
        EXPECT_LE(drawn.hi[k], hi[k] + kOut) << path << ": " << object->name << " drawn out of its collider, high " << axis;
        EXPECT_LE(drawn.lo[k], lo[k] + kShort) << path << ": " << object->name << " drawn short of its collider, low " << axis;
        EXPECT_GE(drawn.hi[k], hi[k] - kShort) << path << ": " << object->name << " drawn short of its collider, high " << axis;
      }
    }
    host::DiscardTrees({root});
  }
  EXPECT_GT(movers, static_cast<int>(templates.size())) << "the hook and every level's loads were looked at";
}

}  // namespace
