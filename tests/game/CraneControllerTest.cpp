// The crane's controls on the shipped crane template in a real Bullet world: which axis drives what
// at the deadzones and the cutoff, the trolley stopping dead along the jib, the reverse-hoist
// toggle and its stored state, the hook on its cable, and the hook's swing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/HingeJoint.h"
#include "engine/ui/Toggle.h"
#include "game/ProgressKeys.h"
#include "tests/game/CraneFixture.h"
#include "tests/support/PrefsFixture.h"

namespace {

using cranetest::CraneTest;
using cranetest::kStep;
using host::Vec3;

// ---------------------------------------------------------------- which axis drives what

struct AxisCase {
  const char* what;
  float yaw, trolley, hoist;
  bool slews, runsTrolley, reels;
};

// Deadzones as set below: yaw 0.2, trolley 0.15, cutoff 0.6, hoist 0.1.
constexpr AxisCase kAxisCases[] = {
    // what                                         yaw     trolley hoist   slews  trolley reels
    {"everything still",                            0.0f,   0.0f,   0.0f,   false, false,  false},
    {"yaw at its deadzone",                         0.2f,   0.0f,   0.0f,   false, false,  false},
    {"yaw just past its deadzone",                  0.21f,  0.0f,   0.0f,   true,  false,  false},
    {"negative yaw just past its deadzone",         -0.21f, 0.0f,   0.0f,   true,  false,  false},
    {"trolley at its deadzone",                     0.0f,   0.15f,  0.0f,   false, false,  false},
    {"trolley just past its deadzone",              0.0f,   0.16f,  0.0f,   false, true,   false},
    {"trolley below the cutoff loses to yaw",       1.0f,   0.5f,   0.0f,   true,  false,  false},
    {"trolley at the cutoff still loses to yaw",    1.0f,   0.6f,   0.0f,   true,  false,  false},
    {"trolley past the cutoff wins over yaw",       1.0f,   0.61f,  0.0f,   false, true,   false},
    {"trolley in past the cutoff wins over yaw",    -1.0f,  -0.9f,  0.0f,   false, true,   false},
    {"yaw at its deadzone leaves the trolley",      0.2f,   0.5f,   0.0f,   false, true,   false},
    {"hoist at its deadzone",                       0.0f,   0.0f,   0.1f,   false, false,  false},
    {"hoist just past its deadzone",                0.0f,   0.0f,   -0.11f, false, false,  true},
    {"all three at once: boom and hoist",           0.5f,   0.3f,   0.5f,   true,  false,  true},
};

class CraneAxisTest : public CraneTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(CraneAxisTest, DrivesOnlyWhatTheThresholdsAllow) {
  const AxisCase& c = GetParam();
  controller->yawDeadzone = 0.2f;
  controller->trolleyDeadzone = 0.15f;
  controller->trolleyOnlyCutoff = 0.6f;
  controller->pulleyDeadzone = 0.1f;
  // The slewing brake would hide a small torque; this table is about which torque is applied.
  controller->boomRotateHinge->motor.force = 0.0f;
  const float lengthBefore = cable->maxDistance;

  constexpr int kSteps = 3;
  Drive(c.yaw, c.trolley, c.hoist, kSteps);

  const float slew = boom->angularVelocity().y;
  EXPECT_EQ(std::fabs(slew) > 1e-3f, c.slews) << "boom angular speed " << slew;
  if (c.slews) {
    EXPECT_EQ(slew > 0.0f, controller->boomMotorPower * c.yaw > 0.0f) << "the torque follows the input's sign";
  }
  // Undriven, the lock has taken the trolley's motion along the jib away by the end of the frame.
  EXPECT_EQ(std::fabs(TrolleyAlongJib()) > 1e-3f, c.runsTrolley) << "trolley speed along the jib " << TrolleyAlongJib();
  EXPECT_EQ(lock->freezePositionX, !c.runsTrolley);
  if (c.runsTrolley) {
    EXPECT_GT(TrolleyAlongJib() * c.trolley, 0.0f) << "the trolley runs the way the input says";
    EXPECT_GT(controller->currentTrolleySpeed, 0.0f);
  } else {
    EXPECT_EQ(controller->currentTrolleySpeed, 0.0f);
  }
  const float reeled = cable->maxDistance - lengthBefore;
  if (c.reels) {
    EXPECT_NEAR(reeled, -c.hoist * controller->pulleyPower * kSteps, 1e-5f) << "negative hoist pays the cable out";
  } else {
    EXPECT_EQ(reeled, 0.0f);
  }
  EXPECT_FLOAT_EQ(controller->currentPulleySpeed, std::fabs(c.hoist)) << "the hoist reading is the raw input";
}

INSTANTIATE_TEST_SUITE_P(Thresholds, CraneAxisTest, ::testing::ValuesIn(kAxisCases),
                         [](const ::testing::TestParamInfo<AxisCase>& p) { return "Case" + std::to_string(p.index); });

TEST_F(CraneTest, PublishesTheSpeedReadingsTheMotorSoundsFollow) {
  Drive(0.0f, 1.0f, 0.0f, 30);
  EXPECT_NEAR(controller->currentTrolleySpeed, 2.0f * trolley->speed(), 0.05f) << "twice the trolley's speed";
  EXPECT_GT(controller->currentTrolleySpeed, 0.5f);
  Drive(1.0f, 0.0f, -0.05f, 30);
  EXPECT_EQ(controller->currentTrolleySpeed, 0.0f);
  EXPECT_NEAR(controller->currentRotateSpeed, glm::length(boom->angularVelocity()) / 0.2f, 0.05f);
  EXPECT_GT(controller->currentRotateSpeed, 0.5f);
  EXPECT_FLOAT_EQ(controller->currentPulleySpeed, 0.05f) << "inside the hoist deadzone the reading still follows the stick";
}

TEST_F(CraneTest, TheSlewingMotorIsSwitchedOnAtStartAndBrakesTheBoom) {
  EXPECT_TRUE(controller->boomRotateHinge->useMotor);
  Drive(1.0f, 0.0f, 0.0f, 100);
  const float speed = std::fabs(boom->angularVelocity().y);
  ASSERT_GT(speed, 0.1f);
  Drive(0.0f, 0.0f, 0.0f, 150);
  EXPECT_LT(std::fabs(boom->angularVelocity().y), 1e-3f) << "the boom settles within 3 s once the input stops";
}

// ---------------------------------------------------------------- the trolley lock

TEST_F(CraneTest, TheTrolleyStopsDeadAlongTheJibInTheFrameAfterItsFirstUndrivenStep) {
  Drive(0.0f, 1.0f, 0.0f, 25);
  ASSERT_GT(TrolleyAlongJib(), 0.5f);

  std::vector<float> afterStep;
  const int probe = rt().AddAfterPhysicsStep([&] { afterStep.push_back(TrolleyAlongJib()); });
  const float radius = glm::length(Vec3(trolley->position().x, 0.0f, trolley->position().z));
  Drive(1.0f, 0.0f, 0.0f);  // slew instead: the trolley is not driven in this step
  ASSERT_EQ(afterStep.size(), 1u);
  EXPECT_GT(afterStep[0], 0.5f) << "the undriven step itself does not stop the trolley";
  EXPECT_NEAR(TrolleyAlongJib(), 0.0f, 1e-4f) << "the frame after it does";

  // Slewing on, it stays put along the jib while its sideways motion follows the boom.
  float sideways = 0.0f;
  for (int i = 0; i < 60; ++i) {
    Drive(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(TrolleyAlongJib(), 0.0f, 1e-4f);
    sideways = std::max(sideways, std::fabs(glm::dot(trolley->velocity(), trolley->transform().forward())));
  }
  rt().RemoveAfterPhysicsStep(probe);
  EXPECT_GT(sideways, 0.5f) << "the lock leaves the trolley's other axes free";
  EXPECT_NEAR(glm::length(Vec3(trolley->position().x, 0.0f, trolley->position().z)), radius, 0.05f);
}

struct LockCase {
  const char* what;
  bool x, y, z;
  Vec3 expected;  // local velocity after a frame, from (1, 2, 3)
};
constexpr LockCase kLockCases[] = {
    // what            x      y      z      expected local velocity
    {"along X only",   true,  false, false, {0, 2, 3}},
    {"along Y and Z",  false, true,  true,  {1, 0, 0}},
    {"nothing locked", false, false, false, {1, 2, 3}},
};

TEST_F(CraneTest, TheLockZeroesOnlyTheChosenAxesOfTheBodysOwnFrame) {
  for (const LockCase& c : kLockCases) {
    SCOPED_TRACE(c.what);
    host::Object* o = Make("Probe");
    o->transform().SetPosition(Vec3(100, 5, 100));
    o->transform().SetRotation(host::EulerDegrees(Vec3(20, 30, 0)));
    auto* body = o->AddComponent<host::Rigidbody>();
    body->useGravity = false;
    auto* probeLock = o->AddComponent<RigidbodyLocalLock>();
    probeLock->freezePositionX = c.x;
    probeLock->freezePositionY = c.y;
    probeLock->freezePositionZ = c.z;
    Tick(1, 0.0f);  // Start
    const host::Quat frame = o->transform().rotation();
    body->SetVelocity(frame * Vec3(1, 2, 3));
    Tick(1, 0.0f);  // one Update, no physics step
    const Vec3 local = glm::inverse(frame) * body->velocity();
    EXPECT_NEAR(local.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(local.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(local.z, c.expected.z, 1e-5f);
    rt().DestroyImmediate(o);
  }
}

// ---------------------------------------------------------------- the reverse-hoist toggle

class ReverseHoistTest : public CraneTest {
 protected:
  void SetUp() override {
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefsFolder.StorePath()));
    host::Resources::SetRoot(jibtest::ContentDir());
  }

  // A crane with a reverse-hoist toggle wired as the play screen wires it; the toggle starts in
  // `toggleAtLoad` before the crane restores the stored state.
  void BuildWithToggle(bool toggleAtLoad) {
    host::Object* panel = Make("ReverseHoistToggle");
    toggle = panel->AddComponent<host::Toggle>();
    toggle->SetIsOnWithoutNotify(toggleAtLoad);
    BuildCrane([&] {
      controller->reverseHoistToggle = toggle;
      host::PersistentCall call;
      call.target = crane;
      call.typeName = "CraneController";
      call.methodName = "ReverseHoist_OnToggle";
      toggle->onValueChanged.AddPersistentCall(call);
    });
  }

  // The cable length change of one physics step at hoist +0.5.
  float ReelHalfUp() {
    const float before = cable->maxDistance;
    Drive(0.0f, 0.0f, 0.5f);
    return cable->maxDistance - before;
  }

  void Restart() {
    runtime_.reset();
    host::InstallPrefs(nullptr);  // closes the file
    host::Resources::Clear();
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefsFolder.StorePath()));
    runtime_ = std::make_unique<host::Runtime>();
  }

  void TearDown() override {
    runtime_.reset();
    host::InstallPrefs(nullptr);  // closes the file before its folder goes
  }

  jibtest::PrefsFixture prefsFolder;
  host::Toggle* toggle = nullptr;
};

TEST_F(ReverseHoistTest, FlipsTheSenseOfTheHoistAndIsRememberedAcrossARestart) {
  BuildWithToggle(true);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(toggle->isOn()) << "nothing stored: the toggle starts off";
  EXPECT_FALSE(host::Prefs().HasKey(ProgressKeys::kReverseHoist)) << "restoring the toggle stores nothing";
  const float step = 0.5f * controller->pulleyPower;
  EXPECT_NEAR(ReelHalfUp(), -step, 1e-6f) << "off: a positive hoist shortens the cable";

  toggle->SetIsOn(true);  // the player flips it
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::kReverseHoist), 1);
  Tick(1, 0.0f);  // the controller copies the toggle's state each frame
  EXPECT_TRUE(controller->reverseHoist);
  EXPECT_NEAR(ReelHalfUp(), step, 1e-6f) << "on: the same input lengthens it";

  Restart();
  BuildWithToggle(false);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(toggle->isOn()) << "the stored 1 turns the toggle on at the next start";
  EXPECT_TRUE(controller->reverseHoist);
  EXPECT_NEAR(ReelHalfUp(), step, 1e-6f);

  toggle->SetIsOn(false);
  Restart();
  BuildWithToggle(true);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::kReverseHoist, -1), 0);
  EXPECT_FALSE(toggle->isOn()) << "a stored 0 turns it off";
  EXPECT_NEAR(ReelHalfUp(), -step, 1e-6f);
}

// ---------------------------------------------------------------- the hook on its cable

TEST_F(CraneTest, TheHookHangsUnderTheTrolleyOnACableReeledByPulleyPowerPerStep) {
  const auto expectHanging = [&](const char* when) {
    SCOPED_TRACE(when);
    const Vec3 top = TrolleyEnd();
    const Vec3 end = HookEnd();
    EXPECT_NEAR(end.x, top.x, 0.01f);
    EXPECT_NEAR(end.z, top.z, 0.01f);
    EXPECT_NEAR(glm::distance(top, end), cable->maxDistance, cable->tolerance + 0.005f) << "taut at its length";
  };
  Drive(0.0f, 0.0f, 0.0f, 10);
  expectHanging("at rest");

  const float pp = controller->pulleyPower;
  for (int i = 0; i < 60; ++i) {
    const float before = cable->maxDistance;
    Drive(0.0f, 0.0f, -1.0f);
    ASSERT_NEAR(cable->maxDistance - before, pp, 1e-5f) << "paying out, step " << i;
  }
  Drive(0.0f, 0.0f, 0.0f, 100);
  expectHanging("paid out");
  for (int i = 0; i < 120; ++i) {
    const float before = cable->maxDistance;
    Drive(0.0f, 0.0f, 1.0f);
    ASSERT_NEAR(cable->maxDistance - before, -pp, 1e-5f) << "reeling in, step " << i;
  }
  Drive(0.0f, 0.0f, 0.0f, 100);
  expectHanging("reeled in");

  // Reeled all the way in, the length stops at nothing instead of going negative, and the hook
  // comes to rest at the trolley.
  const int toTheTop = static_cast<int>(std::ceil(cable->maxDistance / pp));
  Drive(0.0f, 0.0f, 1.0f, toTheTop + 10);
  EXPECT_EQ(cable->maxDistance, 0.0f);
  Drive(0.0f, 0.0f, 0.0f, 50);
  EXPECT_LT(glm::distance(TrolleyEnd(), HookEnd()), cable->tolerance);
  EXPECT_LT(glm::length(hook->velocity()), 0.01f);
}

TEST_F(CraneTest, TheHookSwingsLikeAPendulumOnItsCable) {
  constexpr float kLength = 10.0f;
  cable->maxDistance = kLength;
  hook->SetPosition(TrolleyEnd() - Vec3(0, kLength, 0) - (HookEnd() - hook->position()));
  Drive(0.0f, 0.0f, 0.0f, 5);
  hook->SetVelocity(Vec3(0, 0, 0.3f));  // sideways to the jib, a swing of about 2 degrees

  // Upward zero crossings of the hook's sideways offset from the trolley, interpolated in time.
  std::vector<double> crossings;
  float previous = 0.0f;
  float worstStretch = 0.0f;
  for (int i = 1; i <= 1200; ++i) {  // 24 s
    Drive(0.0f, 0.0f, 0.0f);
    const float offset = HookEnd().z - TrolleyEnd().z;
    if (previous < 0.0f && offset >= 0.0f) crossings.push_back(kStep * (i - 1 + previous / (previous - offset)));
    previous = offset;
    worstStretch = std::max(worstStretch, std::fabs(glm::distance(HookEnd(), TrolleyEnd()) - kLength));
  }
  ASSERT_GE(crossings.size(), 3u);
  const double period = (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
  // The hook's centre hangs half its height below the cable's end, which makes the pendulum a
  // little over 2 % slower than a point on the cable alone.
  const double expected = 2.0 * std::numbers::pi * std::sqrt(kLength / 9.81);
  EXPECT_NEAR(period, expected, 0.05 * expected);
  EXPECT_LT(worstStretch, cable->tolerance + 0.005f) << "the cable stays taut all along the swing";
}

}  // namespace
