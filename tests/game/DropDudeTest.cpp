// The hook assembly: its cable joint connected to "Trolley", the bodies it watches, the cable
// collider and line it lays after every frame, the stop watch, the anchor release, and the cable
// bending over "Box002".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/scene/LineRenderer.h"
#include "game/DropDude.h"
#include "game/RopeCollider.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Object;
using host::Vec3;

// Builds a small hook assembly by code and checks what DropDude makes of it. Build only creates
// objects; the first Tick starts them, so a test changes the joint or bodies before that Tick and
// reads DropDude's fields after it. The kinematic trolley holds the upper end of the cable while
// the hook body hangs below on a very stiff spring. Build overwrites the fixture's pointers, so a
// test that builds once per case empties the scene first. Results are read from DropDude's public
// fields, the three points of the line and the box laid along the cable.
class DropDudeTest : public jibtest::GameTest {
 protected:
  DropDudeTest() { host::Resources::SetRoot(jibtest::ContentDir()); }  // the project's layer matrix
  ~DropDudeTest() override { host::Resources::Clear(); }

  // A hook assembly: a root carrying DropDude, the hook body with its cable joint, and the cable's
  // line; a trolley body 5 m above the hook. Nothing has started yet.
  void Build(Vec3 hookAt = Vec3(0, 5, 0), Vec3 trolleyAt = Vec3(0, 10, 0)) {
    trolley = Make("Trolley");
    trolley->transform().SetPosition(trolleyAt);
    trolleyBody = trolley->AddComponent<host::Rigidbody>();
    // A kinematic body ignores gravity and the pull of the cable, so the upper end stays where the
    // test put it.
    trolleyBody->isKinematic = true;
    trolley->AddComponent<host::BoxCollider>()->size = Vec3(1, 0.4f, 1);

    assembly = Make("HookAssembly");
    hook = Make("Hook", &assembly->transform());
    hook->transform().SetPosition(hookAt);
    hookBody = hook->AddComponent<host::Rigidbody>();
    hook->AddComponent<host::BoxCollider>()->size = Vec3(0.5f);
    joint = hook->AddComponent<host::SpringJoint>();
    joint->autoConfigureConnectedAnchor = false;
    // The limit equals the starting distance, 5 m with the default places, so the cable begins
    // just taut and the hook neither drops nor is pulled up.
    joint->maxDistance = glm::distance(hookAt, trolleyAt);
    joint->spring = 1e7f;
    line = Make("Cable", &assembly->transform())->AddComponent<host::LineRenderer>();
    // One point for the hook, one for the bend and one for the trolley.
    line->SetPositionCount(3);
    dude = assembly->AddComponent<DropDude>();
    dude->ropeJoint = joint;
  }

  Object* trolley = nullptr;
  host::Rigidbody* trolleyBody = nullptr;
  Object* assembly = nullptr;
  Object* hook = nullptr;
  host::Rigidbody* hookBody = nullptr;
  host::SpringJoint* joint = nullptr;
  host::LineRenderer* line = nullptr;
  DropDude* dude = nullptr;
};

TEST_F(DropDudeTest, ConnectsAnUnsetCableToTheTrolleyAndKeepsOneSetInTheScene) {
  struct Case {
    const char* what;
    bool presetAnchor;
    const char* expected;
  };
  const Case cases[] = {
      {"left unconnected in the scene", false, "Trolley"},
      {"connected in the scene", true, "Crane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh scene the second case would run beside the first case's trolley and
    // assembly.
    rt().NewEmptyScene();
    Build();
    if (c.presetAnchor) {
      Object* other = Make("Crane");
      other->transform().SetPosition(Vec3(0, 10, 0));
      auto* body = other->AddComponent<host::Rigidbody>();
      body->isKinematic = true;
      // Set before the first Tick, because the connection is settled when the components start.
      // The trolley is in the scene as well, so ending on Crane shows that the preset wins over
      // the search.
      joint->connectedBody = body;
    }
    Tick();
    ASSERT_TRUE(joint->connectedBody);
    EXPECT_EQ(joint->connectedBody->gameObject().name, c.expected);
  }
}

TEST_F(DropDudeTest, WatchesEveryActiveBodyOfItsTreeWhoseNameHasNoJoint) {
  Build();
  // In tree order; names with "Joint" anywhere (case-sensitive) are left out, as are inactive ones.
  const char* names[] = {"RopeJoint", "JointBlock", "MidJointEnd", "joint", "Weight"};
  for (const char* n : names) Make(n, &assembly->transform())->AddComponent<host::Rigidbody>()->useGravity = false;
  // Created last but parented to the hook, so it must be listed right after Hook and before joint:
  // the walk goes down a branch before moving to the next sibling.
  Make("Shackle", &hook->transform())->AddComponent<host::Rigidbody>()->useGravity = false;
  assembly->transform().Find("Weight")->gameObject().SetActive(false);
  Tick();

  std::vector<std::string> listed;
  for (const auto& b : dude->rigidbodies) listed.push_back(b->gameObject().name);
  EXPECT_EQ(listed, (std::vector<std::string>{"Hook", "Shackle", "joint"}));
  EXPECT_EQ(dude->line.get(), line) << "the first line renderer of the tree draws the cable";
}

TEST_F(DropDudeTest, BuildsADisabledCableColliderOnLayer8UnderTheLine) {
  Build();
  Tick();
  Object* rope = rt().Find("RopeCollider");
  ASSERT_NE(rope, nullptr);
  EXPECT_EQ(dude->col.get(), rope->GetComponent<host::BoxCollider>());
  EXPECT_EQ(rope->layer, 8);
  EXPECT_EQ(rope->transform().parent(), &line->transform());
  EXPECT_NE(rope->GetComponent<RopeCollider>(), nullptr);
  EXPECT_NE(rope->GetComponent<host::Rigidbody>(), nullptr);
  EXPECT_FALSE(dude->col->enabled());
  EXPECT_FALSE(dude->col->isTrigger);
}

TEST_F(DropDudeTest, DrawsTheCableStraightFromHookToTrolleyWithAnUprightColliderMidway) {
  Build(Vec3(2, 5, 1), Vec3(2, 10, 1));  // the hook right under the trolley
  Tick();
  // Read after the frame, since the hook is a dynamic body and the line is laid from where physics
  // left it.
  const Vec3 start = hook->transform().position();
  const Vec3 end = trolley->transform().position();
  EXPECT_TRUE(line->enabled());
  EXPECT_EQ(line->GetPosition(0), start);
  EXPECT_EQ(line->GetPosition(1), start) << "with the collider off the middle point sits at the hook";
  EXPECT_EQ(line->GetPosition(2), end);

  const host::Transform& box = dude->col->transform();
  const Vec3 along = box.rotation() * Vec3(1, 0, 0);
  EXPECT_NEAR(along.x, 0.0f, 1e-6f) << "a quarter turn: the long side stands upright";
  EXPECT_NEAR(std::fabs(along.y), 1.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(box.position(), (start + end) * 0.5f), 0.0f, 1e-5f);
  EXPECT_NEAR(dude->col->size.x, glm::distance(start, end), 1e-5f);
  EXPECT_EQ(dude->col->size.y, 0.1f);
  EXPECT_EQ(dude->col->size.z, 0.1f);
}

TEST_F(DropDudeTest, TurnsTheCableBoxByTheSlopeInTheVerticalPlane) {
  struct Case {
    const char* what;
    Vec3 start, end;
    float degrees;  // about world Z
  };
  // The angle comes from rise over run in X and Y, folded into a half turn: from (0,0) to (-2,2)
  // it is 2 / -2, so -45 and not 135. Straight down has to give 90 like straight up. Z plays no
  // part in the angle but does count in the length: the level case is sqrt(9 + 1), about 3.16
  // long.
  const Case cases[] = {
      // what                           start          end            degrees
      {"rising to the right",           {0, 0, 0},     {2, 2, 0},     45.0f},
      {"rising to the left",            {0, 0, 0},     {-2, 2, 0},    -45.0f},
      {"falling to the right",          {0, 2, 0},     {2, 0, 0},     -45.0f},
      {"level",                         {0, 3, 0},     {3, 3, 1},     0.0f},
      {"straight up",                   {1, 0, 5},     {1, 4, 5},     90.0f},
      {"straight down",                 {1, 4, 5},     {1, 0, 5},     90.0f},
      {"only along Z: no slope to take", {1, 1, 0},    {1, 1, 4},     0.0f},
      {"one point",                     {1, 1, 1},     {1, 1, 1},     0.0f},
  };
  Build();
  Tick();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called directly with no Tick in between, so the frame's own update cannot lay the box back
    // along the real cable before it is checked.
    dude->UpdateCollider(c.start, c.end);
    const host::Transform& box = dude->col->transform();
    const host::Quat expected = glm::angleAxis(glm::radians(c.degrees), Vec3(0, 0, 1));
    // A quaternion and its negative are the same turn, hence the absolute value; 1 means equal.
    // Turns of 90 and -90 would give 0, so a wrong sign is caught.
    EXPECT_NEAR(std::fabs(glm::dot(box.rotation(), expected)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(box.position(), (c.start + c.end) * 0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR(dude->col->size.x, glm::distance(c.start, c.end), 1e-5f);
  }
}

TEST_F(DropDudeTest, CheckStoppedNeedsTheStopWatchArmedByMotionFirst) {
  Build();
  // A second watched body makes the mean differ from any single speed; with the hook held still,
  // the mean is half of this body's speed.
  auto* second = Make("Block", &assembly->transform())->AddComponent<host::Rigidbody>();
  second->useGravity = false;
  hookBody->isKinematic = true;  // placed by the test, not by gravity and the cable
  Tick();
  EXPECT_FALSE(dude->CheckStopped()) << "at rest, but never seen moving";
  EXPECT_EQ(dude->currentVelocity, 0.0f);

  dude->guyDropped = true;
  second->SetVelocity(Vec3(0.5f, 0, 0));  // not faster than 0.5
  // A frame of zero time runs the update but no physics step, so the velocity just set is seen
  // unchanged. Exactly 0.5 must not arm the watch.
  Tick(1, 0.0f);
  EXPECT_FALSE(dude->checkingForStoppage);
  EXPECT_FALSE(dude->CheckStopped());

  second->SetVelocity(Vec3(0, 0, 1.0f));
  Tick(1, 0.0f);
  EXPECT_TRUE(dude->checkingForStoppage);
  EXPECT_FALSE(dude->CheckStopped()) << "the mean of 0 and 1 is not below 0.4";
  EXPECT_NEAR(dude->currentVelocity, 0.5f, 1e-6f);
  second->SetVelocity(Vec3(0, 0.5f, 0));
  // CheckStopped works out the mean anew on the call, with no frame in between: (0 + 0.5) / 2 =
  // 0.25, below 0.4.
  EXPECT_TRUE(dude->CheckStopped()) << "mean 0.25";
  EXPECT_NEAR(dude->currentVelocity, 0.25f, 1e-6f);
  second->SetVelocity(Vec3(0, 0, 0));
  Tick(1, 0.0f);
  EXPECT_TRUE(dude->checkingForStoppage) << "once armed, it stays armed";
  EXPECT_TRUE(dude->CheckStopped());
}

TEST_F(DropDudeTest, HidesTheCableOnceTheJointIsGone) {
  Build();
  Tick();
  ASSERT_TRUE(line->enabled());
  rt().Destroy(joint);
  // Two frames, so that at least one line update runs with the joint already gone, even if the
  // removal only takes effect at the end of a frame.
  Tick(2);
  EXPECT_FALSE(line->enabled());
}

TEST_F(DropDudeTest, BreakAnchorPointFreesTheAnchorAndSwitchesTheCableColliderOff) {
  Build();
  auto* anchorCollider = trolley->GetComponent<host::BoxCollider>();
  // Collider, gravity and kinematic state are all set opposite to what the release should leave,
  // so each check below can only pass through BreakAnchorPoint.
  anchorCollider->SetEnabled(false);
  trolleyBody->useGravity = false;
  Tick();
  // The cable collider starts switched off, so it has to be on first for the release to have
  // something to switch off.
  dude->col->SetEnabled(true);
  dude->BreakAnchorPoint();
  EXPECT_FALSE(trolleyBody->isKinematic);
  EXPECT_TRUE(trolleyBody->useGravity);
  EXPECT_TRUE(anchorCollider->enabled());
  EXPECT_FALSE(dude->col->enabled());
  const float heightBefore = trolley->transform().position().y;
  Tick(30);
  EXPECT_LT(trolley->transform().position().y, heightBefore - 0.5f) << "the freed anchor falls";
}

TEST_F(DropDudeTest, TheCableBendsOverBox002AndOnlyOverIt) {
  // Crate is the control: same size, place and fall, only the name differs.
  for (const char* name : {"Crate", "Box002"}) {
    SCOPED_TRACE(name);
    rt().NewEmptyScene();
    // A level cable 4 m long between two held bodies, its collider switched on the way a scene
    // that uses it would, on a body that does not drift.
    Build(Vec3(0, 5, 0), Vec3(4, 5, 0));
    // Held in place, because a free hook would swing down from the level and take the cable with
    // it.
    hookBody->isKinematic = true;
    Tick();
    dude->col->SetEnabled(true);
    auto* ropeBody = dude->col->gameObject().GetComponent<host::Rigidbody>();
    ASSERT_NE(ropeBody, nullptr);
    ropeBody->isKinematic = true;
    Object* load = Make(name);
    // The 0.6 m box has its underside at 5.3 and the 0.1 m thick cable its top at 5.05, so the box
    // falls 0.25 m and lands within the 40 frames.
    load->transform().SetPosition(Vec3(2, 5.6f, 0));
    load->AddComponent<host::Rigidbody>();
    load->AddComponent<host::BoxCollider>()->size = Vec3(0.6f);
    Tick(40);

    const auto* rope = dude->col->gameObject().GetComponent<RopeCollider>();
    ASSERT_NE(rope, nullptr);
    const bool bends = std::string(name) == "Box002";
    EXPECT_EQ(rope->isColliding, bends);
    if (bends) {
      // The contact may be reported anywhere under the box, from 1.7 to 2.3, so the tolerance is
      // wider than its half width.
      EXPECT_NEAR(rope->collisionPoint.x, 2.0f, 0.4f);
      EXPECT_NEAR(rope->collisionPoint.y, 5.05f, 0.1f) << "where the box rests on the cable";
      EXPECT_EQ(line->GetPosition(1), rope->collisionPoint);
    } else {
      EXPECT_EQ(line->GetPosition(1), line->GetPosition(0));
    }

    // Taken off the cable, the contact ends and the line runs straight again.
    load->GetComponent<host::Rigidbody>()->SetPosition(Vec3(2, 9, 0));
    // Kinematic, so that the lifted box does not fall back onto the cable while the contact is
    // checked for its end.
    load->GetComponent<host::Rigidbody>()->isKinematic = true;
    Tick(5);
    EXPECT_FALSE(rope->isColliding);
    EXPECT_EQ(line->GetPosition(1), line->GetPosition(0));
  }
}

}  // namespace
