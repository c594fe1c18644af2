// The shipped site as a player sees it: a load hanging from the hook shadows the ground under it
// (a picture of the sandbox scene, drawn off-screen), and over the shipped levels and the crane
// what lies flat on the ground (slabs, roads, markings, gravel) stands clear of the ground's top
// and of each other, so none of them flickers through another (depth fighting).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Screen.h"
#include "game/GlobalData.h"
#include "tests/engine/render/OffscreenGl.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Vec3;
using rendertest::Png;
using rendertest::Rgb;

class SiteLookTest : public jibtest::GameTest {
 protected:
  static void SetUpTestSuite() { available_ = rendertest::OffscreenGlAvailable(why_); }
  SiteLookTest() {
    host::InstallPrefs(nullptr);
    host::Resources::SetRoot(jibtest::ContentDir());
  }
  ~SiteLookTest() override {
    host::Resources::Clear();
  }
  static bool available_;
  static std::string why_;
  rendertest::PictureDir dir_{"jib-site-"};
};
bool SiteLookTest::available_ = false;
std::string SiteLookTest::why_;

// The shipped sandbox with a load hanging from the hook and the sun high to one side: its shadow
// falls on the ground below it, and goes when the load is taken away.
TEST_F(SiteLookTest, AHangingLoadShadowsTheGroundUnderIt) {
  if (!available_) GTEST_SKIP() << why_;
  ASSERT_TRUE(host::InstallContentScenes(rt()));
  ASSERT_TRUE(rt().LoadSceneNow("Test"));
  Tick();  // the cameras settle on the site camera
  host::Object* sun = rt().Find("Sun");
  host::Object* load = rt().Find("Box001");
  host::Object* hook = rt().Find("Hook");
  ASSERT_TRUE(sun && load && hook);
  // Across the jib (which runs along x), so the jib's own shadow falls well aside of the load's.
  sun->transform().SetEulerAngles({75, 0, 0});
  const Vec3 hookAt = hook->transform().position();
  const Vec3 hanging = Vec3(hookAt.x, 8.0f, hookAt.z);  // on a long cable, its shadow well apart from the hook's
  load->transform().SetPosition(hanging);
  if (auto* body = load->GetComponent<host::Rigidbody>()) body->isKinematic = true;
  const host::Camera* camera = host::Camera::Foremost();
  ASSERT_NE(camera, nullptr);

  // Where the sun's ray through the load meets the ground (its top at y = 0).
  const Vec3 sunDirection = sun->GetComponent<host::Light>()->direction();
  const Vec3 under = hanging + sunDirection * (-hanging.y / sunDirection.y);
  constexpr int kW = 640, kH = 360;
  const auto pixelOf = [&](const Vec3& world) {
    host::Screen::SetSize(kW, kH);
    const Vec3 p = camera->WorldToScreenPoint(world);
    host::Screen::Reset();
    return std::pair{static_cast<int>(p.x), static_cast<int>(p.y)};
  };
  const auto brightness = [](const Rgb& c) { return c[0] + c[1] + c[2]; };
  const auto shoot = [&](const char* name) {
    EXPECT_TRUE(host::RenderScreenshot(rt(), dir_ / name, kW, kH));
    return rendertest::LoadPng(dir_ / name);
  };
  const Png shadowed = shoot("shadow.png");
  ASSERT_EQ(shadowed.width, kW);
  const auto [ux, uy] = pixelOf(under);
  ASSERT_TRUE(ux > 0 && ux < kW && uy > 0 && uy < kH) << "the spot under the load is in view";
  const int dark = brightness(shadowed.At(ux, uy));
  for (const Vec3& aside : {Vec3(-3, 0, 0), Vec3(3, 0, 0), Vec3(0, 0, -3)}) {
    const auto [ax, ay] = pixelOf(under + aside);
    EXPECT_LT(dark * 10, brightness(shadowed.At(ax, ay)) * 7) << "the ground 3 m aside (" << aside.x << ", " << aside.z
                                                              << ") is lit, the spot under the load is not";
  }

  load->transform().SetPosition(hanging + Vec3(0, 0, -40));
  const Png clear = shoot("clear.png");
  ASSERT_EQ(clear.width, kW);
  const auto [sx, sy] = pixelOf(under + Vec3(3, 0, 0));
  EXPECT_GT(brightness(clear.At(ux, uy)) * 10, brightness(shadowed.At(sx, sy)) * 8)
      << "with the load gone the spot is lit like the ground beside it: the darkness was the load's";
}

// The ground's top is y = 0. Depth resolution at the far side of a level from the site camera is
// a few millimetres, so surfaces keep at least this apart.
constexpr float kClearance = 0.01f;

struct Surface {
  std::string name;
  Vec3 lo, hi;  // world box
};

void Collect(host::Object& object, std::vector<Surface>& out) {
  for (const auto& c : object.components())
    if (const auto* mesh = dynamic_cast<const host::MeshRenderer*>(c.get())) {
      const host::Mat4 m = mesh->BoxToWorldMatrix();
      const Vec3 centre(m[3]);
      const Vec3 half = 0.5f * (glm::abs(Vec3(m[0])) + glm::abs(Vec3(m[1])) + glm::abs(Vec3(m[2])));
      out.push_back({object.name, centre - half, centre + half});
    }
  for (host::Transform* child : object.transform().children()) Collect(child->gameObject(), out);
}

TEST_F(SiteLookTest, FlatThingsStandClearOfTheGroundAndOfEachOther) {
  std::vector<std::string> templates = {"Prefabs/Crane"};
  for (const std::string& level : GlobalData::allLevels()) templates.push_back("Levels/" + level);
  ASSERT_GT(templates.size(), 1u);
  for (const std::string& path : templates) {
    std::vector<host::ContentError> errors;
    host::Object* root = host::BuildTemplate(path, rt().assetScene(), errors);
    ASSERT_NE(root, nullptr) << path;
    std::vector<Surface> surfaces;
    Collect(*root, surfaces);
    for (const Surface& s : surfaces) {
      const bool onTheGround = std::abs(s.lo.y) < kClearance && s.hi.y - s.lo.y < 0.5f;
      if (onTheGround) {
        EXPECT_GE(s.hi.y, 2.0f * kClearance) << path << ": " << s.name << " lies in the ground's top";
      }
    }
    for (std::size_t i = 0; i < surfaces.size(); ++i)
      for (std::size_t j = i + 1; j < surfaces.size(); ++j) {
        const Surface& a = surfaces[i];
        const Surface& b = surfaces[j];
        const float overlapX = std::min(a.hi.x, b.hi.x) - std::max(a.lo.x, b.lo.x);
        const float overlapZ = std::min(a.hi.z, b.hi.z) - std::max(a.lo.z, b.lo.z);
        if (overlapX <= 0.01f || overlapZ <= 0.01f) continue;
        EXPECT_GE(std::abs(a.hi.y - b.hi.y), kClearance)
            << path << ": the tops of " << a.name << " and " << b.name << " meet at y " << a.hi.y;
      }
    host::DiscardTrees({root});
  }
}

}  // namespace
