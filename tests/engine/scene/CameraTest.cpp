// Camera projection: world points to screen pixels and back, the matrices the front end draws
// with, and which camera is main / drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::Camera;
using host::Screen;
using host::Vec3;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

const float kTan30 = std::tan(glm::radians(30.0f));  // half of the default 60 degree view

class CameraTest : public jibtest::RuntimeTest {
 protected:
  CameraTest() { Screen::Reset(); }
  ~CameraTest() override { Screen::Reset(); }

  Camera* MakeCamera(const Vec3& position, const Vec3& euler, const char* name = "Camera") {
    host::Object* o = Make(name);
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    return o->AddComponent<Camera>();
  }
  // A point given in the camera's own frame (x right, y up, z forward).
  static Vec3 InFrontOf(const Camera& c, const Vec3& local) {
    return c.transform().position() + c.transform().rotation() * local;
  }
};

TEST_F(CameraTest, WorldToScreenPointAcrossPosesAndScreens) {
  struct Pose {
    Vec3 position, euler;
  };
  // Looking along +Z from the origin, and from elsewhere turned to look along +X (right is -Z).
  const Pose poses[] = {{{0, 0, 0}, {0, 0, 0}}, {{10, 5, -3}, {0, 90, 0}}, {{-2, 30, 4}, {35, 200, 0}}};
  const float aspect169 = 1280.0f / 720.0f;
  struct Case {
    const char* what;
    int screenW, screenH;
    host::ViewportRect rect;
    Vec3 local;     // point in the camera's frame
    Vec3 expected;  // pixels from left, from bottom, distance
  };
  const Case cases[] = {
      // what                   screen      rect                 point in camera frame                     expected screen point
      {"straight ahead",        1280, 720, {0, 0, 1, 1},       {0, 0, 10},                                 {640, 360, 10}},
      {"right edge",            1280, 720, {0, 0, 1, 1},       {kTan30 * aspect169 * 10, 0, 10},           {1280, 360, 10}},
      {"half way right",        1280, 720, {0, 0, 1, 1},       {0.5f * kTan30 * aspect169 * 4, 0, 4},      {960, 360, 4}},
      {"top edge",              1280, 720, {0, 0, 1, 1},       {0, kTan30 * 10, 10},                       {640, 720, 10}},
      {"bottom left corner",    1280, 720, {0, 0, 1, 1},       {-kTan30 * aspect169 * 5, -kTan30 * 5, 5},  {0, 0, 5}},
      {"right half viewport",   1280, 720, {0.5f, 0, 0.5f, 1}, {0, 0, 10},                                 {960, 360, 10}},
      {"its right edge",        1280, 720, {0.5f, 0, 0.5f, 1}, {kTan30 * (640.0f / 720.0f) * 8, 0, 8},     {1280, 360, 8}},
      {"top strip viewport",    1280, 720, {0, 0.75f, 1, 0.25f}, {0, -kTan30 * 6, 6},                      {640, 540, 6}},
      {"square screen",         1000, 1000, {0, 0, 1, 1},      {kTan30 * 10, kTan30 * 10, 10},             {1000, 1000, 10}},
      {"tall screen",           720, 1280, {0, 0, 1, 1},       {kTan30 * (720.0f / 1280.0f) * 3, 0, 3},    {720, 640, 3}},
  };
  for (const Pose& pose : poses) {
    Camera* cam = MakeCamera(pose.position, pose.euler);
    for (const Case& c : cases) {
      Screen::SetSize(c.screenW, c.screenH);
      cam->rect = c.rect;
      ExpectNear(cam->WorldToScreenPoint(InFrontOf(*cam, c.local)), c.expected, 0.05f, c.what);
    }
  }
}

TEST_F(CameraTest, ObjectsRightAndAboveLandRightAndAbove) {
  // The grab button follows the hook: a hook to the camera's right and above must move the
  // button right and up (y counts from the bottom).
  Camera* cam = MakeCamera({0, 20, -30}, {30, 0, 0});  // looking down onto the site
  const Vec3 hook = InFrontOf(*cam, {0, 0, 25});
  const Vec3 centre = cam->WorldToScreenPoint(hook);
  EXPECT_NEAR(centre.x, 640, 0.05f);
  EXPECT_NEAR(centre.y, 360, 0.05f);
  EXPECT_GT(cam->WorldToScreenPoint(hook + cam->transform().right()).x, centre.x + 1);
  EXPECT_GT(cam->WorldToScreenPoint(hook + cam->transform().up()).y, centre.y + 1);
  EXPECT_LT(cam->WorldToScreenPoint(hook - cam->transform().right()).x, centre.x - 1);
  // Behind the camera: negative distance tells the caller it is not on screen.
  EXPECT_NEAR(cam->WorldToScreenPoint(InFrontOf(*cam, {0, 0, -4})).z, -4, 1e-4f);
}

TEST_F(CameraTest, OrthographicIgnoresDistance) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  cam->orthographic = true;
  cam->orthographicSize = 5;
  const float a = 1280.0f / 720.0f;
  ExpectNear(cam->WorldToScreenPoint({5 * a, 5, 3}), {1280, 720, 3}, 0.05f, "top right, near");
  ExpectNear(cam->WorldToScreenPoint({0, 5, 300}), {640, 720, 300}, 0.05f, "top, far");
  ExpectNear(cam->WorldToScreenPoint({-2.5f * a, 0, 1}), {320, 360, 1}, 0.05f, "left quarter");
}

TEST_F(CameraTest, ScreenToWorldPointInvertsWorldToScreenPoint) {
  Screen::SetSize(1600, 900);
  Camera* cam = MakeCamera({3, 12, -20}, {25, 330, 5});
  cam->rect = {0.1f, 0.2f, 0.7f, 0.6f};
  const Vec3 screens[] = {{160, 180, 1}, {1280, 720, 50}, {321.5f, 600, 7}, {800, 450, 0.5f}};
  const Vec3 worlds[] = {{0, 0, 0}, {3, 12, 10}, {-15, 2, 40}};
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    for (const Vec3& s : screens) ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s)), s, 0.01f, "screen round trip");
    for (const Vec3& w : worlds) ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(w)), w, 0.01f, "world round trip");
  }
  // A screen point at distance d lies d along the view direction.
  cam->orthographic = false;
  const Vec3 p = cam->ScreenToWorldPoint({700, 400, 12});
  EXPECT_NEAR(glm::dot(p - cam->transform().position(), cam->transform().forward()), 12, 1e-3f);
}

TEST_F(CameraTest, MatricesAgreeWithThePointConversions) {
  // The front end draws with projection x view; a box must appear where WorldToScreenPoint says.
  Camera* cam = MakeCamera({1, 4, -8}, {15, 20, 0});
  cam->nearClipPlane = 0.5f;
  cam->farClipPlane = 200;
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    const host::Mat4 viewProjection = cam->projectionMatrix() * cam->worldToCameraMatrix();
    for (const Vec3& local : {Vec3(0, 0, 5), Vec3(2, -1, 30), Vec3(-3, 2, 120)}) {
      const Vec3 world = InFrontOf(*cam, local);
      const host::Vec4 clip = viewProjection * host::Vec4(world, 1.0f);
      const Vec3 ndc = Vec3(clip) / clip.w;
      const Vec3 vp = cam->WorldToViewportPoint(world);
      EXPECT_NEAR((ndc.x + 1) / 2, vp.x, 1e-4f);
      EXPECT_NEAR((ndc.y + 1) / 2, vp.y, 1e-4f);
      EXPECT_GT(ndc.z, -1.0f);
      EXPECT_LT(ndc.z, 1.0f);
    }
    // Depth runs -1 at the near plane to 1 at the far plane.
    for (const auto& [distance, depth] : {std::pair{0.5f, -1.0f}, std::pair{200.0f, 1.0f}}) {
      const host::Vec4 clip = viewProjection * host::Vec4(InFrontOf(*cam, {0, 0, distance}), 1.0f);
      EXPECT_NEAR(clip.z / clip.w, depth, 1e-4f);
    }
  }
}

TEST_F(CameraTest, MainAllCamerasAndForemost) {
  Camera* overview = MakeCamera({0, 0, 0}, {0, 0, 0}, "Overview");
  Camera* main = MakeCamera({0, 0, 0}, {0, 0, 0}, "Cab");
  main->gameObject().tag = "MainCamera";
  Camera* hook = MakeCamera({0, 0, 0}, {0, 0, 0}, "HookCam");
  hook->depth = 5;
  host::Object* off = Make("Off");
  off->SetActive(false);
  off->AddComponent<Camera>();

  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{overview, main, hook}));
  EXPECT_EQ(Camera::main(), main);
  EXPECT_EQ(Camera::Foremost(), hook);

  main->SetEnabled(false);
  EXPECT_EQ(Camera::main(), overview) << "no tagged camera left: the first one";
  main->SetEnabled(true);
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{overview, main, hook})) << "creation order, not enable order";

  hook->gameObject().SetActive(false);
  EXPECT_EQ(Camera::Foremost(), overview) << "equal depths: the first";

  rt().Destroy(&main->gameObject());
  Tick();
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{overview}));
  EXPECT_EQ(Camera::main(), overview);
  rt().Destroy(&overview->gameObject());
  Tick();
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::Foremost(), nullptr);
}

}  // namespace
