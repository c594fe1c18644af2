// The sandbox scene "Test" as shipped in the build's content folder, driven through the same axes
// and buttons a player uses: the boom slews, the trolley runs out along the jib and stops, the hook
// goes down and swings cleanly on its cable; the same inputs give the same run; the on-screen
// camera button and reverse-hoist toggle do their work.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "game/CameraController.h"
#include "game/CraneController.h"
#include "game/ProgressKeys.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Vec3;

// One stretch of held input, in seconds of the 60 Hz frames the headless runner uses.
struct Phase {
  float seconds;
  float yaw, trolley, hoist;
};

constexpr Phase kDrive[] = {
    // seconds  yaw   trolley hoist
    {3.0f,      1.0f, 0.0f,   0.0f},   // slew right
    {2.0f,      0.0f, 0.0f,   0.0f},   // let the boom settle
    {3.0f,      0.0f, 1.0f,   0.0f},   // trolley out
    {3.0f,      0.0f, 0.0f,   -1.0f},  // hook down
    {6.0f,      0.0f, 0.0f,   0.0f},   // watch it swing
};

// What each physics step of a run left behind.
struct StepRecord {
  Vec3 hook, hookVelocity, trolley, trolleyVelocity;
  float cableLength, cableStretch;  // the joint's length, and how far the cable exceeds it
  float boomHeading;                // degrees about +Y of the jib's direction
};

class SandboxTest : public jibtest::GameTest {
 protected:
  void SetUp() override {
    host::InstallPrefs(nullptr);
    host::Resources::SetRoot(jibtest::ContentDir());
    LoadSandbox();
  }
  void TearDown() override {
    runtime_.reset();
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
  }

  void LoadSandbox() {
    ASSERT_TRUE(host::InstallContentScenes(rt()));
    ASSERT_TRUE(rt().LoadSceneNow("Test")) << "the shipped sandbox loads from " << jibtest::ContentDir();
    crane = rt().FindObjectOfType<CraneController>();
    ASSERT_NE(crane, nullptr);
    hook = rt().Find("Hook");
    trolley = rt().Find("Trolley");
    ASSERT_TRUE(hook && trolley);
    ASSERT_EQ(crane->trolleyRigidbody.get(), trolley->GetComponent<host::Rigidbody>());
  }

  // Plays the phases frame by frame and records every physics step.
  std::vector<StepRecord> Play(const Phase* phases, std::size_t count, std::vector<std::size_t>* phaseEnds = nullptr) {
    std::vector<StepRecord> steps;
    const host::SpringJoint* cable = crane->pulleyJoint.get();
    const host::Rigidbody* hookBody = hook->GetComponent<host::Rigidbody>();
    const host::Rigidbody* trolleyBody = trolley->GetComponent<host::Rigidbody>();
    const host::Transform& boom = crane->boomRigidbody->transform();
    const int probe = rt().AddAfterPhysicsStep([&] {
      StepRecord r;
      r.hook = hook->transform().position();
      r.hookVelocity = hookBody->velocity();
      r.trolley = trolley->transform().position();
      r.trolleyVelocity = trolleyBody->velocity();
      r.cableLength = cable->maxDistance;
      const Vec3 top = trolley->transform().TransformPoint(cable->connectedAnchor);
      r.cableStretch = glm::distance(top, hook->transform().TransformPoint(cable->anchor)) - cable->maxDistance;
      const Vec3 jib = boom.right();
      r.boomHeading = glm::degrees(std::atan2(-jib.z, jib.x));
      steps.push_back(r);
    });
    for (std::size_t p = 0; p < count; ++p) {
      rt().input().SetAxis("Yaw", phases[p].yaw);
      rt().input().SetAxis("Trolley", phases[p].trolley);
      rt().input().SetAxis("Pulley", phases[p].hoist);
      Tick(static_cast<int>(std::lround(phases[p].seconds * 60.0f)));
      if (phaseEnds) phaseEnds->push_back(steps.size());
    }
    rt().RemoveAfterPhysicsStep(probe);
    return steps;
  }

  // The trolley's distance from the slewing axis, and its offset from the jib's centre line.
  float Radius(const Vec3& p) const { return glm::length(Vec3(p.x - mast().x, 0.0f, p.z - mast().z)); }
  Vec3 mast() const { return crane->boomRigidbody->transform().position(); }

  CraneController* crane = nullptr;
  host::Object* hook = nullptr;
  host::Object* trolley = nullptr;
};

TEST_F(SandboxTest, DrivenByTheAxesTheCraneSlewsRunsItsTrolleyAndLowersASwingingHook) {
  // The operator's view: the right-hand side of the picture from the cab, as the run starts.
  Vec3 operatorsRight(0.0f);
  for (const auto& cam : rt().FindObjectOfType<CameraController>()->sceneCameras)
    if (cam && cam->gameObject().name == "CabCamera") operatorsRight = cam->transform().right();
  ASSERT_NE(operatorsRight, Vec3(0.0f)) << "the sandbox has a camera in the cab";
  const Vec3 jibBefore = crane->boomRigidbody->transform().right();

  std::vector<std::size_t> ends;
  const std::vector<StepRecord> s = Play(kDrive, std::size(kDrive), &ends);
  ASSERT_EQ(ends.size(), std::size(kDrive));
  const StepRecord& first = s.front();

  // Yaw +1 (D, Right) slews the jib to the operator's right, by a good part of a quarter turn.
  const StepRecord& settled = s[ends[1] - 1];
  const float turned = std::fabs(settled.boomHeading - first.boomHeading);
  EXPECT_GT(turned, 25.0f);
  EXPECT_LT(turned, 60.0f);
  const Vec3 jibAfter = crane->boomRigidbody->transform().right();
  EXPECT_GT(glm::dot(jibAfter - jibBefore, operatorsRight), 0.3f);
  EXPECT_NEAR(s[ends[1] - 1].boomHeading, s[ends[1] - 50].boomHeading, 0.1f) << "the boom has come to rest";

  // The trolley runs out along the jib and stops when the input does.
  const StepRecord& out = s[ends[2] - 1];
  EXPECT_GT(Radius(out.trolley) - Radius(settled.trolley), 2.0f);
  const Vec3 jib = crane->boomRigidbody->transform().right();
  for (std::size_t i = ends[2] + 1; i < s.size(); ++i) {
    ASSERT_LT(std::fabs(glm::dot(s[i].trolleyVelocity, jib)), 0.2f) << "step " << i << ": stopped along the jib";
    ASSERT_NEAR(Radius(s[i].trolley), Radius(out.trolley), 0.1f) << "step " << i;
  }

  // The hoist paid out 150 steps of pulleyPower, and the hook followed it down on a taut cable
  // (the height it ends at also depends on where in its swing it is).
  const float paidOut = s[ends[3] - 1].cableLength - s[ends[2] - 1].cableLength;
  EXPECT_NEAR(paidOut, 150 * crane->pulleyPower, 1e-3f);
  EXPECT_LT(s[ends[3] - 1].hook.y - s[ends[2] - 1].hook.y, -0.8f * paidOut);
  for (std::size_t i = ends[2]; i < ends[3]; ++i) {
    ASSERT_LT(s[i].cableStretch, crane->pulleyJoint->tolerance + 0.01f) << "lowering, step " << i;
    // The hoist pays out faster than the hook falls for the first few steps only.
    ASSERT_GT(s[i].cableStretch, -0.1f) << "lowering, step " << i;
  }

  // Left alone, it swings as a pendulum: the cable stays taut, the motion changes smoothly from step
  // to step (no jitter), and it does swing.
  float widest = 0.0f;
  for (std::size_t i = ends[3] + 1; i < s.size(); ++i) {
    ASSERT_LT(std::fabs(s[i].cableStretch), crane->pulleyJoint->tolerance + 0.01f) << "step " << i;
    ASSERT_LT(glm::length(s[i].hookVelocity - s[i - 1].hookVelocity), 0.25f) << "step " << i;
    widest = std::max(widest, glm::length(Vec3(s[i].hook.x - s[i].trolley.x, 0.0f, s[i].hook.z - s[i].trolley.z)));
  }
  EXPECT_GT(widest, 0.3f) << "the stopped trolley and the slewing leave the hook swinging";
  EXPECT_LT(widest, 6.0f);
}

// A hash of the hook's and the trolley's positions at every step, bit for bit.
std::uint64_t Hash(const std::vector<StepRecord>& steps) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&](float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xffu)) * 1099511628211ull;
  };
  for (const StepRecord& r : steps)
    for (const Vec3& v : {r.hook, r.trolley}) {
      mix(v.x);
      mix(v.y);
      mix(v.z);
    }
  return h;
}

TEST_F(SandboxTest, TheSameInputsGiveTheSameRun) {
  const std::vector<StepRecord> a = Play(kDrive, std::size(kDrive));
  runtime_.reset();
  jibtest::ResetProcessState();
  host::Random::InitState(12345);
  runtime_ = std::make_unique<host::Runtime>();
  LoadSandbox();
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<StepRecord> b = Play(kDrive, std::size(kDrive));
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(Hash(a), Hash(b));
  EXPECT_NE(a.front().hook, a.back().hook) << "the run did something";
}

TEST_F(SandboxTest, TheScreenButtonsSwitchCamerasAndReverseTheHoist) {
  Tick();
  host::Camera* first = CameraController::currentCam.get();
  ASSERT_NE(first, nullptr);
  const auto* cameras = rt().FindObjectOfType<CameraController>();
  ASSERT_NE(cameras, nullptr);
  EXPECT_GE(cameras->sceneCameras.size(), 3u) << "the cab, the hook and the site";

  ASSERT_TRUE(host::EventSystem::Current().Click("CameraButton"));
  Tick();
  EXPECT_NE(CameraController::currentCam.get(), first);
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::kCurrentCamera, -1), 1);
  Tick(30);  // past the switch's ease
  EXPECT_EQ(host::Camera::Foremost(), CameraController::currentCam.get());

  EXPECT_FALSE(crane->reverseHoist);
  ASSERT_TRUE(host::EventSystem::Current().Click("ReverseHoistToggle"));
  Tick();
  EXPECT_TRUE(crane->reverseHoist);
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::kReverseHoist, -1), 1);
}

}  // namespace
