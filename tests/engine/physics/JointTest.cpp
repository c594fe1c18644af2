// Hinges (motor, limits, torque against the motor), breaking by force and torque, and fixed joints
// made at run time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace host;
using phystest::Journal;
using phystest::kG;
using phystest::kStep;
using phystest::Lines;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

class JointTest : public phystest::PhysicsTest {
 protected:
  // A flat wheel on a hinge about the world's up axis, driven by its motor.
  HingeJoint* Wheel(Object* wheel, const Vec3& localAxis, Rigidbody* base, float targetVelocity, float force) {
    auto* hinge = wheel->AddComponent<HingeJoint>();
    hinge->axis = localAxis;
    hinge->connectedBody = base;
    hinge->useMotor = true;
    hinge->motor.targetVelocity = targetVelocity;
    hinge->motor.force = force;
    return hinge;
  }
};

// Positive target velocity turns the wheel counter-clockwise seen from above (+Y, right-handed),
// whether it hangs on the world or on a base body, and whichever local axis maps to world up.
struct MotorCase {
  const char* name;
  Quat wheelRotation;  // of the wheel object
  Vec3 localAxis;      // the hinge axis in the wheel's frame (world +Y in every case)
  bool onBase;         // connected to a kinematic mast instead of the world
  float target;        // deg/s
};

class HingeMotorTest : public JointTest, public ::testing::WithParamInterface<MotorCase> {};

TEST_P(HingeMotorTest, ReachesTargetVelocityWithTheExpectedSign) {
  const MotorCase& c = GetParam();
  Rigidbody* base = nullptr;
  if (c.onBase) {
    Object* mast = Box("Mast", Vec3(0, 1, 0), Vec3(0.3f, 2, 0.3f));
    base = &Body(mast);
    base->isKinematic = true;
  }
  Object* wheel = Box("Wheel", Vec3(0, 2.5f, 0), Vec3(2, 0.2f, 0.5f), 5.0f);
  wheel->transform().SetRotation(c.wheelRotation);
  HingeJoint* hinge = Wheel(wheel, c.localAxis, base, c.target, 100.0f);
  Steps(50);
  EXPECT_NEAR(hinge->velocity(), c.target, 0.5f);
  EXPECT_NEAR(Body(wheel).angularVelocity().y, glm::radians(c.target), 0.01f);
  EXPECT_NEAR(Body(wheel).angularVelocity().x, 0.0f, 1e-3f);
  // The angle follows (it wraps at ±180; one second at 90 deg/s stays inside).
  EXPECT_GT(hinge->angle() * c.target, 0.0f);
  EXPECT_NEAR(wheel->transform().position().y, 2.5f, 1e-3f);  // held on its anchor
}

const MotorCase kMotorCases[] = {
    // name          wheel rotation                       local axis  on base  target
    {"World", kIdentityQuat, Vec3(0, 1, 0), false, 90.0f},
    {"WorldBackwards", kIdentityQuat, Vec3(0, 1, 0), false, -45.0f},
    {"OnMast", kIdentityQuat, Vec3(0, 1, 0), true, 90.0f},
    {"LocalZIsUp", AngleAxisDegrees(-90.0f, Vec3(1, 0, 0)), Vec3(0, 0, 1), false, 60.0f},
};
INSTANTIATE_TEST_SUITE_P(Motors, HingeMotorTest, ::testing::ValuesIn(kMotorCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The crane's slewing: a torque about Y through the body's inertia, a motor holding towards zero
// speed with at most its force. A torque above the motor's force spins the boom up at
// (torque - force) / inertia; once it stops, the motor brakes the boom to rest.
TEST_F(JointTest, TorqueAgainstAHoldingMotor) {
  Object* boom = Box("Boom", Vec3(0, 3, 0), Vec3(4, 0.2f, 0.2f), 10.0f);
  Wheel(boom, Vec3(0, 1, 0), nullptr, 0.0f, 20.0f);
  const float inertia = 10.0f * (16.0f + 0.04f) / 12.0f;  // about Y

  for (int i = 0; i < 25; ++i) {
    Body(boom).AddTorque(Vec3(0, 100, 0));
    Steps(1);
  }
  const float spun = Body(boom).angularVelocity().y;
  EXPECT_NEAR(spun, (100.0f - 20.0f) / inertia * 0.5f, 0.03f * spun);

  // A torque the motor can hold does not move the boom from rest... but it does slow it down.
  for (int i = 0; i < 25; ++i) {
    Body(boom).AddTorque(Vec3(0, 10, 0));
    Steps(1);
  }
  EXPECT_NEAR(Body(boom).angularVelocity().y, spun - (20.0f - 10.0f) / inertia * 0.5f, 0.03f * spun);
  Steps(150);
  EXPECT_NEAR(Body(boom).angularVelocity().y, 0.0f, 1e-3f);
}

// Limits stop the motor's drive at either end.
TEST_F(JointTest, HingeLimitsStopTheMotor) {
  Object* door = Box("Door", Vec3(0, 2, 0), Vec3(1, 2, 0.1f), 2.0f);
  HingeJoint* hinge = Wheel(door, Vec3(0, 1, 0), nullptr, 90.0f, 50.0f);
  hinge->anchor = Vec3(-0.5f, 0, 0);  // the door's edge
  hinge->useLimits = true;
  hinge->limits.min = -10.0f;
  hinge->limits.max = 30.0f;
  Steps(100);
  EXPECT_NEAR(hinge->angle(), 30.0f, 1.0f);
  EXPECT_NEAR(hinge->velocity(), 0.0f, 1.0f);
  hinge->motor.targetVelocity = -90.0f;
  Steps(100);
  EXPECT_NEAR(hinge->angle(), -10.0f, 1.0f);
  hinge->useLimits = false;
  Steps(50);
  EXPECT_LT(hinge->angle(), -40.0f);
}

// A joint breaks in the step its force or torque reaches the threshold: the message goes out, the
// component is gone at the end of the frame and the body falls. Thresholds it never reaches hold.
struct BreakCase {
  const char* name;
  bool fixed;         // a FixedJoint holding a beam by one end (torque), else a hinge holding a weight
  float breakForce;   // N
  float breakTorque;  // N·m
  bool breaks;
};

class JointBreakTest : public JointTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(JointBreakTest, BreaksAtTheThreshold) {
  const BreakCase& c = GetParam();
  Object* held = nullptr;
  Joint* joint = nullptr;
  if (c.fixed) {
    // A 1 kg, 2 m beam held at its left end: 9.81 N up and 9.81 N·m about the anchor.
    held = Box("Beam", Vec3(1, 3, 0), Vec3(2, 0.1f, 0.1f), 1.0f);
    joint = held->AddComponent<FixedJoint>();
    joint->anchor = Vec3(-1, 0, 0);
  } else {
    // A 1 kg weight hanging on a hinge at its top: 9.81 N, no torque.
    held = Box("Weight", Vec3(0, 3, 0), Vec3(0.2f, 1, 0.2f), 1.0f);
    joint = held->AddComponent<HingeJoint>();
    joint->anchor = Vec3(0, 0.5f, 0);
    joint->axis = Vec3(0, 0, 1);
  }
  joint->breakForce = c.breakForce;
  joint->breakTorque = c.breakTorque;
  Probe(held);
  Ref<Joint> ref(joint);

  Steps(1);
  if (!c.breaks) {
    Steps(49);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(Lines("JointBreak").empty());
    EXPECT_NEAR(glm::length(ref->currentForce()), kG, 0.05f);
    EXPECT_NEAR(glm::length(ref->currentTorque()), c.fixed ? kG : 0.0f, 0.05f);
    EXPECT_NEAR(held->transform().position().y, 3.0f, 0.01f);
    return;
  }
  EXPECT_FALSE(ref) << "the joint is destroyed at the end of the frame it broke in";
  ASSERT_EQ(Lines("JointBreak"), (std::vector<std::string>{held->name + ":JointBreak:" + held->name}));
  EXPECT_EQ(Journal()[0].step, 1u);
  // The readouts hold what broke it.
  const bool byForce = glm::length(Journal()[0].jointForce) >= c.breakForce;
  const bool byTorque = glm::length(Journal()[0].jointTorque) >= c.breakTorque;
  EXPECT_TRUE(byForce || byTorque);
  Steps(10);
  EXPECT_LT(held->transform().position().y, 2.8f);
}

const BreakCase kBreaks[] = {
    // name               fixed  breakForce  breakTorque  breaks
    {"ForceZero", false, 0.0f, kInf, true},
    {"ForceBelowLoad", false, 5.0f, kInf, true},
    {"ForceAboveLoad", false, 20.0f, kInf, false},
    {"Force99999", false, 99999.0f, 99999.0f, false},
    {"Default", false, kInf, kInf, false},
    {"TorqueBelowLoad", true, kInf, 5.0f, true},
    {"TorqueAboveLoad", true, kInf, 20.0f, false},
    {"TorqueZero", true, kInf, 0.0f, true},
};
INSTANTIATE_TEST_SUITE_P(Breaks, JointBreakTest, ::testing::ValuesIn(kBreaks),
                         [](const auto& param) { return std::string(param.param.name); });

// A fixed joint made at run time between two bodies holds them where they are, follows the body it
// hangs on and lets go once destroyed.
TEST_F(JointTest, FixedJointMadeAtRunTimeWeldsInPlace) {
  Object* hook = Box("Hook", Vec3(0, 5, 0), Vec3(0.5f));
  Body(hook).isKinematic = true;
  Object* load = Box("Load", Vec3(0.2f, 4, 0), Vec3(1), 3.0f);
  load->transform().SetRotation(AngleAxisDegrees(20.0f, Vec3(0, 1, 0)));
  Body(load).useGravity = false;
  Steps(5);

  auto* weld = load->AddComponent<FixedJoint>();
  weld->connectedBody = &Body(hook);
  Body(load).useGravity = true;
  const Quat rotation = load->transform().rotation();
  Steps(50);
  EXPECT_NEAR(glm::distance(load->transform().position(), Vec3(0.2f, 4, 0)), 0.0f, 0.005f);
  EXPECT_NEAR(glm::angle(glm::inverse(rotation) * load->transform().rotation()), 0.0f, 0.01f);

  for (int i = 1; i <= 50; ++i) {
    Body(hook).MovePosition(Vec3(0.04f * static_cast<float>(i), 5, 0));
    Steps(1);
  }
  Steps(20);
  EXPECT_NEAR(glm::distance(load->transform().position(), Vec3(2.2f, 4, 0)), 0.0f, 0.01f);

  RT().Destroy(weld);  // at the end of the next frame
  Steps(20);
  EXPECT_LT(load->transform().position().y, 3.5f);
}

}  // namespace
