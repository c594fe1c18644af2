// Collision layers: the matrix decides which colliders meet, at once after a change; the
// project's matrix file reads as documented; malformed files are refused whole.
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/CollisionMatrix.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace host;
using phystest::kStep;
using phystest::Lines;

namespace {

class LayerTest : public phystest::PhysicsTest {};

// A crate on layer 8 over a floor on layer 10: with the pair masked off it falls through, any
// other pair of layers holds it.
TEST_F(LayerTest, MaskedPairPassesThroughOthersCollide) {
  world().SetLayerCollision(8, 10, false);
  EXPECT_TRUE(world().GetIgnoreLayerCollision(10, 8));
  Floor(0.0f, 10);
  Object* ghost = Box("Ghost", Vec3(-2, 1, 0), Vec3(1), 1.0f, 8);
  Object* solid = Box("Solid", Vec3(2, 1, 0), Vec3(1), 1.0f, 7);
  Probe(ghost);
  Steps(60);
  EXPECT_LT(ghost->transform().position().y, -3.0f);
  EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.01f);
  EXPECT_TRUE(Lines().empty());
}

// Moving an object to another layer at run time, or changing the matrix, counts from the next
// step: the resting crate drops through, and is caught again once the pair collides again.
TEST_F(LayerTest, LayerAndMatrixChangesTakeEffectAtTheNextStep) {
  Floor(0.0f, 0);
  Object* crate = Box("Crate", Vec3(0, 0.5f, 0));
  Probe(crate);
  world().SetLayerCollision(0, 12, false);
  Steps(20);
  ASSERT_NEAR(crate->transform().position().y, 0.5f, 0.01f);

  crate->layer = 12;
  Steps(1);
  EXPECT_EQ(Lines("CollisionExit"), (std::vector<std::string>{"Crate:CollisionExit:Floor"}));
  Steps(9);
  const float sinking = crate->transform().position().y;
  EXPECT_LT(sinking, 0.3f);

  world().SetLayerCollision(0, 12, true);  // the crate is now inside the floor: contacts again
  Steps(1);
  EXPECT_EQ(Lines("CollisionEnter").back(), "Crate:CollisionEnter:Floor");
}

// A compound: a child collider on another layer is filtered on its own, not by its body's other
// parts.
TEST_F(LayerTest, CompoundChildrenKeepTheirOwnLayers) {
  world().SetLayerCollision(3, 5, false);
  Floor(0.0f, 5);
  Object* rig = Make("Rig");
  rig->transform().SetPosition(Vec3(0, 2, 0));
  rig->AddComponent<Rigidbody>();
  Object* low = Make("Low", &rig->transform());  // hangs 1 m below, passes the floor
  low->layer = 3;
  low->transform().SetLocalPosition(Vec3(0, -1, 0));
  low->AddComponent<BoxCollider>()->size = Vec3(0.5f);
  for (float side : {-1.0f, 1.0f}) {  // two feet that land on the floor
    Object* foot = Make("Foot", &rig->transform());
    foot->transform().SetLocalPosition(Vec3(side, 0, 0));
    foot->AddComponent<BoxCollider>()->size = Vec3(0.5f);
  }
  Steps(100);
  EXPECT_NEAR(rig->transform().position().y, 0.25f, 0.01f);
  EXPECT_NEAR(glm::angle(rig->transform().rotation()), 0.0f, 0.01f);
  EXPECT_NEAR(low->transform().position().y, -0.75f, 0.01f);
}

TEST(CollisionMatrixTest, ParsesIgnoreListsSymmetrically) {
  CollisionMatrix m;
  std::string why;
  ASSERT_TRUE(m.Parse(R"({"comment": "x", "layers": {"8": "Rope"}, "ignoreAll": [9], "ignore": [[8, 10], [3, 3]]})", why))
      << why;
  EXPECT_FALSE(m.Collides(10, 8));
  EXPECT_FALSE(m.Collides(8, 10));
  EXPECT_FALSE(m.Collides(3, 3));
  EXPECT_TRUE(m.Collides(3, 4));
  for (int layer = 0; layer < CollisionMatrix::kLayers; ++layer) {
    EXPECT_FALSE(m.Collides(9, layer));
    EXPECT_FALSE(m.Collides(layer, 9));
  }
  EXPECT_EQ(m.Row(8) & (1u << 10), 0u);
  EXPECT_NE(m.Row(8) & (1u << 0), 0u);
}

TEST(CollisionMatrixTest, RefusesMalformedFilesWhole) {
  struct Bad {
    const char* text;
    const char* why;  // a fragment of the error
  };
  const Bad cases[] = {
      // text                                  error mentions
      {"[1, 2]", "not a JSON object"},
      {"{\"ignore\": [[8, 40]]}", "layers 0-31"},
      {"{\"ignore\": [[8]]}", "[layer, layer]"},
      {"{\"ignoreAll\": 9}", "list of layers"},
      {"{\"ignoreAll\": [\"9\"]}", "not a layer"},
      {"{\"ignores\": []}", "unknown member \"ignores\""},
      {"{\"ignore\": [[1, 2]], ", "not a JSON object"},
  };
  for (const Bad& c : cases) {
    CollisionMatrix m;
    m.Set(1, 2, false);
    const CollisionMatrix before = m;
    std::string why;
    EXPECT_FALSE(m.Parse(c.text, why)) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << " gave: " << why;
    EXPECT_EQ(m, before) << c.text;
  }
}

// The project's file: the cable's set-up layer meets nothing, the finished cable ignores the
// crane's own layers and itself, everything else meets everything.
TEST(CollisionMatrixTest, ProjectFileIsTheDocumentedMatrix) {
  const auto saved = Resources::Root();
  Resources::SetRoot(jibtest::SourceDir() / "content");
  {
    Runtime runtime;
    PhysicsWorld& w = runtime.Service<PhysicsWorld>();
    Resources::SetRoot(saved);
    const CollisionMatrix& m = w.collisionMatrix();
    for (int layer = 0; layer < CollisionMatrix::kLayers; ++layer) EXPECT_FALSE(m.Collides(9, layer)) << layer;
    for (int layer : {8, 10, 11}) EXPECT_FALSE(m.Collides(8, layer)) << layer;
    for (int layer : {0, 1, 12, 31}) EXPECT_TRUE(m.Collides(8, layer)) << layer;
    EXPECT_TRUE(m.Collides(0, 0));
    EXPECT_TRUE(m.Collides(10, 11));
    for (int a = 0; a < CollisionMatrix::kLayers; ++a)
      for (int b = 0; b < CollisionMatrix::kLayers; ++b) ASSERT_EQ(m.Collides(a, b), m.Collides(b, a));
  }
}

}  // namespace
