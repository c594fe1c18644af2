// The spring joint as the hoist cable: a pendulum with the right period, reeling in and paying
// out, no push inside the range, a heavy load welded under a light hook, and a soft spring.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace host;
using phystest::kG;
using phystest::kStep;

namespace {

constexpr float kPi = 3.14159265f;

class SpringJointTest : public phystest::PhysicsTest {
 protected:
  // A 1 kg hook at p on a cable to a world point (or to the anchor body's origin).
  SpringJoint* Hook(const Vec3& p, const Vec3& anchorWorld, float maxDistance, Rigidbody* anchorBody = nullptr) {
    hook = Box("Hook", p, Vec3(0.2f), 1.0f);
    auto* cable = hook->AddComponent<SpringJoint>();
    cable->autoConfigureConnectedAnchor = false;
    cable->connectedBody = anchorBody;
    cable->connectedAnchor = anchorBody ? Vec3(0) : anchorWorld;
    cable->maxDistance = maxDistance;
    cable->spring = 50000.0f;  // a steel cable: far past what a step can integrate, so inextensible
    cable->damper = 0.0f;
    return cable;
  }
  Object* hook = nullptr;
};

// Released 5 degrees out, the hook swings like a simple pendulum of the cable's length: the period
// from zero crossings over four swings is within 5 % of 2π√(L/g), and the swing neither dies
// nor grows much.
TEST_F(SpringJointTest, PendulumSwingsWithTheCablesPeriod) {
  const float length = 10.0f;
  const float start = glm::radians(5.0f);
  const Vec3 pivot(0, 12, 0);
  Hook(pivot + length * Vec3(std::sin(start), -std::cos(start), 0), pivot, length);

  std::vector<float> crossings;  // times x passes 0 going left
  float previous = hook->transform().position().x;
  float amplitudeLate = 0.0f;
  const int steps = 1400;  // 28 s: four periods and a bit
  for (int i = 1; i <= steps; ++i) {
    Steps(1);
    const float x = hook->transform().position().x;
    if (previous > 0.0f && x <= 0.0f) crossings.push_back(kStep * (static_cast<float>(i) - x / (x - previous)));
    if (i > steps - 350) amplitudeLate = std::max(amplitudeLate, std::abs(x));
    previous = x;
  }
  ASSERT_GE(crossings.size(), 4u);
  const float period = (crossings.back() - crossings.front()) / static_cast<float>(crossings.size() - 1);
  const float expected = 2.0f * kPi * std::sqrt(length / kG);
  EXPECT_NEAR(period, expected, 0.05f * expected);
  EXPECT_NEAR(amplitudeLate, length * std::sin(start), 0.2f * length * std::sin(start));
}

// Shortening the maximum distance every step reels the hook up by as much; lengthening lets it
// down again. Each change counts from the next step.
TEST_F(SpringJointTest, ChangingMaxDistanceReelsTheHook) {
  const Vec3 pivot(0, 12, 0);
  SpringJoint* cable = Hook(pivot - Vec3(0, 10, 0), pivot, 10.0f);
  Steps(20);
  ASSERT_NEAR(cable->currentDistance(), 10.0f, cable->tolerance + 0.002f);
  for (int i = 0; i < 100; ++i) {
    cable->maxDistance -= 0.05f;
    Steps(1);
    ASSERT_LE(cable->currentDistance(), cable->maxDistance + cable->tolerance + 0.01f) << "step " << i;
  }
  Steps(30);
  EXPECT_NEAR(cable->currentDistance(), 5.0f, cable->tolerance + 0.002f);
  EXPECT_NEAR(hook->transform().position().y, 7.0f, cable->tolerance + 0.002f);

  // Reeled on past zero: negative lengths count as 0, the hook stops at the anchor.
  for (int i = 0; i < 200; ++i) {
    cable->maxDistance -= 0.05f;
    Steps(1);
  }
  EXPECT_LT(cable->maxDistance, -4.0f);
  EXPECT_NEAR(cable->currentDistance(), 0.0f, cable->tolerance + 0.01f);
  EXPECT_LT(Body(hook).speed(), 0.1f);
}

// Inside its range the cable is slack: a hook 5 m under the anchor of a 10 m cable falls freely
// until the cable pulls taut, then hangs 10 m below.
TEST_F(SpringJointTest, SlackCableDoesNotPush) {
  const Vec3 pivot(0, 12, 0);
  SpringJoint* cable = Hook(pivot - Vec3(0, 5, 0), pivot, 10.0f);
  Steps(10);
  EXPECT_NEAR(Body(hook).velocity().y, -kG * 10 * kStep, 1e-3f);  // free fall, untouched
  Steps(150);
  EXPECT_NEAR(cable->currentDistance(), 10.0f, cable->tolerance + 0.005f);
  EXPECT_NEAR(hook->transform().position().x, 0.0f, 1e-3f);
}

// A 200 kg load welded under a 1 kg hook, carried by a trolley: the cable does not stretch
// visibly while it hangs, while it is let down and while the trolley drives, nor does the weld.
TEST_F(SpringJointTest, HeavyLoadOnALightHookDoesNotStretchTheCable) {
  Object* trolley = Box("Trolley", Vec3(0, 20, 0), Vec3(1, 0.5f, 1), 50.0f);
  Rigidbody& carriage = Body(trolley);
  carriage.isKinematic = true;
  SpringJoint* cable = Hook(Vec3(0, 10, 0), Vec3(0), 10.0f, &carriage);
  cable->tolerance = 0.005f;
  Object* load = Box("Load", Vec3(0, 9.3f, 0), Vec3(1.2f), 200.0f);
  Body(load).useGravity = false;
  Steps(2);
  auto* weld = load->AddComponent<FixedJoint>();  // grabbed at run time
  weld->connectedBody = &Body(hook);
  Body(load).useGravity = true;
  const float welded = glm::distance(load->transform().position(), hook->transform().position());

  float worst = 0.0f;
  float worstWeld = 0.0f;
  const auto watch = [&](int steps, auto&& each) {
    for (int i = 0; i < steps; ++i) {
      each(i);
      Steps(1);
      worst = std::max(worst, cable->currentDistance() - cable->maxDistance);
      worstWeld = std::max(worstWeld, std::abs(glm::distance(load->transform().position(), hook->transform().position()) - welded));
    }
  };
  watch(100, [](int) {});                                       // hanging
  watch(100, [&](int) { cable->maxDistance += 0.02f; });         // let down 2 m
  watch(100, [&](int i) {                                        // drive 4 m at 2 m/s
    carriage.MovePosition(Vec3(0.04f * static_cast<float>(i + 1), 20, 0));
  });
  watch(100, [](int) {});                                       // swinging after the stop
  EXPECT_LT(worst, cable->tolerance + 0.002f);
  // The weld gives a little where the 200:1 mass ratio leaves the solver short.
  EXPECT_LT(worstWeld, 0.015f);
}

// The game's heavy case: a 700 kg container welded under a 150 kg hook on 8 m of cable. Swinging
// through the bottom at about 3.3 m/s (released 24 degrees out) the cable stays within its
// tolerance and a few millimetres and the weld holds its length; released 5 degrees out it
// swings with the period of its model, within 0.5 %: a rope pendulum whose end carries the
// welded pair as one rigid body free to turn about the rope's end (the slower of the two modes).
TEST_F(SpringJointTest, SwingingContainerOnTheHookKeepsCableWeldAndPeriod) {
  const float top = 30.0f, rope = 8.0f, hookMass = 150.0f, loadMass = 700.0f, below = 1.5f;
  const Vec3 loadSize(6.0f, 2.4f, 2.4f);
  struct Swing {
    float stretch = 0, weld = 0, fastest = 0, period = 0, tolerance = 0;
  };
  const auto swing = [&](float degrees) {
    Object* trolley = Box("Trolley", Vec3(0, top, 0), Vec3(1, 0.5f, 1), 500.0f);
    Body(trolley).isKinematic = true;
    const float out = glm::radians(degrees);
    const Vec3 hookAt(rope * std::sin(out), top - rope * std::cos(out), 0);
    SpringJoint* cable = Hook(hookAt, Vec3(0), rope, &Body(trolley));
    Body(hook).mass = hookMass;
    cable->spring = 1.0e7f;
    Object* load = Box("Container", hookAt - Vec3(0, below, 0), loadSize, loadMass);
    for (Object* o : {hook, load}) Body(o).useGravity = false;
    Steps(1);
    auto* weld = load->AddComponent<FixedJoint>();
    weld->connectedBody = &Body(hook);
    for (Object* o : {hook, load}) Body(o).useGravity = true;
    const float welded = glm::distance(load->transform().position(), hook->transform().position());

    Swing r;
    r.tolerance = cable->tolerance;
    std::vector<float> crossings;  // times the pair's centre passes the vertical going left
    const auto centre = [&] {
      return (hookMass * hook->transform().position().x + loadMass * load->transform().position().x) /
             (hookMass + loadMass);
    };
    float previous = centre();
    for (int i = 1; i <= 1500; ++i) {
      Steps(1);
      r.stretch = std::max(r.stretch, cable->currentDistance() - cable->maxDistance);
      r.weld = std::max(r.weld, std::abs(glm::distance(load->transform().position(), hook->transform().position()) - welded));
      r.fastest = std::max(r.fastest, Body(load).speed());
      const float x = centre();
      if (previous > 0.0f && x <= 0.0f) crossings.push_back(kStep * (static_cast<float>(i) - x / (x - previous)));
      previous = x;
    }
    EXPECT_GE(crossings.size(), 4u);
    if (crossings.size() >= 2)
      r.period = (crossings.back() - crossings.front()) / static_cast<float>(crossings.size() - 1);
    for (Object* o : {trolley, hook, load}) rt().Destroy(o);
    Steps(1);
    return r;
  };

  const Swing fast = swing(24.0f);
  EXPECT_GT(fast.fastest, 3.0f) << "the load swings as fast as the game's";
  EXPECT_LT(fast.fastest, 3.8f);
  EXPECT_LT(fast.stretch, fast.tolerance + 0.005f);
  EXPECT_LT(fast.weld, 0.005f);

  // The model: rope angle a, body angle b; small swings of the body's centre (d under the
  // rope's end, moment of inertia ic about it).
  const double m = hookMass + loadMass;
  const double d = below * loadMass / m;
  const double hookSide = 0.2;  // the fixture's hook is a 0.2 m cube
  const double ic = hookMass * (2 * hookSide * hookSide / 12 + d * d) +
                    loadMass * ((loadSize.x * loadSize.x + loadSize.y * loadSize.y) / 12 + (below - d) * (below - d));
  // det(K − w² M) = 0 with M = [[m L², m L d], [m L d, m d² + ic]], K = [[m g L, 0], [0, m g d]].
  const double L = rope, g = kG;
  const double a2 = m * L * L * (m * d * d + ic) - (m * L * d) * (m * L * d);
  const double a1 = -(m * g * L * (m * d * d + ic) + m * g * d * m * L * L);
  const double a0 = m * g * L * m * g * d;
  const double slow = (-a1 - std::sqrt(a1 * a1 - 4 * a2 * a0)) / (2 * a2);  // the smaller w²
  const double expected = 2 * 3.14159265358979 / std::sqrt(slow);
  const Swing gentle = swing(5.0f);
  EXPECT_NEAR(gentle.period, expected, 0.005 * expected);
  EXPECT_LT(gentle.stretch, gentle.tolerance + 0.005f);
}

// Below the inextensible range the spring is a spring: it settles where spring × stretch carries
// the weight (plus the tolerance it leaves alone).
TEST_F(SpringJointTest, SoftSpringStretchesUnderTheWeight) {
  const Vec3 pivot(0, 12, 0);
  SpringJoint* cable = Hook(pivot - Vec3(0, 10, 0), pivot, 10.0f);
  cable->spring = 50.0f;  // N/m
  cable->damper = 4.0f;
  cable->tolerance = 0.01f;
  Steps(400);
  EXPECT_NEAR(cable->currentDistance(), 10.0f + cable->tolerance + 1.0f * kG / 50.0f, 0.01f);
  EXPECT_LT(Body(hook).speed(), 0.01f);
}

}  // namespace
