// Scenery that casts no shadow (MeshRenderer::castShadows off) stays out of the site the shadow
// map covers: however far off it stands, the shadows of the work keep their detail, where the
// same scenery casting would spread the map over itself. Out of the camera's view it is not
// drawn at all, while what casts a shadow is drawn wherever it stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/Offscreen.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Screen.h"
#include "tests/engine/render/OffscreenGl.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::Color;
using host::Vec3;

constexpr int kSize = 160;

class ShadowCastersTest : public jibtest::RuntimeTest {
 protected:
  static void SetUpTestSuite() { available_ = rendertest::OffscreenGlAvailable(why_); }
  void SetUp() override {
    if (!available_) GTEST_SKIP() << why_;
  }
  ~ShadowCastersTest() override { host::Screen::Reset(); }

  host::MeshRenderer* Box(const char* name, const Vec3& at, const Vec3& size, const Color& color) {
    host::Object* o = Make(name);
    o->transform().SetPosition(at);
    auto* mesh = o->AddComponent<host::MeshRenderer>();
    mesh->size = size;
    mesh->color = color;
    return mesh;
  }

  // The frame's pixels (RGBA, bottom row first).
  std::vector<std::uint8_t> Draw() {
    host::OffscreenTarget target(kSize, kSize);
    EXPECT_TRUE(target.complete());
    host::Screen::SetSize(kSize, kSize);
    host::SceneRenderer renderer;
    EXPECT_TRUE(renderer.InitWith(host::SettingsFor(host::RenderQuality::Low)));
    renderer.Draw(rt(), kSize, kSize);
    casters = renderer.lastCounts().shadowCasters;
    boxes = renderer.lastCounts().boxes;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    host::Screen::Reset();
    return rgba;
  }

  static bool available_;
  static std::string why_;
  int casters = 0;
  int boxes = 0;
};
bool ShadowCastersTest::available_ = false;
std::string ShadowCastersTest::why_;

TEST_F(ShadowCastersTest, SceneryThatCastsNoShadowLeavesTheWorksShadowsAsSharp) {
  host::OffscreenContext context;
  ASSERT_TRUE(context.Open());
  // Looking straight down on a plate of ground under a sun well off overhead; a slab over the
  // plate casts the shadow watched, beside it in the picture.
  host::Object* camObject = Make("Camera");
  camObject->transform().SetPosition({0, 20, 0});
  camObject->transform().SetEulerAngles({90, 0, 0});
  camObject->AddComponent<host::Camera>()->fieldOfView = 40;
  host::Object* sun = Make("Sun");
  sun->transform().SetEulerAngles({60, 30, 0});
  sun->AddComponent<host::Light>();
  Box("Ground", {0, -0.5f, 0}, {200, 1, 200}, Color(0.8f, 0.8f, 0.8f));
  Box("Slab", {-3, 3, 0}, {6, 0.5f, 6}, Color(0.3f, 0.3f, 0.8f));
  const std::vector<std::uint8_t> work = Draw();
  const int workCasters = casters;

  // A tree standing well off: drawn (off the picture) and its box counted, but it casts nothing.
  host::MeshRenderer* tree = Box("Tree", {70, 4, 60}, {4, 8, 4}, Color(0.2f, 0.5f, 0.2f));
  tree->castShadows = false;
  const std::vector<std::uint8_t> withTree = Draw();
  EXPECT_EQ(casters, workCasters);
  EXPECT_EQ(withTree, work) << "the slab's shadow is drawn texel for texel as before";

  // The same tree casting a shadow spreads the map over it, and the shadow's edge moves.
  tree->castShadows = true;
  const std::vector<std::uint8_t> spread = Draw();
  EXPECT_EQ(casters, workCasters + 1);
  EXPECT_NE(spread, work);
}

struct ViewCase {
  const char* where;
  Vec3 at;
  bool castShadows;
  bool drawn;
};

TEST_F(ShadowCastersTest, WhatCastsNoShadowIsDrawnOnlyWhereTheCameraSeesIt) {
  host::OffscreenContext context;
  ASSERT_TRUE(context.Open());
  // Looking along +Z from the origin, a sun behind the camera.
  Make("Camera")->AddComponent<host::Camera>()->fieldOfView = 60;
  Make("Sun")->transform().SetEulerAngles({30, 0, 0});
  rt().Find("Sun")->AddComponent<host::Light>();
  const ViewCase cases[] = {
      // where                          at              castShadows  drawn
      {"ahead",                         {0, 0, 20},     false,       true},
      {"straddling the picture's edge", {13, 0, 20},    false,       true},
      {"behind the camera",             {0, 0, -20},    false,       false},
      {"far off to the side",           {60, 0, 20},    false,       false},
      {"above the picture",             {0, 40, 20},    false,       false},
      {"behind, casting",               {0, 0, -20},    true,        true},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.where);
    host::MeshRenderer* tree = Box("Tree", c.at, {4, 8, 4}, Color(0.2f, 0.5f, 0.2f));
    tree->castShadows = c.castShadows;
    Draw();
    EXPECT_EQ(boxes, c.drawn ? 1 : 0);
    rt().DestroyImmediate(&tree->gameObject());
  }
}

}  // namespace
