// The scene drawn off-screen and read back from the PNG: what is in front of the camera shows
// where the camera's own world-to-screen conversion says, lit by the scene's light.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/render/Overlay.h"
#include "engine/render/OverlayRenderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Light.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/Screen.h"
#include "engine/ui/SpriteRenderer.h"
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



class ScreenshotTest : public jibtest::RuntimeTest {
 protected:
  static void SetUpTestSuite() { available_ = rendertest::OffscreenGlAvailable(why_); }

  ScreenshotTest() {
    host::Screen::Reset();
    host::Overlay::Clear();
    dir_ = std::filesystem::temp_directory_path() /
           ("jib-render-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  ~ScreenshotTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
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
    light->ambient = Color(0.2f, 0.2f, 0.2f);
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
  std::filesystem::path dir_;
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
    EXPECT_TRUE(Near(png.At(x, y), kSkyRgb)) << "corner " << x << ", " << y;

  // The cable shows where the projection puts it, and not at its mirror images.
  const auto [lx, ly] = PixelOf({1.4f, 1.0f, 5});
  EXPECT_GT(lx, kWidth / 2);
  EXPECT_GT(ly, kHeight / 2);
  EXPECT_TRUE(Near(png.At(lx, ly), {0, 255, 0}, 40)) << "cable at " << lx << ", " << ly;
  EXPECT_TRUE(Near(png.At(kWidth - 1 - lx, ly), kSkyRgb)) << "no cable mirrored left-right";
  EXPECT_TRUE(Near(png.At(lx, kHeight - 1 - ly), kSkyRgb)) << "no cable mirrored up-down";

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
  EXPECT_TRUE(Near(png.At(kWidth - 2, kHeight - 2), kSkyRgb));
}

TEST_F(ScreenshotTest, OverlayShapesUseBottomUpPixels) {
  if (!host::OverlayRenderer::available()) GTEST_SKIP() << "built without Dear ImGui: link PkgConfig::IMGUI into host_render";
  BuildScene();
  host::Overlay::Rect({4, 4}, {24, 24}, Color(0, 1, 0));
  host::Overlay::Text({100, 170}, "Jibstack", Color(1, 1, 1), 24);
  const Png png = Shoot("overlay.png");
  ASSERT_EQ(png.width, kWidth);
  EXPECT_TRUE(Near(png.At(14, 14), {0, 255, 0}, 4)) << "lower-left square";
  EXPECT_TRUE(Near(png.At(14, kHeight - 15), kSkyRgb)) << "not at the top";
  int bright = 0;
  for (int y = 146; y < 170; ++y)
    for (int x = 100; x < 200; ++x) bright += png.At(x, y)[1] > 200 ? 1 : 0;
  EXPECT_GT(bright, 30) << "text hangs down from its top-left corner";
  EXPECT_TRUE(host::Overlay::Queued().empty()) << "drawn shapes are consumed";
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
