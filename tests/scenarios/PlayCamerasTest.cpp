// The play scene's cameras on the shipped levels: the site camera frames every load and zone of
// every level with little sky, at a wide and a square-ish window; the hook camera keeps the hook at
// the centre of a straight-down picture while the crane moves; the orbit camera, turned and zoomed
// all round a hook lowered to the ground, never goes below the ground or into the tower.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/InputDevices.h"
#include "engine/scene/Camera.h"
#include "engine/scene/LineRenderer.h"
#include "engine/scene/Screen.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/CameraController.h"
#include "game/Compass.h"
#include "game/DropTarget.h"
#include "game/GlobalData.h"
#include "game/Grabbable.h"
#include "game/HoldTimerUI.h"
#include "game/ObjectiveGuide.h"
#include "game/OrbitCamera.h"
#include "game/ProgressKeys.h"
#include "tests/engine/render/TouchEvents.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

using host::Vec3;

// The scene's cameras in cycling order (PlayLevel.json).
constexpr int kSiteCamera = 0;
constexpr int kHookCamera = 2;
constexpr int kOrbitCamera = 3;

struct WindowSize {
  int width, height;
};
constexpr WindowSize kWindows[] = {
    // width  height
    {1280, 720},
    {800, 600},
};

class PlayCamerasTest : public jibtest::PlaySceneTest {
 protected:
  ~PlayCamerasTest() override { host::Screen::Reset(); }

  // Plays `level` starting on the camera at `index` of the cycle.
  void PlayOn(const std::string& level, int index) {
    pendingCamera_ = index;
    Play(level);
  }
  void Play(const std::string& level) {
    PlaySceneTest::Play(level);
    if (HasFatalFailure()) return;
    if (pendingCamera_ > 0) {
      auto* cams = rt().FindObjectOfType<CameraController>();
      ASSERT_NE(cams, nullptr);
      while (cams->currentCamera != pendingCamera_) cams->SwitchCamera();
      Tick(30);  // past the switch's ease
    }
  }
  host::Camera* Current() const { return CameraController::currentCam.get(); }
  const host::Collider* Part(const char* path) const {
    const host::Object* crane = runtime_->Find("Crane");
    const host::Transform* t = crane ? crane->transform().Find(path) : nullptr;
    return t ? t->gameObject().GetComponent<host::Collider>() : nullptr;
  }
  host::Bounds GroundTop() const {
    const host::Object* g = runtime_->FindWithTag("Ground");
    const host::Collider* c = g ? g->GetComponent<host::Collider>() : nullptr;
    return c ? c->bounds() : host::Bounds{};
  }

  int pendingCamera_ = 0;
};

// The share of the camera's picture, sampled on a grid of pixels, whose view rays do not meet the
// top of the ground within the far plane.
float SkyShare(const host::Camera& cam, const host::Bounds& ground) {
  constexpr int kGrid = 40;
  const Vec3 eye = cam.transform().position();
  const float top = ground.max().y;
  int sky = 0;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      const Vec3 screen((static_cast<float>(i) + 0.5f) * static_cast<float>(cam.pixelWidth()) / kGrid,
                        (static_cast<float>(j) + 0.5f) * static_cast<float>(cam.pixelHeight()) / kGrid, 10.0f);
      const Vec3 dir = cam.ScreenToWorldPoint(screen) - eye;
      bool onGround = false;
      if (dir.y < 0.0f) {
        const float s = (top - eye.y) / dir.y;
        const Vec3 hit = eye + dir * s;
        onGround = s > 0.0f && glm::length(hit - eye) <= cam.farClipPlane &&
                 std::fabs(hit.x - ground.center.x) <= ground.extents.x && std::fabs(hit.z - ground.center.z) <= ground.extents.z;
      }
      if (!onGround) ++sky;
    }
  return static_cast<float>(sky) / (kGrid * kGrid);
}

// Axis settings held for a while: the crane's three and the view's own.
struct DrivePhase {
  float seconds;
  float yaw, trolley, pulley;        // the crane's axes
  float dragX, dragY, zoom;          // the view's, per frame
};
constexpr DrivePhase kDrive[] = {
    // s    yaw   trolley pulley  dragX  dragY  zoom
    {2.0f, 1.0f, 0.0f, -1.0f, 0.05f, 0.00f, 0.0f},   // slew while lowering, turn the view
    {2.0f, 0.0f, 1.0f, -1.0f, 0.05f, 0.02f, 1.0f},   // trolley out, view lower and nearer
    {3.0f, -1.0f, -1.0f, -1.0f, -0.07f, 0.03f, -1.0f},  // hook down to the ground, view far and low
    {2.0f, 0.0f, -1.0f, 0.0f, 0.09f, -0.04f, 0.0f},  // trolley in to the tower, view high
    {2.0f, -1.0f, 0.0f, 1.0f, 0.11f, 0.05f, -1.0f},  // slew back and up, all the way round
    {1.0f, 0.0f, 0.0f, 0.0f, 0.00f, 0.00f, 0.0f},    // swinging to rest
};

// Drives the crane and the view through kDrive, calling check after every frame.
template <class Check>
void Drive(jibtest::PlaySceneTest& t, host::Runtime& rt, Check check) {
  for (const DrivePhase& p : kDrive) {
    host::InputState& in = rt.input();
    in.SetAxis("Yaw", p.yaw);
    in.SetAxis("Trolley", p.trolley);
    in.SetAxis("Pulley", p.pulley);
    in.SetAxis(OrbitCamera::kDragX, p.dragX);
    in.SetAxis(OrbitCamera::kDragY, p.dragY);
    in.SetAxis(OrbitCamera::kZoom, p.zoom);
    for (int f = 0; f < static_cast<int>(p.seconds * 60.0f); ++f) {
      rt.Tick(jibtest::kFrame);
      check();
      if (t.HasFailure()) return;
    }
  }
}

TEST_F(PlayCamerasTest, TheHookCameraLooksStraightDownWithTheHookAtTheCentre) {
  PlayOn("Level1", kHookCamera);
  ASSERT_FALSE(HasFatalFailure());
  const host::Camera* cam = Current();
  ASSERT_NE(cam, nullptr);
  ASSERT_EQ(cam->gameObject().name, "HookCamera");
  const host::Transform* hookT = rt().Find("Crane")->transform().Find("Hook");
  ASSERT_NE(hookT, nullptr);
  const host::Object* hook = &hookT->gameObject();
  ASSERT_NE(hook, nullptr);
  const host::Object* jib = &rt().Find("Crane")->transform().Find("Boom")->gameObject();
  const host::Transform* cableT = hookT->Find("Cable");
  ASSERT_NE(cableT, nullptr);
  const host::LineRenderer* cable = cableT->gameObject().GetComponent<host::LineRenderer>();
  ASSERT_NE(cable, nullptr);
  int cablePoints = 0;
  Drive(*this, rt(), [&] {
    // The cable above the hook's top is nearer than the near plane (cut away, not a wedge across
    // the picture), and the hook itself is beyond it.
    const float hookDepth = cam->WorldToScreenPoint(hook->transform().position()).z;
    EXPECT_LT(cam->nearClipPlane, hookDepth - 0.45f);
    for (int i = 0; i < cable->positionCount(); ++i) {
      const Vec3 p = cable->WorldPosition(i);
      if (p.y > hook->transform().position().y + 0.6f) {
        EXPECT_LT(cam->WorldToScreenPoint(p).z, cam->nearClipPlane) << i;
        ++cablePoints;
      }
    }
    const Vec3 s = cam->WorldToScreenPoint(hook->transform().position());
    EXPECT_NEAR(s.x, 0.5f * static_cast<float>(cam->pixelWidth()), 0.5f);
    EXPECT_NEAR(s.y, 0.5f * static_cast<float>(cam->pixelHeight()), 0.5f);
    EXPECT_GT(s.z, 0.0f) << "the hook is below the camera";
    EXPECT_NEAR(glm::dot(cam->transform().forward(), Vec3(0, -1, 0)), 1.0f, 1e-5f) << "straight down";
    // The top of the picture points out along the jib.
    Vec3 out = jib->transform().right();
    out.y = 0.0f;
    EXPECT_GT(glm::dot(cam->transform().up(), glm::normalize(out)), 0.999f);
  });
  EXPECT_GT(cablePoints, 0) << "the cable ran above the hook";
}

TEST_F(PlayCamerasTest, TheOrbitCameraNeverGoesBelowTheGroundOrIntoTheTower) {
  PlayOn("Level1", kOrbitCamera);
  ASSERT_FALSE(HasFatalFailure());
  const host::Camera* cam = Current();
  ASSERT_NE(cam, nullptr);
  ASSERT_EQ(cam->gameObject().name, "OrbitCamera");
  const host::Collider* mast = Part("Mast");
  const host::Collider* base = Part("Base");
  ASSERT_TRUE(mast && base);
  const float groundTop = GroundTop().max().y;
  const host::Transform* hook = rt().Find("Crane")->transform().Find("Hook");
  float lowest = 1e9f, nearest = 1e9f, minDistance = 1e9f, maxDistance = 0.0f, turned = 0.0f;
  Vec3 lastDir = glm::normalize(cam->transform().position() - hook->position());
  Drive(*this, rt(), [&] {
    const Vec3 p = cam->transform().position();
    EXPECT_GE(p.y, groundTop + 0.1f) << host::ToString(p);
    // Clear of the tower's boxes by more than the near plane, so no part of them is cut open.
    for (const host::Collider* c : {mast, base}) {
      const host::Bounds b = c->bounds();
      const Vec3 out = glm::max(glm::abs(p - b.center) - b.extents, Vec3(0.0f));
      EXPECT_GT(glm::length(out), cam->nearClipPlane) << c->gameObject().name << " at " << host::ToString(p);
      nearest = std::min(nearest, glm::length(out));
    }
    lowest = std::min(lowest, p.y - groundTop);
    const float d = glm::length(p - hook->position());
    minDistance = std::min(minDistance, d);
    maxDistance = std::max(maxDistance, d);
    const Vec3 dir = glm::normalize(p - hook->position());
    turned += std::acos(std::clamp(glm::dot(Vec3(dir.x, 0, dir.z) / std::max(glm::length(Vec3(dir.x, 0, dir.z)), 1e-6f),
                                            Vec3(lastDir.x, 0, lastDir.z) / std::max(glm::length(Vec3(lastDir.x, 0, lastDir.z)), 1e-6f)),
                                   -1.0f, 1.0f));
    lastDir = dir;
  });
  // The drive did go where the limits matter: low, near the tower, far and all round.
  EXPECT_LT(lowest, 1.5f);
  EXPECT_LT(nearest, 2.0f);
  EXPECT_LT(minDistance, 6.0f);
  EXPECT_GT(maxDistance, 30.0f);
  EXPECT_GT(turned, 2.0f * 3.14159f);
}

using jibtest::Finger;

// The camera's bearing round the hook, in degrees about +Y.
float BearingRound(const host::Camera& cam, const host::Transform& hook) {
  const Vec3 d = cam.transform().position() - hook.position();
  return glm::degrees(std::atan2(d.x, d.z));
}

TEST_F(PlayCamerasTest, AFingerDraggedOnTheOpenSiteTurnsTheOrbitCameraAndAPinchZoomsIt) {
  PlayOn("Level1", kOrbitCamera);
  ASSERT_FALSE(HasFatalFailure());
  const host::Camera* cam = Current();
  ASSERT_TRUE(cam && cam->gameObject().name == "OrbitCamera");
  const OrbitCamera* orbit = cam->gameObject().GetComponent<OrbitCamera>();
  const host::Transform* hook = rt().Find("Crane")->transform().Find("Hook");
  ASSERT_TRUE(orbit && hook);
  host::InputDevices devices;  // the window's own, fed SDL's touch records
  auto frame = [&] {
    devices.ApplyAxes(rt().input());
    rt().Tick(jibtest::kFrame);
  };
  const host::Vec2 open(640, 300);
  ASSERT_FALSE(host::EventSystem::Current().IsPointerOverUi(open)) << "no UI in the middle of the play screen";

  // A third of a screen height to the right, over half a second.
  const float before = BearingRound(*cam, *hook);
  devices.HandleEvent(Finger(SDL_FINGERDOWN, 1, open), rt().input());
  for (int i = 1; i <= 30; ++i) {
    devices.HandleEvent(Finger(SDL_FINGERMOTION, 1, open + host::Vec2(8.0f * static_cast<float>(i), 0)), rt().input());
    frame();
  }
  devices.HandleEvent(Finger(SDL_FINGERUP, 1, open + host::Vec2(240, 0)), rt().input());
  frame();
  const float turned = std::remainder(BearingRound(*cam, *hook) - before, 360.0f);
  EXPECT_NEAR(turned, orbit->dragDegrees * 240.0f / static_cast<float>(host::Screen::height()), 2.0f);

  // Two fingers spreading bring it nearer; closing again takes it back out.
  const float far = orbit->distance;
  devices.HandleEvent(Finger(SDL_FINGERDOWN, 2, open - host::Vec2(60, 0)), rt().input());
  devices.HandleEvent(Finger(SDL_FINGERDOWN, 3, open + host::Vec2(60, 0)), rt().input());
  for (int i = 1; i <= 20; ++i) {
    devices.HandleEvent(Finger(SDL_FINGERMOTION, 3, open + host::Vec2(60.0f + 6.0f * static_cast<float>(i), 0)), rt().input());
    frame();
  }
  EXPECT_LT(orbit->distance, far * 0.6f) << "the fingers spread to twice their distance";
  const float near = orbit->distance;
  for (int i = 19; i >= 0; --i) {
    devices.HandleEvent(Finger(SDL_FINGERMOTION, 3, open + host::Vec2(60.0f + 6.0f * static_cast<float>(i), 0)), rt().input());
    frame();
  }
  EXPECT_NEAR(orbit->distance, far, 0.05f * far) << "back to where they began, after " << near;
  EXPECT_NEAR(std::remainder(BearingRound(*cam, *hook) - before - turned, 360.0f), 0.0f, 0.5f) << "a pinch does not turn";
  devices.HandleEvent(Finger(SDL_FINGERUP, 2, open), rt().input());
  devices.HandleEvent(Finger(SDL_FINGERUP, 3, open), rt().input());
}

TEST_F(PlayCamerasTest, OffThePictureThePointerTurnsTowardTheObjectivesLoad) {
  PlayOn("Level1", kSiteCamera);
  ASSERT_FALSE(HasFatalFailure());
  const host::Transform* guideT = rt().Find("HUD")->transform().Find("ObjectiveGuide");
  ASSERT_NE(guideT, nullptr);
  const host::Transform* pointerT = guideT->Find("Pointer");
  ASSERT_NE(pointerT, nullptr);
  const host::Object* pointer = &pointerT->gameObject();
  const auto* guide = rt().FindObjectOfType<ObjectiveGuide>();
  ASSERT_NE(guide, nullptr);
  const Grabbable* barrel = rt().FindObjectOfType<Grabbable>();
  ASSERT_NE(barrel, nullptr);
  host::Camera* cam = Current();
  ASSERT_NE(cam, nullptr);
  EXPECT_FALSE(pointer->activeSelf()) << "the site camera has the barrel in its picture";

  // Turn the camera all the way round where it stands: the barrel leaves the picture to one side,
  // passes behind and comes back in on the other.
  const Vec3 eye = cam->transform().position();
  int seenOff = 0, seenAhead = 0;
  for (int step = 0; step < 72; ++step) {
    cam->transform().SetPositionAndRotation(eye, host::EulerDegrees(Vec3(15.0f, -20.0f + 5.0f * static_cast<float>(step), 0.0f)));
    Tick();
    const Vec3 s = cam->WorldToScreenPoint(barrel->transform().position());
    const float w = static_cast<float>(cam->pixelWidth()), h = static_cast<float>(cam->pixelHeight());
    const bool inPicture = s.z > 0.0f && s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h;
    SCOPED_TRACE(step);
    ASSERT_EQ(pointer->activeSelf(), !inPicture);
    if (inPicture) continue;
    ++seenOff;
    EXPECT_EQ(guide->pointedAt, barrel->transform().position()) << "the load, not yet on the hook";
    const Vec3 at = pointer->transform().position();
    EXPECT_NEAR(std::min({at.x, at.y, w - at.x, h - at.y}), guide->edgeInset, 1.0f) << "at the picture's edge";
    if (s.z <= 0.0f) continue;  // behind the camera: no place in the picture to point at
    ++seenAhead;
    // The pointer's tip points from where it stands toward the barrel's place beyond the edge.
    const Vec3 up = pointer->transform().up();
    const host::Vec2 toward = glm::normalize(host::Vec2(s.x - at.x, s.y - at.y));
    EXPECT_GT(glm::dot(glm::normalize(host::Vec2(up.x, up.y)), toward), 0.97f);
  }
  EXPECT_GT(seenOff, 20);
  EXPECT_GT(seenAhead, 4);
}

// Sets the zone's load down on it, just clear of the slab.
void SetDownOn(const DropTarget& zone) {
  Grabbable* load = zone.neededObject.get();
  ASSERT_NE(load, nullptr);
  const float footToCentre = load->transform().position().y - load->gameObject().GetComponent<host::Collider>()->bounds().min().y;
  load->transform().SetPosition(zone.transform().position() + Vec3(0, footToCentre + 0.02f, 0));
}

// Whether the guide's frame on the ground lies round the zone's marking, a little clear of its
// edges on all four sides, and shows.
::testing::AssertionResult FramesZone(const ObjectiveGuide& guide, const DropTarget& zone) {
  if (!guide.highlight || !guide.highlight->gameObject().activeInHierarchy()) return ::testing::AssertionFailure() << "no frame shows";
  const host::SpriteRenderer* marking = zone.sr.get();
  if (!marking) return ::testing::AssertionFailure() << "the zone has no marking";
  const host::Transform& m = marking->transform();
  const host::Vec2 half = 0.5f * marking->size * host::Vec2(m.lossyScale());
  // The frame's inner and outer edges in the marking's plane.
  host::Vec2 innerLo(-1e9f), innerHi(1e9f), outerLo(1e9f), outerHi(-1e9f);
  for (const host::Ref<host::SpriteRenderer>& bar : guide.highlightBars) {
    if (!bar || bar->color.a <= 0.0f) return ::testing::AssertionFailure() << "a bar is missing or unseen";
    const Vec3 local = glm::inverse(m.rotation()) * (bar->transform().position() - m.position());
    if (std::fabs(local.z) > 0.1f) return ::testing::AssertionFailure() << "a bar is " << local.z << " m off the marking's plane";
    const host::Vec2 c(local.x, local.y), b = 0.5f * bar->size;
    outerLo = glm::min(outerLo, c - b);
    outerHi = glm::max(outerHi, c + b);
    // A bar across the X sides bounds the inside in y, one across the Y sides in x.
    if (std::fabs(c.y) > std::fabs(c.x)) (c.y > 0 ? innerHi.y : innerLo.y) = c.y > 0 ? c.y - b.y : c.y + b.y;
    else (c.x > 0 ? innerHi.x : innerLo.x) = c.x > 0 ? c.x - b.x : c.x + b.x;
  }
  for (int axis = 0; axis < 2; ++axis) {
    if (innerHi[axis] < half[axis] || -innerLo[axis] < half[axis])
      return ::testing::AssertionFailure() << "the frame covers the marking along axis " << axis;
    if (innerHi[axis] > half[axis] + 1.0f || -innerLo[axis] > half[axis] + 1.0f)
      return ::testing::AssertionFailure() << "the frame stands off the marking along axis " << axis;
    if (outerHi[axis] < innerHi[axis] + 0.1f || -outerLo[axis] < -innerLo[axis] + 0.1f)
      return ::testing::AssertionFailure() << "the frame is open along axis " << axis;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(PlayCamerasTest, TheCurrentObjectivesZoneCarriesItsNumberAndFillsWithItsHold) {
  PlayOn("Level2", kSiteCamera);
  ASSERT_FALSE(HasFatalFailure());
  const auto* guide = rt().FindObjectOfType<ObjectiveGuide>();
  ASSERT_TRUE(guide && guide->marker && guide->markerNumber && guide->markerFill);
  ASSERT_EQ(lc->targets.size(), 2u);
  const host::Camera* cam = Current();
  const host::Transform* hook = rt().Find("Crane")->transform().Find("Hook");
  ASSERT_NE(hook, nullptr);
  for (std::size_t i = 0; i < lc->targets.size(); ++i) {
    SCOPED_TRACE(i);
    DropTarget* zone = lc->targets[i].get();
    Tick();
    ASSERT_TRUE(guide->marker->gameObject().activeSelf());
    EXPECT_EQ(guide->markerNumber->text, std::to_string(i + 1));
    EXPECT_TRUE(FramesZone(*guide, *zone));
    // Set its load down on the zone and watch the hold run.
    SetDownOn(*zone);
    ASSERT_FALSE(HasFatalFailure());
    float mostFill = 0.0f;
    const bool done = TickUntil(
        [&] {
          if (zone->completed) return true;
          // Beside its own zone, in the picture and clear of the load standing there, the hook
          // and the other zone; numbered, its ring following the zone's hold; the zone's own
          // hold-timer widget stays away, so the hold shows once.
          const Vec3 s = cam->WorldToScreenPoint(zone->transform().position());
          Vec3 corners[4];
          guide->marker->gameObject().GetComponent<host::RectTransform>()->GetWorldCorners(corners);
          const host::Vec2 lo(corners[0]), hi(corners[2]);
          const float w = static_cast<float>(cam->pixelWidth()), h = static_cast<float>(cam->pixelHeight());
          EXPECT_TRUE(lo.x >= 0.0f && lo.y >= 0.0f && hi.x <= w && hi.y <= h) << "in the picture";
          EXPECT_LT(glm::length(0.5f * (lo + hi) - host::Vec2(s)), 0.2f * w) << "near its zone";
          const host::Bounds loadBox = zone->neededObject->gameObject().GetComponent<host::Collider>()->bounds();
          std::vector<Vec3> clear = {zone->transform().position(), loadBox.center,
                                     Vec3(loadBox.center.x, loadBox.max().y, loadBox.center.z), hook->position()};
          for (const host::Ref<DropTarget>& other : lc->targets) {
            if (other.get() == zone || !other->sr) continue;
            // Every corner of the other zone's marking.
            const host::Transform& m = other->sr->transform();
            const host::Vec2 half = 0.5f * other->sr->size * host::Vec2(m.lossyScale());
            for (const host::Vec2 c : {half, -half, host::Vec2(half.x, -half.y), host::Vec2(-half.x, half.y)})
              clear.push_back(m.position() + m.rotation() * Vec3(c, 0.0f));
          }
          for (const Vec3& p : clear) {
            const Vec3 q = cam->WorldToScreenPoint(p);
            EXPECT_FALSE(q.x > lo.x && q.x < hi.x && q.y > lo.y && q.y < hi.y) << host::ToString(p) << " is under the marker";
          }
          EXPECT_EQ(guide->markerNumber->text, std::to_string(i + 1));
          EXPECT_NEAR(guide->markerFill->fillAmount(), std::clamp(zone->fillTimer / zone->timeToFillZone, 0.0f, 1.0f), 0.02f);
          EXPECT_TRUE(zone->timerUI && !zone->timerUI->showing);
          EXPECT_TRUE(FramesZone(*guide, *zone));
          mostFill = std::max(mostFill, guide->markerFill->fillAmount());
          return false;
        },
        zone->timeToFillZone + 3.0f);
    ASSERT_TRUE(done) << "the load set on its zone completes it";
    EXPECT_GT(mostFill, 0.8f) << "the ring filled as the hold ran";
  }
  Tick();
  EXPECT_FALSE(guide->marker->gameObject().activeSelf()) << "every objective done: no marker";
  EXPECT_FALSE(guide->highlight->gameObject().activeSelf()) << "every objective done: no frame";
}

TEST_F(PlayCamerasTest, AZoneFilledAheadOfItsTurnShowsItsHoldOnItsOwnTimer) {
  PlayOn("Level2", kSiteCamera);
  ASSERT_FALSE(HasFatalFailure());
  const auto* guide = rt().FindObjectOfType<ObjectiveGuide>();
  ASSERT_TRUE(guide && guide->markerFill);
  ASSERT_EQ(lc->targets.size(), 2u);
  DropTarget* first = lc->targets[0].get();
  DropTarget* second = lc->targets[1].get();
  SetDownOn(*second);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(TickUntil([&] { return second->fillTimer >= 0.5f * second->timeToFillZone; }, 3.0f));
  ASSERT_TRUE(second->timerUI);
  EXPECT_TRUE(second->timerUI->showing);
  EXPECT_NEAR(second->timerUI->timerImage->fillAmount(), second->fillTimer / second->timeToFillZone, 0.02f);
  // The guide stays with the first objective, whose hold has not begun.
  EXPECT_EQ(guide->markerNumber->text, "1");
  EXPECT_EQ(guide->markerFill->fillAmount(), 0.0f);
  EXPECT_TRUE(FramesZone(*guide, *first));
}

// Bearings clockwise from north of the direction words the objectives use; the longer first.
struct DirectionWord {
  const char* word;
  float bearing;
};
constexpr DirectionWord kDirections[] = {
    {"north-east", 45}, {"north-west", 315}, {"south-east", 135}, {"south-west", 225},
    {"north", 0},       {"east", 90},        {"south", 180},      {"west", 270},
};

struct CompassCase {
  const char* level;
  const char* zone;  // named by a direction in its objective...
  const char* from;  // ...as seen from this object (none: the crane)
};
constexpr CompassCase kCompassCases[] = {
    // level     zone         from
    {"Level2",   "SlabA",     "SlabB"},     // "the west slab" of two slabs side by side
    {"Level2",   "SlabB",     "SlabA"},     // "the east slab"
    {"Level8a",  "SlabA",     nullptr},     // "the north slab"
    {"Level8a",  "SlabB",     nullptr},     // "the west slab"
    {"Level14",  "YardSlab",  nullptr},     // "the east slab"
    {"Level11",  "WestSlab",  nullptr},     // "the south-west slab"
};

TEST_F(PlayCamerasTest, TheCompassAgreesWithTheObjectivesDirections) {
  for (const CompassCase& c : kCompassCases) {
    for (int camera : {kSiteCamera, kHookCamera}) {
      SCOPED_TRACE(std::string(c.level) + " " + c.zone + " camera " + std::to_string(camera));
      PlayOn(c.level, camera);
      ASSERT_FALSE(HasFatalFailure());
      const host::Object* zoneObject = rt().Find(c.zone);
      ASSERT_NE(zoneObject, nullptr);
      const DropTarget* zone = zoneObject->GetComponent<DropTarget>();
      ASSERT_NE(zone, nullptr);
      const DirectionWord* named = nullptr;
      for (const DirectionWord& d : kDirections)
        if (!named && zone->objectiveText.find(d.word) != std::string::npos) named = &d;
      ASSERT_NE(named, nullptr) << zone->objectiveText;
      const Compass* compass = rt().FindObjectOfType<Compass>();
      ASSERT_NE(compass, nullptr);
      // On screen, the named direction is the needle's north turned clockwise by its bearing...
      const float namedDegrees = compass->northDegrees - named->bearing;
      // ...and it should be where the zone lies from the crane in the picture.
      const host::Camera* cam = Current();
      const host::Object* from = c.from ? rt().Find(c.from) : nullptr;
      const Vec3 a = cam->WorldToScreenPoint(from ? from->transform().position() : Vec3(0.0f));
      const Vec3 b = cam->WorldToScreenPoint(zone->transform().position());
      ASSERT_TRUE(a.z > 0.0f && b.z > 0.0f);
      const float seen = glm::degrees(std::atan2(b.y - a.y, b.x - a.x));
      const float off = std::fabs(std::remainder(seen - namedDegrees, 360.0f));
      // A word names an eighth of the compass and the site camera's perspective skews angles on the
      // ground, so agreeing is being within 50 degrees (a mirrored or quarter-turned compass is 90 or more off).
      EXPECT_LT(off, 50.0f) << zone->objectiveText << ": the compass says " << namedDegrees << ", the picture " << seen;
      // The needle shows it: its picture points up, turned to north.
      const Vec3 needleUp = compass->needle->up();
      EXPECT_NEAR(std::remainder(glm::degrees(std::atan2(needleUp.y, needleUp.x)) - compass->northDegrees, 360.0f), 0.0f, 0.5f);
      TearDown();
      runtime_ = std::make_unique<host::Runtime>();
    }
  }
}

class SiteFramingTest : public PlayCamerasTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SiteFramingTest, EveryLoadAndZoneIsInTheSiteCamerasPictureWithLittleSky) {
  host::Screen::SetSize(kWindows[0].width, kWindows[0].height);
  PlayOn(GetParam(), kSiteCamera);
  ASSERT_FALSE(HasFatalFailure());
  for (const WindowSize& w : kWindows) {
    SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
    host::Screen::SetSize(w.width, w.height);
    Tick();
    const host::Camera* cam = Current();
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(cam->gameObject().name, "SiteCamera");
    // Centres at least 3 % of the picture in from every edge, in front of the camera.
    const float mx = 0.03f * static_cast<float>(w.width), my = 0.03f * static_cast<float>(w.height);
    std::vector<std::pair<std::string, Vec3>> centres;
    for (const Grabbable* load : rt().FindObjectsOfType<Grabbable>())
      centres.emplace_back(load->gameObject().name, load->transform().position());
    for (const DropTarget* zone : rt().FindObjectsOfType<DropTarget>())
      centres.emplace_back(zone->gameObject().name, zone->transform().position());
    ASSERT_GE(centres.size(), 2u) << "a level has a load and a zone";
    for (const auto& [name, centre] : centres) {
      const Vec3 s = cam->WorldToScreenPoint(centre);
      EXPECT_GT(s.z, cam->nearClipPlane) << name;
      EXPECT_TRUE(s.x >= mx && s.x <= static_cast<float>(w.width) - mx && s.y >= my &&
                  s.y <= static_cast<float>(w.height) - my)
          << name << " at " << host::ToString(centre) << " is drawn at " << s.x << ", " << s.y;
    }
    EXPECT_LE(SkyShare(*cam, GroundTop()), 0.25f);
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, SiteFramingTest, ::testing::ValuesIn(GlobalData::allLevels()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
