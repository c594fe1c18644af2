// Bodies through the runtime: falling and resting, forces and torques over a step, frozen axes,
// kinematic moves, teleports, and bodies, colliders and objects coming and going at run time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace host;
using phystest::kG;
using phystest::kStep;

namespace {

class RigidbodyTest : public phystest::PhysicsTest {};

// Hello physics: a box dropped onto a static floor comes to rest standing on it.
TEST_F(RigidbodyTest, HelloFallingBoxComesToRestOnTheFloor) {
  Floor(0.0f);
  Object* crate = Box("Crate", Vec3(0, 3, 0));

  Steps(25);  // 0.5 s: still in the air, moving down
  EXPECT_LT(crate->transform().position().y, 3.0f - 0.5f * kG * 0.4f * 0.4f);
  EXPECT_LT(Body(crate).velocity().y, -3.0f);

  Steps(150);  // 3.5 s in all
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.005f);
  EXPECT_NEAR(crate->transform().position().x, 0.0f, 1e-4f);
  EXPECT_LT(Body(crate).speed(), 0.01f);
  EXPECT_NEAR(glm::angle(crate->transform().rotation()), 0.0f, 0.01f);
}

// Each force mode over one step on a 2 kg body without gravity: Force and Acceleration act
// through the step, Impulse and VelocityChange at once; the next step adds nothing more.
struct ForceCase {
  ForceMode mode;
  const char* name;
  float linearDeltaV;   // from 10 along +X
  float angularDeltaW;  // from 10 about +Y
};

class ForceModeTest : public RigidbodyTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityAsTheModeSays) {
  const ForceCase& c = GetParam();
  Object* puck = Box("Puck", Vec3(0, 5, 0), Vec3(1, 1, 1), 2.0f);
  Rigidbody& body = Body(puck);
  body.useGravity = false;
  body.angularDrag = 0.0f;
  Steps(1);
  body.AddForce(Vec3(10, 0, 0), c.mode);
  body.AddTorque(Vec3(0, 10, 0), c.mode);
  Steps(1);
  EXPECT_NEAR(body.velocity().x, c.linearDeltaV, 1e-4f * std::max(1.0f, c.linearDeltaV));
  EXPECT_NEAR(body.angularVelocity().y, c.angularDeltaW, 1e-4f * std::max(1.0f, c.angularDeltaW));
  Steps(1);
  EXPECT_NEAR(body.velocity().x, c.linearDeltaV, 1e-4f * std::max(1.0f, c.linearDeltaV));
}

constexpr float kInertia = 2.0f * (1.0f + 1.0f) / 12.0f;  // a 2 kg unit cube about any axis
const ForceCase kForceCases[] = {
    // mode                      name               Δv (m/s)           Δω (rad/s)
    {ForceMode::Force, "Force", 10.0f / 2.0f * kStep, 10.0f / kInertia * kStep},
    {ForceMode::Acceleration, "Acceleration", 10.0f * kStep, 10.0f * kStep},
    {ForceMode::Impulse, "Impulse", 10.0f / 2.0f, 10.0f / kInertia},
    {ForceMode::VelocityChange, "VelocityChange", 10.0f, 10.0f},
};
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest, ::testing::ValuesIn(kForceCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The trolley's drive: a force along the body's own right (X) axis moves a body turned 90° about
// Y along world -Z; a force at an off-centre point also turns it.
TEST_F(RigidbodyTest, RelativeForceFollowsTheBodysOwnAxes) {
  Object* trolley = Box("Trolley", Vec3(0, 5, 0));
  trolley->transform().SetRotation(AngleAxisDegrees(90.0f, Vec3(0, 1, 0)));
  Rigidbody& body = Body(trolley);
  body.useGravity = false;
  body.angularDrag = 0.0f;
  for (int i = 0; i < 10; ++i) {
    body.AddRelativeForce(Vec3(5, 0, 0));
    Steps(1);
  }
  const Vec3 v = body.velocity();
  EXPECT_NEAR(v.z, -5.0f * 10 * kStep, 1e-4f);
  EXPECT_NEAR(v.x, 0.0f, 1e-5f);
  EXPECT_LT(trolley->transform().position().z, -0.01f);
  EXPECT_NEAR(glm::length(body.angularVelocity()), 0.0f, 1e-5f);

  body.AddForceAtPosition(Vec3(0, 0, 10), body.worldCenterOfMass() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(body.angularVelocity().y, -5.0f / (1.0f / 6.0f), 1e-3f);  // (r × F) / I
}

// Frozen axes (world) take no motion from gravity, forces or torques; the free ones still do.
TEST_F(RigidbodyTest, FrozenAxesDoNotMove) {
  Object* crate = Box("Crate", Vec3(0, 5, 0));
  Rigidbody& body = Body(crate);
  body.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                     RigidbodyConstraints::FreezeRotationZ;
  for (int i = 0; i < 20; ++i) {
    body.AddForce(Vec3(3, 10, 0));
    body.AddTorque(Vec3(2, 2, 2));
    Steps(1);
  }
  EXPECT_FLOAT_EQ(crate->transform().position().y, 5.0f);
  EXPECT_GT(crate->transform().position().x, 0.1f);
  const Vec3 w = body.angularVelocity();
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_EQ(w.z, 0.0f);
  EXPECT_GT(w.y, 1.0f);

  body.constraints = RigidbodyConstraints::None;  // released: gravity takes it
  Steps(10);
  EXPECT_LT(crate->transform().position().y, 4.9f);
}

// A kinematic pusher driven by MovePosition arrives exactly where it is sent, moves with the
// velocity that takes, and shoves a dynamic crate out of its way without being pushed back.
TEST_F(RigidbodyTest, KinematicMovePositionPushesADynamicBox) {
  Floor(0.0f);
  Object* pusher = Box("Pusher", Vec3(-2, 0.5f, 0), Vec3(1), 100.0f);
  Rigidbody& ram = Body(pusher);
  ram.isKinematic = true;
  Object* crate = Box("Crate", Vec3(0, 0.5f, 0));
  Steps(5);
  for (int i = 1; i <= 100; ++i) {
    ram.MovePosition(Vec3(-2.0f + 0.02f * static_cast<float>(i), 0.5f, 0));  // 1 m/s
    Steps(1);
    ASSERT_FLOAT_EQ(pusher->transform().position().x, -2.0f + 0.02f * static_cast<float>(i));
  }
  EXPECT_NEAR(ram.velocity().x, 1.0f, 1e-3f);
  EXPECT_GT(crate->transform().position().x, 0.9f);  // pushed ahead of the pusher's face
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-6f);
  // Stopping: no target, no motion.
  Steps(5);
  EXPECT_NEAR(ram.velocity().x, 0.0f, 1e-6f);
}

// Code that moves a body's transform teleports it, keeping its velocity; a kinematic body placed
// by its transform does not fling what it lands next to.
TEST_F(RigidbodyTest, MovedTransformTeleportsTheBody) {
  Object* crate = Box("Crate", Vec3(0, 10, 0));
  Body(crate).useGravity = false;
  Body(crate).SetVelocity(Vec3(1, 0, 0));
  Steps(5);
  crate->transform().SetPosition(Vec3(50, 20, 0));
  Steps(1);
  EXPECT_NEAR(crate->transform().position().x, 50.0f + kStep, 1e-4f);
  EXPECT_NEAR(crate->transform().position().y, 20.0f, 1e-5f);
  EXPECT_NEAR(Body(crate).velocity().x, 1.0f, 1e-5f);
  EXPECT_EQ(Body(crate).position(), crate->transform().position());
}

// Toggling kinematic at run time: frozen in place while kinematic, falling once dynamic again.
TEST_F(RigidbodyTest, KinematicCanBeSwitchedAtRunTime) {
  Object* crate = Box("Crate", Vec3(0, 10, 0));
  Body(crate).isKinematic = true;
  Steps(20);
  EXPECT_FLOAT_EQ(crate->transform().position().y, 10.0f);
  Body(crate).isKinematic = false;
  Steps(20);
  EXPECT_NEAR(crate->transform().position().y, 10.0f - kG * kStep * kStep * 210.0f, 1e-3f);  // fell 20 steps
  Body(crate).isKinematic = true;
  const float held = crate->transform().position().y;
  Steps(20);
  EXPECT_FLOAT_EQ(crate->transform().position().y, held);
}

// Colliders on descendants without a body of their own belong to the nearest ancestor body: the
// compound rests on its lowest part, and adding or removing a part at run time reshapes it.
TEST_F(RigidbodyTest, ChildCollidersFormTheAncestorsCompound) {
  Floor(0.0f);
  Object* rig = Make("Rig");
  rig->transform().SetPosition(Vec3(0, 3, 0));
  Rigidbody* body = rig->AddComponent<Rigidbody>();
  Object* arm = Make("Arm", &rig->transform());
  Object* leg = Make("Leg", &arm->transform());  // two levels down
  leg->transform().SetLocalPosition(Vec3(0, -1, 0));
  auto* legBox = leg->AddComponent<BoxCollider>();
  legBox->size = Vec3(2, 0.5f, 2);
  EXPECT_EQ(legBox->attachedRigidbody(), body);
  Steps(100);
  EXPECT_NEAR(rig->transform().position().y, 1.25f, 0.01f);  // the leg's bottom on the floor

  // A wider part further down, added after lifting it: it now stands on that.
  rig->transform().SetPosition(Vec3(0, 4, 0));
  Object* foot = Make("Foot", &rig->transform());
  foot->transform().SetLocalPosition(Vec3(0, -2, 0));
  foot->AddComponent<BoxCollider>()->size = Vec3(3, 0.5f, 3);
  Steps(100);
  EXPECT_NEAR(rig->transform().position().y, 2.25f, 0.01f);

  RT().Destroy(foot);  // and back
  Steps(100);
  EXPECT_NEAR(rig->transform().position().y, 1.25f, 0.01f);
}

// Deactivated objects leave the world (nothing moves them, nothing hits them) and come back
// where they were.
TEST_F(RigidbodyTest, DeactivatedBodiesLeaveTheWorld) {
  Floor(0.0f);
  Object* crate = Box("Crate", Vec3(0, 5, 0));
  Steps(10);
  crate->SetActive(false);
  const Vec3 parked = crate->transform().position();
  Object* other = Box("Other", Vec3(0, 8, 0));
  Steps(100);
  EXPECT_EQ(crate->transform().position(), parked);
  EXPECT_NEAR(other->transform().position().y, 0.5f, 0.01f);  // fell through the parked crate
  crate->SetActive(true);
  Steps(100);
  EXPECT_NEAR(crate->transform().position().y, 1.5f, 0.01f);  // lands on the other one
}

// Bodies come and go at run time: a crate that loses its body hangs where it was as static
// scenery (and catches another), a static box that gets one starts to fall.
TEST_F(RigidbodyTest, BodiesAddedAndRemovedAtRunTime) {
  Floor(0.0f);
  Object* crate = Box("Crate", Vec3(0, 5, 0));
  Object* shelf = Make("Shelf");
  shelf->transform().SetPosition(Vec3(4, 3, 0));
  shelf->AddComponent<BoxCollider>();
  Steps(10);
  RT().Destroy(&Body(crate));
  shelf->AddComponent<Rigidbody>();
  Steps(1);  // the destroy happens at the end of this frame
  const Vec3 midAir = crate->transform().position();
  Object* dropped = Box("Dropped", Vec3(0, midAir.y + 2, 0));
  Steps(150);
  EXPECT_FLOAT_EQ(crate->transform().position().y, midAir.y);
  EXPECT_NEAR(dropped->transform().position().y, midAir.y + 1.0f, 0.01f);  // resting on the crate
  EXPECT_NEAR(shelf->transform().position().y, 0.5f, 0.01f);               // fell to the floor
}

// Static scenery moved by code, and a collider turned into a trigger, count from the next step.
TEST_F(RigidbodyTest, StaticMovesAndTriggerSwitchesTakeEffect) {
  Object* ground = Floor(0.0f);
  Object* crate = Box("Crate", Vec3(0, 0.5f, 0));
  Probe(crate);
  Steps(10);
  ground->transform().SetPosition(Vec3(0, -2.5f, 0));  // the floor's top drops to -2
  Steps(100);
  EXPECT_NEAR(crate->transform().position().y, -1.5f, 0.01f);

  phystest::Journal().clear();
  ground->GetComponent<BoxCollider>()->isTrigger = true;
  Steps(10);
  EXPECT_EQ(phystest::Lines("CollisionExit"), (std::vector<std::string>{"Crate:CollisionExit:Floor"}));
  EXPECT_EQ(phystest::Lines("TriggerEnter"), (std::vector<std::string>{"Crate:TriggerEnter:Floor"}));
  EXPECT_LT(crate->transform().position().y, -1.6f);  // falling through
}

// Colliders are placed again when something they are placed from changes between steps: a
// static slab's parent or its shape's centre, and the transform between a body and its collider.
TEST_F(RigidbodyTest, CollidersFollowChangesAboveThemAndOfTheirShape) {
  Object* site = Make("Site");
  Object* ground = Floor(0.0f);
  ground->transform().SetParent(&site->transform());
  Object* cart = Make("Cart");
  cart->transform().SetPosition(Vec3(0, 0.5f, 0));
  cart->AddComponent<Rigidbody>();
  Object* foot = Make("Foot", &cart->transform());
  foot->AddComponent<BoxCollider>();
  Steps(60);
  ASSERT_NEAR(cart->transform().position().y, 0.5f, 0.01f);

  site->transform().SetPosition(Vec3(0, -1, 0));  // the slab's top to -1
  Steps(100);
  EXPECT_NEAR(cart->transform().position().y, -0.5f, 0.01f);
  ground->GetComponent<BoxCollider>()->center = Vec3(0, -1, 0);  // and to -2
  Steps(100);
  EXPECT_NEAR(cart->transform().position().y, -1.5f, 0.01f);
  foot->transform().SetLocalPosition(Vec3(0, 1, 0));  // the foot a metre above the cart's origin
  Steps(100);
  EXPECT_NEAR(cart->transform().position().y, -2.5f, 0.01f);
  EXPECT_NEAR(foot->transform().position().y, -1.5f, 0.01f);
}

// A collider's bounds are the world box around it, turned and scaled with its object.
TEST_F(RigidbodyTest, BoundsFollowTheTransform) {
  Object* beam = Make("Beam");
  beam->transform().SetPosition(Vec3(1, 2, 3));
  beam->transform().SetRotation(AngleAxisDegrees(90.0f, Vec3(0, 0, 1)));
  beam->transform().SetLocalScale(Vec3(2, 1, 1));
  auto* box = beam->AddComponent<BoxCollider>();
  box->size = Vec3(2, 0.5f, 1);
  box->center = Vec3(0.5f, 0, 0);
  const Bounds b = box->bounds();
  EXPECT_NEAR(b.center.x, 1.0f, 1e-5f);
  EXPECT_NEAR(b.center.y, 3.0f, 1e-5f);  // centre 0.5 × scale 2 along local X, which points up
  EXPECT_NEAR(b.extents.x, 0.25f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
  EXPECT_NEAR(b.extents.z, 0.5f, 1e-5f);
}

// Determinism: the same scene run twice gives bit-identical poses over 500 steps.
TEST(RigidbodyDeterminismTest, SameRunTwiceIsBitIdentical) {
  const auto run = [] {
    Runtime runtime;
    runtime.time().fixedDeltaTime = kStep;
    PhysicsWorld& world = runtime.Service<PhysicsWorld>();
    world.SetCollisionMatrix(CollisionMatrix());
    Object* ground = runtime.CreateObject("Floor");
    ground->transform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(40, 1, 40);
    std::vector<Object*> boxes;
    for (int i = 0; i < 12; ++i) {
      Object* o = runtime.CreateObject("Box");
      o->transform().SetPosition(Vec3(0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)));
      o->transform().SetRotation(AngleAxisDegrees(7.0f * static_cast<float>(i), Vec3(0, 1, 1)));
      o->AddComponent<BoxCollider>();
      o->AddComponent<Rigidbody>()->mass = 1.0f + 0.25f * static_cast<float>(i);
      boxes.push_back(o);
    }
    auto* swing = boxes[11]->AddComponent<HingeJoint>();
    swing->anchor = Vec3(0, 2, 0);
    swing->axis = Vec3(0, 0, 1);
    std::uint64_t hash = 1469598103934665603ull;
    for (int step = 0; step < 500; ++step) {
      runtime.Tick(kStep);
      for (Object* o : boxes) {
        const Vec3 p = o->transform().position();
        const Quat q = o->transform().rotation();
        const float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        for (float f : values) {
          std::uint32_t bits;
          std::memcpy(&bits, &f, sizeof bits);
          hash = (hash ^ bits) * 1099511628211ull;
        }
      }
    }
    return hash;
  };
  const std::uint64_t first = run();
  EXPECT_EQ(run(), first);
}

}  // namespace
