// The play cameras' placing on their own: the site framing keeps every point in the picture at
// any window shape, and the hook, orbit and site placings stay finite for degenerate cases (a
// site of one point, a camera where the hook is, a window of one pixel, a hook inside the tower).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "game/HookCamera.h"
#include "game/OrbitCamera.h"
#include "game/SiteCamera.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::Vec3;

// False for infinities as well as NaN, and one bad component is enough.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const host::Quat& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

class PlayCameraRigsTest : public jibtest::RuntimeTest {
 protected:
  // The screen size is shared by the tests, so it is put back here, which also happens when an
  // ASSERT leaves a test early.
  ~PlayCameraRigsTest() override { host::Screen::Reset(); }
};

struct FitCase {
  const char* name;
  std::vector<Vec3> points;
  int width, height;  // the window
  float fov;          // degrees
};

TEST_F(PlayCameraRigsTest, TheSiteFramingKeepsEveryPointInThePictureAndStaysFinite) {
  const std::vector<Vec3> site = {{-28, 0, 5}, {20, 0, -25}, {3, 31, 0}, {0, 0, 0}, {25, 2, 14}, {-10, 8, -20}};
  const std::vector<FitCase> cases = {
      // name              points                         window       fov
      {"a site",           site,                          1280, 720,   50},
      {"a square window",  site,                          800, 600,    50},
      {"a tall window",    site,                          400, 900,    50},
      {"one pixel",        site,                          1, 1,        50},
      {"one point",        {{4, 0, 7}},                   1280, 720,   50},
      {"a flat row",       {{-5, 0, 0}, {5, 0, 0}},       1280, 720,   50},
      {"no field of view", site,                          1280, 720,   0},
  };
  // Each case gets a camera of its own, so no pose or field of view carries over to the next.
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    host::Screen::SetSize(c.width, c.height);
    host::Camera* cam = Make("Cam")->AddComponent<host::Camera>();
    // The camera must have the same field of view and aspect that Fit is given, or the check would
    // look at another picture than the one framed.
    cam->fieldOfView = c.fov;
    // The 0.05 is the margin kept free at each edge, hence the 0.05 to 0.95 range below, and the 8
    // is the least distance to any point.
    const SiteCamera::Pose pose = SiteCamera::Fit(c.points, -20.0f, 30.0f, c.fov, cam->aspect(), 0.05f, 8.0f);
    ASSERT_TRUE(Finite(pose.position) && Finite(pose.rotation));
    if (c.fov <= 0.0f) continue;  // framed for the smallest field of view allowed, not for none
    cam->transform().SetPositionAndRotation(pose.position, pose.rotation);
    for (const Vec3& p : c.points) {
      const Vec3 v = cam->WorldToViewportPoint(p);
      EXPECT_TRUE(Finite(v));
      // Checking depth also rules out points behind the camera, whose x and y alone could still
      // land in range.
      EXPECT_GE(v.z, 8.0f - 1e-3f) << "no nearer than the least distance";
      EXPECT_TRUE(v.x >= 0.05f - 1e-4f && v.x <= 0.95f + 1e-4f && v.y >= 0.05f - 1e-4f && v.y <= 0.95f + 1e-4f)
          << host::ToString(p) << " at " << host::ToString(v);
    }
  }
  // No points and an aspect of 0 at once: nothing to take bounds of, and a possible division by
  // zero.
  EXPECT_TRUE(Finite(SiteCamera::Fit({}, 0.0f, 90.0f, 50.0f, 0.0f, 0.0f, 0.0f).position)) << "nothing to frame";
}

// With the hook where the camera hangs there is no direction to look along, and an upright jib
// offers no sideways one either. The rig must fall back to looking straight down.
TEST_F(PlayCameraRigsTest, AHookCameraWhereTheHookIsStaysFinite) {
  host::Screen::SetSize(1, 1);
  host::Object* trolley = Make("Trolley");
  host::Object* hook = Make("Hook");
  host::Object* jib = Make("Jib");
  trolley->transform().SetPosition(Vec3(10, 30, 0));
  hook->transform().SetPosition(Vec3(10, 29.2f, 0));  // just where the camera hangs
  jib->transform().SetRotation(host::EulerDegrees(Vec3(0, 0, 90)));  // pointing straight up
  host::Object* o = Make("HookCamera");
  host::Camera* cam = o->AddComponent<host::Camera>();
  auto* rig = o->AddComponent<HookCamera>();
  rig->hook = &hook->transform();
  rig->trolley = &trolley->transform();
  rig->jib = &jib->transform();
  // The rig places the camera during this frame; before it the transform still has its initial
  // pose.
  Tick();
  EXPECT_TRUE(Finite(cam->transform().position()));
  EXPECT_TRUE(Finite(cam->transform().rotation()));
  EXPECT_TRUE(Finite(cam->WorldToScreenPoint(hook->transform().position())));
  EXPECT_NEAR(glm::dot(cam->transform().forward(), Vec3(0, -1, 0)), 1.0f, 1e-5f);
}

struct ClearCase {
  const char* name;
  Vec3 target, wanted;
};

TEST_F(PlayCameraRigsTest, TheOrbitPlaceStaysAboveTheGroundAndOutOfTheTower) {
  // Boxes are given as centre and half size. The mast runs from 15.55 - 14.35 = 1.2 up to 29.9,
  // standing on a base that reaches from 0 to 1.2 and is 6 wide.
  const std::vector<host::Bounds> tower = {{Vec3(0, 15.55f, 0), Vec3(0.8f, 14.35f, 0.8f)},
                                           {Vec3(0, 0.6f, 0), Vec3(3, 0.6f, 3)}};
  const ClearCase cases[] = {
      // name                          target              wanted
      {"in the clear",                 {10, 5, 0},         {20, 8, 6}},
      {"behind the tower",             {10, 5, 0},         {-10, 5, 0}},
      {"under the ground",             {10, 0.4f, 0},      {20, -6, 0}},
      {"on the hook",                  {10, 5, 0},         {10, 5, 0}},
      {"into the base, low",           {8, 0.3f, 0},       {0, 0.3f, 2}},
      {"a hook inside the tower",      {0, 10, 0},         {5, 10, 5}},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The ground is at 0 and the camera must keep 0.6 above it, hence the bound on y below.
    const Vec3 p = OrbitCamera::Clear(c.target, c.wanted, 0.0f, 0.6f, tower, 0.8f);
    ASSERT_TRUE(Finite(p));
    EXPECT_GE(p.y, 0.6f - 1e-4f);
    for (const host::Bounds& b : tower) {
      // The gap from the point to the box, per axis and 0 where the point lies within the box's
      // span. For (2, 5, 0) and the mast, x gives 2 - 0.8 = 1.2 while y and z give 0, so the gap
      // is 1.2. A point inside gives 0 and fails.
      const Vec3 out = glm::max(glm::abs(p - b.center) - b.extents, Vec3(0.0f));
      EXPECT_GT(glm::length(out), 0.5f) << host::ToString(p);
    }
  }
  // Unobstructed, the camera goes where it was wanted.
  const Vec3 free = OrbitCamera::Clear(Vec3(10, 5, 0), Vec3(20, 8, 6), 0.0f, 0.6f, tower, 0.8f);
  // Guards against a placing that passes the checks above by shifting the camera even when nothing
  // is in the way.
  EXPECT_LT(glm::length(free - Vec3(20, 8, 6)), 1e-4f);
}

TEST_F(PlayCameraRigsTest, AnOrbitCameraWithNoDistanceOrNonsenseLimitsStaysFinite) {
  host::Screen::SetSize(1, 1);
  host::Object* hook = Make("Hook");
  hook->transform().SetPosition(Vec3(10, 5, 0));
  host::Object* o = Make("Orbit");
  host::Camera* cam = o->AddComponent<host::Camera>();
  auto* rig = o->AddComponent<OrbitCamera>();
  rig->target = &hook->transform();
  rig->minDistance = 0.0f;
  // The greatest distance is below the least, so the two limits form no valid range to clamp to.
  rig->maxDistance = -3.0f;
  // Comparisons with NaN are false, so a clamp made of plain comparisons can let it through into
  // the position.
  rig->distance = NAN;
  rig->pitch = INFINITY;
  Tick();
  EXPECT_TRUE(Finite(cam->transform().position()));
  EXPECT_TRUE(Finite(cam->transform().rotation()));
  EXPECT_TRUE(Finite(cam->WorldToScreenPoint(hook->transform().position())));
}

}  // namespace
