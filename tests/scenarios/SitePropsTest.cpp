// The props every shipped level is dressed with (its "Props" group: a road, site cabins, fences,
// cones, trees), in the play scene: they are drawn only, so they change neither the physics nor
// the site camera's framing; they stand outside the circle the jib and the largest load under it
// sweep, off every vehicle's and train's way, and in front of no load or zone as the site camera
// sees it, at a wide and a square-ish window; and some of them are in its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Camera.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/Screen.h"
#include "game/DropTarget.h"
#include "game/GlobalData.h"
#include "game/Grabbable.h"
#include "game/SiteCamera.h"
#include "game/scenery/SimpleWaypointMover.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

using host::Mat4;
using host::Vec3;
using V2 = glm::vec2;
using Footprint = std::array<V2, 4>;

// Metres a prop keeps clear of a vehicle's reach along its way.
constexpr float kWayMargin = 0.5f;
// A prop lower than this lies flat (a road, its markings): vehicles may drive over it.
constexpr float kFlat = 0.1f;

V2 Flat(const Vec3& p) { return {p.x, p.z}; }

float PointToSegment(V2 p, V2 a, V2 b) {
  const V2 ab = b - a;
  const float ll = glm::dot(ab, ab);
  const float t = ll > 0.0f ? std::clamp(glm::dot(p - a, ab) / ll, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

float Cross(V2 o, V2 a, V2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool Inside(V2 p, const Footprint& f) {
  bool negative = false, positive = false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const float c = Cross(f[i], f[(i + 1) % f.size()], p);
    negative |= c < 0.0f;
    positive |= c > 0.0f;
  }
  return !(negative && positive);
}

// Ground distance from the segment ab (a point when a == b) to a box's footprint; 0 when they meet.
float SegmentToFootprint(V2 a, V2 b, const Footprint& f) {
  if (Inside(a, f) || Inside(b, f)) return 0.0f;
  float d = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < f.size(); ++i) {
    const V2 u = f[i], v = f[(i + 1) % f.size()];
    const float c1 = Cross(u, v, a), c2 = Cross(u, v, b), c3 = Cross(a, b, u), c4 = Cross(a, b, v);
    if (((c1 > 0.0f) != (c2 > 0.0f)) && ((c3 > 0.0f) != (c4 > 0.0f)) && c1 != 0.0f && c2 != 0.0f) return 0.0f;
    d = std::min({d, PointToSegment(a, u, v), PointToSegment(b, u, v), PointToSegment(u, a, b), PointToSegment(v, a, b)});
  }
  return d;
}

// A drawn prop: its renderer's whole box (every part of its shape lies inside it).
struct Prop {
  std::string name;
  Mat4 box;
  Footprint footprint;
  float height;
};

std::vector<Prop> PropsOf(const host::Object& group) {
  std::vector<Prop> props;
  for (const host::MeshRenderer* mesh : group.GetComponentsInChildren<host::MeshRenderer>()) {
    Prop p{mesh->gameObject().name, mesh->BoxToWorldMatrix(), {}, 0.0f};
    const Vec3 corners[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}};
    for (int i = 0; i < 4; ++i) p.footprint[static_cast<std::size_t>(i)] = Flat(Vec3(p.box * host::Vec4(corners[i], 1.0f)));
    p.height = glm::length(Vec3(p.box[1]));
    props.push_back(p);
  }
  return props;
}

// Whether the segment ab passes through the box (a unit box under the matrix).
bool SegmentHitsBox(const Mat4& box, const Vec3& a, const Vec3& b) {
  const Vec3 e(glm::length(Vec3(box[0])), glm::length(Vec3(box[1])), glm::length(Vec3(box[2])));
  if (e.x < 1e-6f || e.y < 1e-6f || e.z < 1e-6f) return false;
  const Mat4 toBox = glm::inverse(box);
  const Vec3 p(toBox * host::Vec4(a, 1.0f)), q(toBox * host::Vec4(b, 1.0f));
  const Vec3 d = q - p;
  float t0 = 0.0f, t1 = 1.0f;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d[k]) < 1e-9f) {
      if (std::fabs(p[k]) > 0.5f) return false;
      continue;
    }
    float u = (-0.5f - p[k]) / d[k], v = (0.5f - p[k]) / d[k];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

// The corners of a collider's solid: a box's own, else its world bounds'.
std::vector<Vec3> Corners(const host::Collider& c) {
  std::vector<Vec3> out;
  const auto* box = dynamic_cast<const host::BoxCollider*>(&c);
  const host::Bounds b = c.bounds();
  for (int i = 0; i < 8; ++i) {
    const Vec3 s(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    out.push_back(box ? c.transform().TransformPoint(box->center + s * box->size) : b.center + 2.0f * s * b.extents);
  }
  return out;
}

// How far from `from`, over the ground, the solid colliders of an object and its children reach.
float ReachFrom(const host::Object& o, V2 from) {
  float reach = 0.0f;
  for (const host::Collider* c : o.GetComponentsInChildren<host::Collider>())
    if (!c->isTrigger)
      for (const Vec3& p : Corners(*c)) reach = std::max(reach, glm::length(Flat(p) - from));
  return reach;
}

class SitePropsTest : public jibtest::PlaySceneTest, public ::testing::WithParamInterface<std::string> {
 protected:
  ~SitePropsTest() override { host::Screen::Reset(); }
};

TEST_P(SitePropsTest, PropsAreDrawnOnlyAndKeepClearOfTheWorkAndTheSiteCamerasView) {
  host::Screen::SetSize(1280, 720);
  Play(GetParam());
  ASSERT_FALSE(HasFatalFailure());
  const host::Object* level = rt().FindWithTag("Level");
  ASSERT_NE(level, nullptr);
  const host::Transform* group = level->transform().Find("Props");
  ASSERT_NE(group, nullptr) << "the level has a Props group";
  const std::vector<Prop> props = PropsOf(group->gameObject());
  ASSERT_FALSE(props.empty());

  // Drawn only: nothing a load, the hook, the autopilot's way or the site camera's points see.
  EXPECT_TRUE(group->gameObject().GetComponentsInChildren<host::Collider>().empty());
  EXPECT_TRUE(group->gameObject().GetComponentsInChildren<host::Rigidbody>().empty());

  // The crane's swing: the slewing part's reach round the mast and the widest load hung under it.
  const host::Object* craneObject = rt().Find("Crane");
  ASSERT_NE(craneObject, nullptr);
  const host::Transform* crane = &craneObject->transform();
  const host::Transform* mast = crane->Find("Mast");
  const host::Transform* boom = crane->Find("Boom");
  ASSERT_TRUE(mast && boom);
  const V2 axis = Flat(mast->position());
  float widestLoad = 0.0f;
  std::vector<std::pair<std::string, Vec3>> targets;
  for (const Grabbable* load : rt().FindObjectsOfType<Grabbable>()) {
    widestLoad = std::max(widestLoad, ReachFrom(load->gameObject(), Flat(load->transform().position())));
    targets.emplace_back(load->gameObject().name, load->transform().position());
  }
  for (const DropTarget* zone : rt().FindObjectsOfType<DropTarget>())
    targets.emplace_back(zone->gameObject().name, zone->transform().position());
  const float swing = ReachFrom(boom->gameObject(), axis) + widestLoad;
  EXPECT_GT(swing, 30.0f) << "the jib reaches past the farthest loads";
  for (const Prop& p : props)
    EXPECT_GE(SegmentToFootprint(axis, axis, p.footprint), swing) << p.name << " stands inside the crane's swing";

  // Vehicles' and trains' ways: every leg of the route (and back to its start), as wide as the
  // vehicle reaches round its position.
  for (const SimpleWaypointMover* mover : rt().FindObjectsOfType<SimpleWaypointMover>()) {
    const float reach = ReachFrom(mover->gameObject(), Flat(mover->transform().position())) + kWayMargin;
    std::vector<V2> route;
    for (const auto& wp : mover->waypoints)
      if (wp) route.push_back(Flat(wp->position()));
    for (std::size_t i = 0; i < route.size(); ++i)
      for (const Prop& p : props) {
        if (p.height < kFlat) continue;
        EXPECT_GE(SegmentToFootprint(route[i], route[(i + 1) % route.size()], p.footprint), reach)
            << p.name << " stands in the way of " << mover->gameObject().name;
      }
  }

  auto* siteCamera = rt().FindObjectOfType<SiteCamera>();
  ASSERT_NE(siteCamera, nullptr);
  const host::Camera* cam = siteCamera->gameObject().GetComponent<host::Camera>();
  ASSERT_NE(cam, nullptr);
  for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 600}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    host::Screen::SetSize(width, height);
    Tick();
    const Vec3 eye = cam->transform().position();
    for (const auto& [name, at] : targets)
      for (const Prop& p : props) EXPECT_FALSE(SegmentHitsBox(p.box, eye, at)) << p.name << " hides " << name;
    // A player sees the site is lived in: some props are in the picture.
    const auto inView = [&](const Prop& p) {
      const Vec3 v = cam->WorldToViewportPoint(Vec3(p.box[3]));
      return v.z > cam->nearClipPlane && v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f;
    };
    EXPECT_TRUE(std::any_of(props.begin(), props.end(), inView));
  }

  // Taking the props away frames the site just the same.
  siteCamera->Frame();
  const Vec3 framedAt = cam->transform().position();
  rt().DestroyImmediate(&group->gameObject());  // no tick: a train moving on would move the framing
  ASSERT_EQ(level->transform().Find("Props"), nullptr);
  siteCamera->Frame();
  EXPECT_LT(glm::length(cam->transform().position() - framedAt), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, SitePropsTest, ::testing::ValuesIn(GlobalData::allLevels()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
