// The plumb line's ring lands where the hanging thing does: a box held still over a slab, over the
// ground beside it and over the slab's edge is let go, falls in real physics and comes to rest
// with its foot at the ring the line showed. Nothing solid below shows no line.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/LineRenderer.h"
#include "game/PlumbLine.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::Vec3;

class PlumbLineTest : public jibtest::RuntimeTest {
 protected:
  // A fresh scene with the ground and a slab whose top is at 1 m.
  void Site() {
    rt().NewEmptyScene();
    rt().Service<host::PhysicsWorld>().SetCollisionMatrix(host::CollisionMatrix());
    Box("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    Box("Slab", Vec3(3, 0.5f, 2), Vec3(4, 1, 4));
  }
  host::Object* Box(const char* name, const Vec3& at, const Vec3& size) {
    host::Object* o = Make(name);
    o->transform().SetPosition(at);
    o->AddComponent<host::BoxCollider>()->size = size;
    return o;
  }
  // A 1 m box held still at `at` (kinematic), with the plumb line on it.
  void Hang(const Vec3& at) {
    load = Box("Load", at, Vec3(1, 1, 1));
    body = load->AddComponent<host::Rigidbody>();
    body->mass = 50.0f;
    body->isKinematic = true;
    host::Object* lineObject = Make("PlumbLine");
    host::Object* ringObject = Make("LandingRing");
    plumb = lineObject->AddComponent<PlumbLine>();
    plumb->hook = &load->transform();
    plumb->line = lineObject->AddComponent<host::LineRenderer>();
    plumb->ring = ringObject->AddComponent<host::LineRenderer>();
    Tick(3);
  }
  Vec3 RingCentre() const {
    Vec3 sum(0.0f);
    const int n = plumb->ring->positionCount() - 1;  // the last point closes the loop
    for (int i = 0; i < n; ++i) sum += plumb->ring->GetPosition(i);
    return sum / static_cast<float>(n);
  }

  host::Object* load = nullptr;
  host::Rigidbody* body = nullptr;
  PlumbLine* plumb = nullptr;
};

struct DropCase {
  const char* name;
  Vec3 hang;
  float surface;  // height of what it lands on
};
constexpr DropCase kDrops[] = {
    // name                      hang at              lands on (m)
    {"over the slab",            {3.7f, 8.0f, 1.6f},  1.0f},
    {"over the ground",          {-6.0f, 5.0f, -4.0f}, 0.0f},
    {"centre just on the slab",  {1.1f, 6.0f, 2.0f},  1.0f},
};

TEST_F(PlumbLineTest, TheRingIsWhereTheLetGoLoadComesToRest) {
  for (const DropCase& c : kDrops) {
    SCOPED_TRACE(c.name);
    Site();
    Hang(c.hang);
    ASSERT_TRUE(plumb->ring->enabled() && plumb->line->enabled());
    const Vec3 ring = RingCentre() - Vec3(0, plumb->ringLift, 0);
    EXPECT_NEAR(ring.y, c.surface, 0.02f);
    EXPECT_NEAR(plumb->line->GetPosition(0).y, c.hang.y - 0.5f, 1e-3f) << "the line starts at the load's foot";

    body->isKinematic = false;
    Tick(240);
    const Vec3 rest = load->transform().position();
    const Vec3 foot(rest.x, load->GetComponent<host::BoxCollider>()->bounds().min().y, rest.z);
    EXPECT_NEAR(foot.x, ring.x, 0.05f);
    EXPECT_NEAR(foot.z, ring.z, 0.05f);
    EXPECT_NEAR(foot.y, ring.y, 0.05f);
  }
}

TEST_F(PlumbLineTest, NothingSolidBelowShowsNoLine) {
  Site();
  Hang(Vec3(100, 5, 100));  // off the ground's edge
  EXPECT_FALSE(plumb->LandingPoint());
  EXPECT_FALSE(plumb->ring->enabled());
  EXPECT_FALSE(plumb->line->enabled());
}

}  // namespace
