// The hook's grabber in a real Bullet world: a hook body with a trigger on a hoist cable from a
// kinematic trolley, a load on the floor with its grab volume, and the real grab button. Offers
// by hook speed, the snap onto the grab point and the weld, the release (and the hidden button
// after a release inside the load's zone), and the cable trimming while the hook rests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/ui/RectTransform.h"
#include "game/ConnectButtonUI.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/Grabber.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Vec3;

constexpr float kStep = 0.02f;
constexpr float kCutoff = 1.0f;  // the hook's hookVelocityCutoff, m/s
// The load's grab volume spans y 1.0..1.6 over the load (a 1 m cube resting on the floor, y = 0).
const Vec3 kOverGrabPoint(0.0f, 1.3f, 0.0f);
const Vec3 kTrolley(0.0f, 10.0f, 0.0f);

class GrabberTest : public jibtest::GameTest {
 protected:
  GrabberTest() {
    host::Resources::SetRoot(jibtest::ContentDir());
    rt().time().fixedDeltaTime = kStep;
    rt().Service<host::PhysicsWorld>().SetCollisionMatrix(host::CollisionMatrix());

    host::Object* floor = Make("Floor");
    floor->tag = "Ground";
    floor->transform().SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<host::BoxCollider>()->size = Vec3(40, 1, 40);

    BuildLoad();
    BuildHook();
    BuildButton();
    Tick(1, 0.0f);  // every component starts; no physics step yet
  }
  ~GrabberTest() override {
    runtime_.reset();
    host::Resources::Clear();
  }

  void BuildLoad() {
    loadObject = Make("Barrel");
    loadObject->tag = "Grabbable";
    loadObject->transform().SetPosition(Vec3(0, 0.5f, 0));
    loadObject->AddComponent<host::BoxCollider>()->size = Vec3(1);
    loadBody = loadObject->AddComponent<host::Rigidbody>();
    loadBody->mass = 5.0f;
    load = loadObject->AddComponent<Grabbable>();

    host::Object* point = Make("grabpoint", &loadObject->transform());
    point->transform().SetLocalPosition(Vec3(0, 0.5f, 0));

    host::Object* volume = Make("GrabVolume", &loadObject->transform());
    volume->tag = "GrabPoint";
    volume->transform().SetLocalPosition(Vec3(0, 0.8f, 0));
    auto* box = volume->AddComponent<host::BoxCollider>();
    box->size = Vec3(1.0f, 0.6f, 1.0f);
    box->isTrigger = true;

    host::Object* detection = Make("BarrelDetection", &loadObject->transform());
    auto* det = detection->AddComponent<host::BoxCollider>();
    det->size = Vec3(0.9f);
    det->isTrigger = true;
    load->colliders.emplace_back(detection);
  }

  void BuildHook() {
    trolley = Make("Trolley");
    trolley->transform().SetPosition(kTrolley);
    trolley->AddComponent<host::Rigidbody>()->isKinematic = true;

    hookObject = Make("Hook");
    hookObject->transform().SetPosition(Vec3(-5.0f, kOverGrabPoint.y, 0.0f));
    hookBody = hookObject->AddComponent<host::Rigidbody>();
    hookBody->useGravity = false;
    auto* reach = hookObject->AddComponent<host::BoxCollider>();
    reach->size = Vec3(0.3f);
    reach->isTrigger = true;
    rope = hookObject->AddComponent<host::SpringJoint>();
    rope->connectedBody = trolley->GetComponent<host::Rigidbody>();
    // The cable runs from the trolley's centre, as the grabber measures it.
    rope->autoConfigureConnectedAnchor = false;
    rope->connectedAnchor = Vec3(0.0f);
    rope->spring = 5000.0f;
    rope->maxDistance = 30.0f;  // slack until a test says otherwise

    grabber = hookObject->AddComponent<Grabber>();
    grabber->hookObjectRigidbody = hookBody;
    grabber->ropeJoint = rope;
    grabber->hookVelocityCutoff = kCutoff;
  }

  void BuildButton() {
    host::Object* dropPlace = Make("DropPlace");
    dropPlace->AddComponent<host::RectTransform>();
    host::Object* b = Make("ConnectButton");
    button = b->AddComponent<ConnectButtonUI>();
    button->dropButtonLocation = dropPlace->GetComponent<host::RectTransform>();
    grabber->buttonUI = button;
  }

  // Puts the hook at p moving with v, as a direct placement.
  void PlaceHook(const Vec3& p, const Vec3& v = Vec3(0.0f)) {
    hookObject->transform().SetPosition(p);
    hookBody->SetVelocity(v);
  }
  // The hook over the grab point and slow: offered, then grabbed.
  // The hook over the grab point and slow: offered, then grabbed once it has eased onto the grab
  // point; the longest move it made in one physics step on the way is kept in snapStep.
  void GrabTheLoad() {
    PlaceHook(kOverGrabPoint);
    Tick(1, kStep);
    ASSERT_TRUE(button->showing) << "a still hook over the grab point is offered the grab";
    grabber->GrabButtonPressed();
    snapStep = 0.0f;
    for (int i = 0; i <= Grabber::kSnapMaxSteps && !grabber->holdingAThing; ++i) {
      const Vec3 before = hookObject->transform().position();
      Tick(1, kStep);
      snapStep = std::max(snapStep, glm::distance(before, hookObject->transform().position()));
    }
    ASSERT_TRUE(grabber->holdingAThing) << "the snap ends with the weld";
  }
  float snapStep = 0.0f;
  bool HookOverlapsVolume() const {
    return std::fabs(hookObject->transform().position().x) < 0.5f + 0.15f;
  }

  host::Object* loadObject = nullptr;
  host::Rigidbody* loadBody = nullptr;
  Grabbable* load = nullptr;
  host::Object* trolley = nullptr;
  host::Object* hookObject = nullptr;
  host::Rigidbody* hookBody = nullptr;
  host::SpringJoint* rope = nullptr;
  Grabber* grabber = nullptr;
  ConnectButtonUI* button = nullptr;
};

// ---------------------------------------------------------------- offers by hook speed

struct OfferCase {
  const char* what;
  float speed;  // m/s along X, held for the step
  bool offered;
};

constexpr OfferCase kOfferCases[] = {
    // what                          speed   offered
    {"still",                        0.0f,   true},
    {"slow",                         0.5f,   true},
    {"exactly at the cutoff",        1.0f,   true},
    {"just faster than the cutoff",  1.05f,  false},
    {"swinging through",             5.0f,   false},
};

class GrabberOfferTest : public GrabberTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(GrabberOfferTest, OffersOnlyAHookAtMostAtTheCutoff) {
  const OfferCase& c = GetParam();
  PlaceHook(kOverGrabPoint, Vec3(c.speed, 0, 0));
  Tick(1, kStep);
  EXPECT_EQ(button->showing, c.offered);
  EXPECT_EQ(grabber->hitAThing, c.offered);
  EXPECT_EQ(grabber->currentHitGrabbable.get(), c.offered ? load : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Speeds, GrabberOfferTest, ::testing::ValuesIn(kOfferCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(GrabberTest, FastSweepGetsNoButtonThenTheFirstSlowStepInsideDoes) {
  PlaceHook(Vec3(-2.0f, kOverGrabPoint.y, 0.0f), Vec3(5.0f, 0, 0));
  int stepsInside = 0;
  while (hookObject->transform().position().x < 2.0f) {
    Tick(1, kStep);
    if (HookOverlapsVolume()) ++stepsInside;
    ASSERT_FALSE(button->showing) << "offered at x = " << hookObject->transform().position().x;
  }
  EXPECT_GT(stepsInside, 5) << "the sweep went through the grab volume";
  EXPECT_FALSE(grabber->hitAThing);

  // Back in fast, then braked inside: the step after braking is the first slow one inside.
  PlaceHook(Vec3(-0.3f, kOverGrabPoint.y, 0.0f), Vec3(3.0f, 0, 0));
  Tick(1, kStep);
  ASSERT_TRUE(HookOverlapsVolume());
  EXPECT_FALSE(button->showing);
  hookBody->SetVelocity(Vec3(0.2f, 0, 0));
  Tick(1, kStep);
  EXPECT_TRUE(button->showing);
  EXPECT_EQ(grabber->currentHitGrabbable.get(), load);

  // Leaving the volume takes the offer back.
  PlaceHook(Vec3(-5.0f, kOverGrabPoint.y, 0.0f));
  Tick(1, kStep);
  EXPECT_FALSE(button->showing);
  EXPECT_FALSE(grabber->hitAThing);
  EXPECT_EQ(grabber->currentHitGrabbable.get(), nullptr);
}

TEST_F(GrabberTest, PressingWithNothingInReachDoesNothing) {
  const float length = rope->maxDistance;
  const Vec3 hookAt = hookObject->transform().position();
  grabber->GrabButtonPressed();
  Tick(2, kStep);
  EXPECT_FALSE(grabber->holdingAThing);
  EXPECT_EQ(rope->maxDistance, length);
  EXPECT_EQ(hookObject->transform().position(), hookAt);
  EXPECT_EQ(loadObject->GetComponent<host::FixedJoint>(), nullptr);
}

// ---------------------------------------------------------------- grab and release

TEST_F(GrabberTest, GrabSnapsTheHookAboveTheGrabPointAndWeldsTheLoad) {
  // A tilted load, held still in the air: "above" is along the grab point's own up axis, not the
  // world's.
  Tick(10, kStep);
  loadBody->useGravity = false;
  loadBody->SetVelocity(Vec3(0.0f));
  loadBody->SetAngularVelocity(Vec3(0.0f));
  loadObject->transform().SetPositionAndRotation(Vec3(0, 0.7f, 0), host::EulerDegrees(Vec3(0.0f, 40.0f, 20.0f)));
  Tick(2, kStep);
  GrabTheLoad();

  EXPECT_GT(glm::distance(kOverGrabPoint, hookObject->transform().position()), 3 * Grabber::kSnapStep);
  EXPECT_LE(snapStep, Grabber::kSnapStep + 1e-3f) << "the hook glides onto the grab point, a few centimetres a step";
  const host::Transform& point = *load->hookTransform;
  const Vec3 expected = point.position() + point.up() * 0.22f;
  EXPECT_LT(glm::distance(hookObject->transform().position(), expected), 1e-4f);
  EXPECT_GT(std::fabs(point.up().x), 0.2f) << "the grab point's up axis is tilted";
  EXPECT_GT(std::fabs(glm::dot(hookObject->transform().rotation(), point.rotation())), 1.0f - 1e-5f)
      << "the hook takes the grab point's rotation";
  EXPECT_NEAR(rope->maxDistance, glm::distance(kTrolley, hookObject->transform().position()), 1e-4f)
      << "the cable is exactly taut at the new hook position";

  EXPECT_TRUE(grabber->holdingAThing);
  EXPECT_TRUE(load->isGrabbed);
  ASSERT_TRUE(load->joint);
  EXPECT_EQ(load->joint->connectedBody.get(), hookBody);
  EXPECT_EQ(&load->joint->gameObject(), loadObject);
  EXPECT_EQ(grabber->targetObject.get(), load->hookTransform.get());
  EXPECT_EQ(button->currentPos.get(), &button->dropButtonLocation->transform()) << "the button moved to release";

  // Reeling in lifts the load with the hook: the weld holds.
  // (The pair may swing as it rises: compare the load's place in the hook's own frame.)
  const Vec3 offset = hookObject->transform().InverseTransformPoint(loadObject->transform().position());
  const float loadY = loadObject->transform().position().y;
  rope->maxDistance -= 1.0f;
  loadBody->useGravity = true;
  Tick(60, kStep);
  EXPECT_GT(loadObject->transform().position().y, loadY + 0.8f);
  EXPECT_LT(glm::distance(hookObject->transform().InverseTransformPoint(loadObject->transform().position()), offset), 0.05f);
}

TEST_F(GrabberTest, PressingAgainReleasesAndTheLoadFalls) {
  GrabTheLoad();
  rope->maxDistance -= 1.0f;
  Tick(60, kStep);
  const float liftedY = loadObject->transform().position().y;
  ASSERT_GT(liftedY, 1.2f);

  grabber->GrabButtonPressed();
  EXPECT_FALSE(grabber->holdingAThing);
  EXPECT_FALSE(load->isGrabbed);
  EXPECT_FALSE(load->joint);
  EXPECT_FALSE(button->showing);
  EXPECT_FALSE(grabber->hitAThing);
  EXPECT_FALSE(grabber->shouldHideButton) << "released outside any zone";
  Tick(60, kStep);
  EXPECT_EQ(loadObject->GetComponent<host::FixedJoint>(), nullptr) << "the weld is destroyed";
  EXPECT_NEAR(loadObject->transform().position().y, 0.5f, 0.05f) << "the load fell back to the floor";
}

// The load released inside its delivery zone (a real zone), or elsewhere: whether the button
// comes back while the hook stays in the same grab volume.
struct ReleaseCase {
  const char* what;
  bool inZone;
  bool buttonBack;
};

constexpr ReleaseCase kReleaseCases[] = {
    // what                      in zone  button back while still in the grab volume
    {"released in its zone",     true,    false},
    {"released elsewhere",       false,   true},
};

class GrabberReleaseTest : public GrabberTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(GrabberReleaseTest, ButtonStaysHiddenAfterAReleaseInTheZone) {
  const ReleaseCase& c = GetParam();
  if (c.inZone) {
    host::Object* zone = Make("Zone");
    zone->tag = "Target";
    zone->transform().SetPosition(Vec3(0, 0.5f, 0));
    auto* box = zone->AddComponent<host::BoxCollider>();
    box->size = Vec3(3.0f, 1.2f, 3.0f);
    box->isTrigger = true;
    zone->AddComponent<DropTarget>()->neededObject = load;
    Tick(1, 0.0f);
  }
  GrabTheLoad();
  Tick(3, kStep);
  ASSERT_EQ(load->inDropZone, c.inZone);

  host::LogCapture log;
  grabber->GrabButtonPressed();
  EXPECT_EQ(grabber->shouldHideButton, c.inZone);
  EXPECT_EQ(log.Has(host::LogLevel::Info, "ShouldHide = true"), c.inZone);
  EXPECT_FALSE(button->showing);

  Tick(10, kStep);  // the hook rests in the grab volume
  ASSERT_TRUE(HookOverlapsVolume());
  EXPECT_EQ(button->showing, c.buttonBack);

  // Leaving some other volume (a detection volume, a zone) is not leaving the grab volume.
  host::Object* other = Make("OtherVolume");
  other->transform().SetPosition(hookObject->transform().position());
  other->AddComponent<host::BoxCollider>()->isTrigger = true;
  Tick(2, kStep);
  other->SetActive(false);
  Tick(5, kStep);
  EXPECT_EQ(grabber->shouldHideButton, c.inZone);
  EXPECT_EQ(button->showing, c.buttonBack);

  // Out of the volume and back: offered again either way.
  PlaceHook(Vec3(-5.0f, kOverGrabPoint.y, 0.0f));
  Tick(1, kStep);
  EXPECT_FALSE(grabber->shouldHideButton);
  PlaceHook(kOverGrabPoint);
  Tick(1, kStep);
  EXPECT_TRUE(button->showing);
}

INSTANTIATE_TEST_SUITE_P(Releases, GrabberReleaseTest, ::testing::ValuesIn(kReleaseCases),
                         [](const auto& p) { return p.param.inZone ? "InZone" : "Elsewhere"; });

// ---------------------------------------------------------------- cable trimming

class CableTrimTest : public GrabberTest {
 protected:
  CableTrimTest() {
    // A hook that falls and comes to rest on the floor, well away from the load.
    hookBody->useGravity = true;
    hookObject->GetComponent<host::BoxCollider>()->isTrigger = false;
    PlaceHook(Vec3(5.0f, 0.5f, 0.0f));
    Tick(60, kStep);
  }
};

TEST_F(CableTrimTest, PinsTheLengthAtTheRestingDistanceWhilePayingOut) {
  ASSERT_LE(hookBody->speed(), 0.01f) << "the hook has come to rest";
  grabber->beingLowered = true;
  rope->maxDistance = 25.0f;  // paid out far beyond the hook
  Tick(1, kStep);
  const Vec3 rest = hookObject->transform().position();
  EXPECT_LT(glm::distance(grabber->ropeStoppedPosition, rest), 1e-3f);
  EXPECT_NEAR(rope->maxDistance, glm::distance(grabber->ropeStoppedPosition, kTrolley), 1e-4f);

  // Paying out on: the length goes back to the same recorded point every frame.
  const Vec3 recorded = grabber->ropeStoppedPosition;
  for (int i = 0; i < 5; ++i) {
    rope->maxDistance += 0.2f;
    Tick(1, kStep);
    EXPECT_EQ(grabber->ropeStoppedPosition, recorded);
    EXPECT_NEAR(rope->maxDistance, glm::distance(recorded, kTrolley), 1e-4f);
  }
}

TEST_F(CableTrimTest, MeasuresBetweenTheJointsAnchorsNotTheOrigins) {
  // The shipped hook hangs from its top face and the cable leaves the trolley's underside.
  rope->anchor = Vec3(0.0f, 0.45f, 0.0f);
  rope->connectedAnchor = Vec3(0.0f, -0.3f, 0.0f);
  grabber->beingLowered = true;
  rope->maxDistance = 25.0f;
  Tick(1, kStep);
  const Vec3 hookAnchor = grabber->ropeStoppedPosition + Vec3(0.0f, 0.45f, 0.0f);
  const Vec3 trolleyAnchor = kTrolley + Vec3(0.0f, -0.3f, 0.0f);
  EXPECT_NEAR(rope->maxDistance, glm::distance(hookAnchor, trolleyAnchor), 1e-4f)
      << "no slack is left: the cable is exactly as long as the span between its two ends";
}

struct TrimClearCase {
  const char* what;
  bool lowered;
  float hookSpeed;  // m/s along X at the frame
};

constexpr TrimClearCase kTrimClearCases[] = {
    // what                              lowered  hook speed
    {"the hook moves",                   true,    2.0f},
    {"paying out stopped",               false,   0.0f},
};

class CableTrimClearTest : public CableTrimTest, public ::testing::WithParamInterface<TrimClearCase> {};

TEST_P(CableTrimClearTest, ClearsTheRecordedPointAndLeavesTheLength) {
  const TrimClearCase& c = GetParam();
  grabber->beingLowered = true;
  Tick(1, kStep);
  ASSERT_GT(glm::length(grabber->ropeStoppedPosition), 0.1f);

  grabber->beingLowered = c.lowered;
  hookBody->SetVelocity(Vec3(c.hookSpeed, 0, 0));
  rope->maxDistance = 25.0f;
  Tick(1, kStep);
  EXPECT_EQ(grabber->ropeStoppedPosition, Vec3(0.0f));
  EXPECT_EQ(rope->maxDistance, 25.0f) << "nothing pins the length";
}

INSTANTIATE_TEST_SUITE_P(Clears, CableTrimClearTest, ::testing::ValuesIn(kTrimClearCases),
                         [](const auto& p) { return p.param.lowered ? "HookMoves" : "NotLowered"; });

}  // namespace
