// The scene drawn off-screen and read back from the PNG: what is in front of the camera shows
// where the camera's own world-to-screen conversion says, lit by the scene's light.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>

#include <epoxy/gl.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Offscreen.h"
#include "engine/render/Overlay.h"
#include "engine/render/OverlayRenderer.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShadowFit.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/LineRenderer.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Screen.h"
#include "engine/scene/SpriteRenderer.h"
#include "tests/engine/render/OffscreenGl.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::Color;
using host::Vec3;
using rendertest::Near;
using rendertest::Png;
using rendertest::Rgb;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
const Color kSky{0.1f, 0.2f, 0.6f, 1.0f};
const Rgb kSkyRgb{26, 51, 153};

// Under a sun the sky is a gradient from the clear colour: blue above the other channels.
::testing::AssertionResult IsSky(const Rgb& c) {
  if (c[2] > c[0] + 15 && c[2] > c[1] + 10) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << c[0] << ", " << c[1] << ", " << c[2] << "), not sky";
}


class ScreenshotTest : public jibtest::RuntimeTest {
 protected:
  static void SetUpTestSuite() { available_ = rendertest::OffscreenGlAvailable(why_); }

  ScreenshotTest() {
    host::Screen::Reset();
    host::Overlay::Clear();
  }
  ~ScreenshotTest() override {
    host::Screen::Reset();
    host::Overlay::Clear();
  }
  void SetUp() override {
    if (!available_) GTEST_SKIP() << why_;
  }

  // A camera at the origin looking along +Z over a sky-blue clear colour, a sun shining along
  // +Z (straight onto the faces the camera sees), a red box 5 m ahead.
  void BuildScene() {
    host::Object* camObject = Make("Camera");
    camera = camObject->AddComponent<host::Camera>();
    camera->clearColor = kSky;
    light = Make("Sun")->AddComponent<host::Light>();
    light->color = Color(1, 1, 1);
    light->intensity = 1.0f;
    light->ambient = light->groundAmbient = Color(0.2f, 0.2f, 0.2f);
    host::Object* crate = Make("Crate");
    crate->transform().SetPosition({0, 0, 5});
    box = crate->AddComponent<host::MeshRenderer>();
    box->color = Color(1, 0, 0);
  }

  // Where the camera says a world point lands in a kWidth x kHeight picture.
  std::pair<int, int> PixelOf(const Vec3& world) const {
    host::Screen::SetSize(kWidth, kHeight);
    const Vec3 s = camera->WorldToScreenPoint(world);
    host::Screen::Reset();
    return {static_cast<int>(s.x), static_cast<int>(s.y)};
  }

  Png Shoot(const char* name) {
    const std::filesystem::path path = dir_ / name;
    EXPECT_TRUE(host::RenderScreenshot(rt(), path, kWidth, kHeight));
    return rendertest::LoadPng(path);
  }

  static bool available_;
  static std::string why_;
  rendertest::PictureDir dir_{"jib-render-"};
  host::Camera* camera = nullptr;
  host::Light* light = nullptr;
  host::MeshRenderer* box = nullptr;
};
bool ScreenshotTest::available_ = false;
std::string ScreenshotTest::why_;

TEST_F(ScreenshotTest, BoxLineAndSpriteLandWhereTheCameraProjectsThem) {
  BuildScene();
  // A green cable right of and above the box, and a four-colour picture below left.
  auto* line = Make("Cable")->AddComponent<host::LineRenderer>();
  line->SetPositions({{0.8f, 1.0f, 5}, {2.0f, 1.0f, 5}});
  line->startWidth = line->endWidth = 0.12f;
  line->color = Color(0, 1, 0);
  auto picture = std::make_shared<host::Picture>();
  picture->path = "Sprites/Quadrants";
  picture->width = picture->height = 2;
  picture->rgba = {255, 255, 255, 255, /**/ 255, 255, 0, 255,   // top row: white, yellow
                   255, 0, 255, 255, /**/ 0, 255, 255, 255};    // bottom row: magenta, cyan
  host::Object* sign = Make("Sign");
  sign->transform().SetPosition({-1.6f, -0.9f, 5});
  auto* sprite = sign->AddComponent<host::SpriteRenderer>();
  sprite->picture = picture;

  const Png png = Shoot("scene.png");
  ASSERT_EQ(png.width, kWidth);
  ASSERT_EQ(png.height, kHeight);
  EXPECT_EQ(host::Screen::width(), host::Screen::kDefaultWidth) << "Screen is given back";

  const Rgb centre = png.At(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre[0], 200) << "the lit box face is red";
  EXPECT_LT(centre[1], 40);
  EXPECT_LT(centre[2], 40);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1}, std::pair{kWidth - 1, kHeight - 1}})
    EXPECT_TRUE(IsSky(png.At(x, y))) << "corner " << x << ", " << y;

  // The cable shows where the projection puts it, and not at its mirror images.
  const auto [lx, ly] = PixelOf({1.4f, 1.0f, 5});
  EXPECT_GT(lx, kWidth / 2);
  EXPECT_GT(ly, kHeight / 2);
  EXPECT_TRUE(Near(png.At(lx, ly), {0, 255, 0}, 40)) << "cable at " << lx << ", " << ly;
  EXPECT_TRUE(IsSky(png.At(kWidth - 1 - lx, ly))) << "no cable mirrored left-right";
  EXPECT_TRUE(IsSky(png.At(lx, kHeight - 1 - ly))) << "no cable mirrored up-down";

  // The picture is upright and unmirrored: its top-left texel at the sprite's top left.
  struct Quadrant {
    float dx, dy;
    Rgb colour;
  };
  for (const Quadrant q : {Quadrant{-0.25f, 0.25f, {255, 255, 255}}, Quadrant{0.25f, 0.25f, {255, 255, 0}},
                           Quadrant{-0.25f, -0.25f, {255, 0, 255}}, Quadrant{0.25f, -0.25f, {0, 255, 255}}}) {
    const auto [sx, sy] = PixelOf({-1.6f + q.dx, -0.9f + q.dy, 5});
    EXPECT_TRUE(Near(png.At(sx, sy), q.colour, 30)) << "quadrant " << q.dx << ", " << q.dy;
  }
}

// A shape's second material: a wheel facing the camera shows its tyre in color and its hub, in the
// middle, in trimColor, both in the same light.
TEST_F(ScreenshotTest, AShapesTrimIsDrawnInItsTrimColour) {
  BuildScene();
  box->shape = host::MeshRenderer::Shape::Wheel;
  box->size = {2, 2, 0.3f};  // the axle along z, towards the camera
  box->trimColor = Color(0, 1, 0);
  const Png png = Shoot("wheel.png");
  ASSERT_EQ(png.width, kWidth);
  const auto [hx, hy] = PixelOf({0, 0, 4.85f});
  const Rgb hub = png.At(hx, hy);
  EXPECT_GT(hub[1], 200) << "the hub is green";
  EXPECT_LT(hub[0], 40);
  const auto [tx, ty] = PixelOf({0.8f, 0, 4.85f});
  const Rgb tyre = png.At(tx, ty);
  EXPECT_GT(tyre[0], 200) << "the tyre is red";
  EXPECT_LT(tyre[1], 40);
  EXPECT_TRUE(IsSky(png.At(PixelOf({1.2f, 0, 4.85f}).first, ty))) << "nothing past the tyre";
}

TEST_F(ScreenshotTest, LightFromBehindLeavesOnlyAmbientAndTheViewportRectHoldsTheView) {
  BuildScene();
  light->transform().SetEulerAngles({0, 180, 0});  // shining back towards the camera
  camera->rect = {0.5f, 0, 0.5f, 1};
  const Png png = Shoot("backlit.png");
  ASSERT_EQ(png.width, kWidth);

  const auto [bx, by] = PixelOf({0, 0, 5});
  EXPECT_NEAR(bx, kWidth * 3 / 4, 1) << "the box sits in the middle of the camera's half";
  const Rgb face = png.At(bx, by);
  EXPECT_NEAR(face[0], 51, 12) << "ambient 0.2 of full red";
  EXPECT_LT(face[1], 20);
  EXPECT_TRUE(Near(png.At(kWidth / 4, kHeight / 2), {0, 0, 0}, 2)) << "outside the camera's rectangle";
  EXPECT_TRUE(IsSky(png.At(kWidth - 2, kHeight - 2)));
}

TEST_F(ScreenshotTest, OverlayShapesUseBottomUpPixels) {
  if (!host::OverlayRenderer::available()) GTEST_SKIP() << "built without Dear ImGui: link PkgConfig::IMGUI into host_render";
  BuildScene();
  host::Overlay::Rect({4, 4}, {24, 24}, Color(0, 1, 0));
  host::Overlay::Text({100, 170}, "Jibstack", Color(1, 1, 1), 24);
  const Png png = Shoot("overlay.png");
  ASSERT_EQ(png.width, kWidth);
  EXPECT_TRUE(Near(png.At(14, 14), {0, 255, 0}, 4)) << "lower-left square";
  EXPECT_TRUE(IsSky(png.At(14, kHeight - 15))) << "not at the top";
  int bright = 0;
  for (int y = 146; y < 170; ++y)
    for (int x = 100; x < 200; ++x) bright += png.At(x, y)[1] > 200 ? 1 : 0;
  EXPECT_GT(bright, 30) << "text hangs down from its top-left corner";
  EXPECT_TRUE(host::Overlay::Queued().empty()) << "drawn shapes are consumed";
}

TEST_F(ScreenshotTest, UnderASunTheSkyDeepensOverheadAndFarThingsFadeIntoHaze) {
  BuildScene();
  // A box 400 m off, 80 m across: the same size in the picture as one 5 m off and 1 m across.
  host::Object* far = Make("FarCrate");
  far->transform().SetPosition({2.0f * 80.0f, 0, 400});
  auto* farBox = far->AddComponent<host::MeshRenderer>();
  farBox->size = Vec3(80.0f);
  farBox->color = Color(1, 0, 0);
  const Png png = Shoot("haze.png");
  ASSERT_EQ(png.width, kWidth);

  const Rgb top = png.At(kWidth / 4, kHeight - 2), low = png.At(kWidth / 4, kHeight / 2 + 3);
  EXPECT_GT(top[2] - top[0], low[2] - low[0] + 20) << "deeper blue overhead than near the horizon";
  const auto [nx, ny] = PixelOf({0, 0, 5});
  const auto [fx, fy] = PixelOf({2.0f * 80.0f, 0, 400});
  const Rgb nearFace = png.At(nx, ny), farFace = png.At(fx, fy);
  EXPECT_GT(nearFace[0], 200);
  EXPECT_LT(nearFace[2], 30) << "5 m off: hardly any haze";
  EXPECT_GT(farFace[2], nearFace[2] + 80) << "400 m off: mostly the haze's colour";
  EXPECT_LT(farFace[0], nearFace[0] - 30);

  // A scene without a sun keeps the camera's plain clear colour behind it.
  light->SetEnabled(false);
  const Png plain = Shoot("plain.png");
  ASSERT_EQ(plain.width, kWidth);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, kHeight - 1}, std::pair{kWidth / 4, kHeight / 2 + 3}})
    EXPECT_TRUE(Near(plain.At(x, y), kSkyRgb)) << x << ", " << y;
}

TEST(ShadowFitTest, EveryCornerOfTheSiteIsInTheMapAndNothingIsNaN) {
  struct Case {
    const char* what;
    Vec3 lo, hi, sun;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      // what                          lo                  hi                 sun
      {"a site under a slanting sun",  {-30, 0, -20},      {40, 32, 25},      {0.37f, -0.77f, 0.53f}},
      {"a zero-size bound",            {5, 2, 5},          {5, 2, 5},         {0.37f, -0.77f, 0.53f}},
      {"a flat bound",                 {-10, 0, -10},      {10, 0, 10},       {0.2f, -0.9f, 0.1f}},
      {"the sun straight down",        {-10, 0, -10},      {10, 30, 10},      {0, -1, 0}},
      {"the sun straight up",          {-10, 0, -10},      {10, 30, 10},      {0, 1, 0}},
      {"no sun direction at all",      {-10, 0, -10},      {10, 30, 10},      {0, 0, 0}},
      {"a sun direction that is NaN",  {-10, 0, -10},      {10, 30, 10},      {nan, -1, 0}},
      {"corners given the wrong way",  {10, 30, 10},       {-10, 0, -10},     {0.37f, -0.77f, 0.53f}},
      {"a site far from the origin",   {5000, 0, 5000},    {5060, 30, 5040},  {0.37f, -0.77f, 0.53f}},
  };
  for (const Case& c : cases) {
    const host::ShadowFit fit = host::FitSunShadow(c.lo, c.hi, c.sun, 1024);
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 4; ++row) ASSERT_TRUE(std::isfinite(fit.viewProjection[col][row])) << c.what;
    EXPECT_GT(fit.texelMetres, 0.0f) << c.what;
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner((i & 1) ? c.hi.x : c.lo.x, (i & 2) ? c.hi.y : c.lo.y, (i & 4) ? c.hi.z : c.lo.z);
      const host::Vec4 p = fit.viewProjection * host::Vec4(corner, 1.0f);
      for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(p[k] / p.w), 1.0f) << c.what << ", corner " << i;
    }
  }
  // A little more site gives the same map, so shadows stand still while a crane slews.
  const host::ShadowFit a = host::FitSunShadow({-30, 0, -20}, {40, 32, 25}, {0.37f, -0.77f, 0.53f}, 1024);
  const host::ShadowFit b = host::FitSunShadow({-30, 0, -20}, {40.2f, 32, 25.1f}, {0.37f, -0.77f, 0.53f}, 1024);
  EXPECT_EQ(a.texelMetres, b.texelMetres);
}

TEST_F(ScreenshotTest, AOnePixelPictureIsTheMiddleOfALargerOne) {
  BuildScene();
  EXPECT_TRUE(host::RenderScreenshot(rt(), dir_ / "one.png", 1, 1));
  const Png one = rendertest::LoadPng(dir_ / "one.png");
  ASSERT_EQ(one.width, 1);
  EXPECT_TRUE(Near(one.At(0, 0), Shoot("square.png").At(kWidth / 2, kHeight / 2), 40)) << "the lit box, not black or noise";
}

// Along rows crossing a tilted box's edge: smoothing leaves pixels between sky and box there.
TEST_F(ScreenshotTest, EdgesAreSmoothedByEachPresetThatAsksForIt) {
  BuildScene();
  box->transform().SetEulerAngles({0, 0, 30});
  light->shadows = false;
  host::OffscreenContext context;
  ASSERT_TRUE(context.Open());
  const auto rowsWithABlendedEdge = [&](const host::QualitySettings& settings) {
    host::OffscreenTarget target(kWidth, kHeight);
    EXPECT_TRUE(target.complete());
    host::Screen::SetSize(kWidth, kHeight);
    host::SceneRenderer renderer;
    EXPECT_TRUE(renderer.InitWith(settings));
    renderer.Draw(rt(), kWidth, kHeight);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    host::Screen::Reset();
    const auto green = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4 + 1]; };
    int blended = 0;
    for (int y = kHeight / 2 - 10; y < kHeight / 2 + 10; ++y) {
      int x = 0;
      while (x < kWidth && green(x, y) >= 20) ++x;  // the first pixel of the box on this row
      if (x > 0 && x < kWidth && green(x - 1, y) > 25 && green(x - 1, y) < 95) ++blended;
    }
    return blended;
  };
  host::QualitySettings none = host::SettingsFor(host::RenderQuality::Low);
  host::QualitySettings msaa = host::SettingsFor(host::RenderQuality::High);
  host::QualitySettings fxaa = msaa;
  fxaa.msaaSamples = 1;
  EXPECT_LE(rowsWithABlendedEdge(none), 2) << "the low preset leaves edges hard";
  EXPECT_GE(rowsWithABlendedEdge(msaa), 12) << "multisampled";
  EXPECT_GE(rowsWithABlendedEdge(fxaa), 8) << "smoothed after drawing where there is no multisampling";
}

TEST_F(ScreenshotTest, RefusesBadSizesAndUnwritablePaths) {
  BuildScene();
  host::LogCapture log;
  EXPECT_FALSE(host::RenderScreenshot(rt(), dir_ / "zero.png", 0, 100));
  EXPECT_FALSE(host::RenderScreenshot(rt(), dir_ / "huge.png", 100000, 100));
  EXPECT_FALSE(host::RenderScreenshot(rt(), dir_ / "no" / "such" / "folder.png", 64, 64));
  EXPECT_EQ(log.Count(host::LogLevel::Error), 3);
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "folder.png"));
}

}  // namespace
