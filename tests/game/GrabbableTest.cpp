// Loads in a real Bullet world with a real level controller: the still start, impact damage after
// the settling grace, scrape damage while dragged, no scrape against the crane while grabbed,
// leaving the level's bounds, straightening in a rotator volume, riding a train and the crash
// sound.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Toggle.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/LevelController.h"
#include "game/LevelData.h"
#include "tests/game/BareLevelFixture.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::Vec3;

constexpr float kStep = 0.02f;

// Holds a body's horizontal velocity at a set value before every physics step: the crane
// dragging a load along.
class Dragger : public host::Component {
  HOST_COMPONENT(Dragger)
 public:
  host::Ref<host::Rigidbody> body;
  Vec3 along{0.0f};
  void FixedUpdate() override {
    if (!body) return;
    const Vec3 v = body->velocity();
    body->SetVelocity(Vec3(along.x, v.y, along.z));
  }
};
HOST_DEFINE_TYPE(Dragger, "GrabbableTestDragger")

// A level of one load resting on a floor (tagged "Ground"), its delivery zone far away, a real
// level controller over an untimed level that counts its bounds.
class GrabbableTest : public jibtest::BareLevelTest {
 protected:
  GrabbableTest() : BareLevelTest("Test Level") {
    floor = Make("Floor");
    floor->tag = "Ground";
    floor->transform().SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<host::BoxCollider>()->size = Vec3(60, 1, 60);

    loadObject = Make("Barrel");
    loadObject->tag = "Grabbable";
    loadObject->transform().SetPosition(Vec3(0, 0.5f, 0));
    loadObject->AddComponent<host::BoxCollider>()->size = Vec3(1);
    body = loadObject->AddComponent<host::Rigidbody>();
    body->mass = 5.0f;
    load = loadObject->AddComponent<Grabbable>();
    Make("grabpoint", &loadObject->transform())->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
    host::Object* detection = Make("BarrelDetection", &loadObject->transform());
    auto* det = detection->AddComponent<host::BoxCollider>();
    det->size = Vec3(0.9f);
    det->isTrigger = true;
    load->colliders.emplace_back(detection);

    // The level's one objective, elsewhere: keeps the level from counting as complete.
    host::Object* zone = Make("FarZone");
    zone->tag = "Target";
    zone->transform().SetPosition(Vec3(25, 0.5f, 25));
    auto* zoneBox = zone->AddComponent<host::BoxCollider>();
    zoneBox->size = Vec3(3);
    zoneBox->isTrigger = true;
    zone->AddComponent<DropTarget>()->neededObject = load;
  }
  ~GrabbableTest() override {
    runtime_.reset();
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
  }

  // Starts everything (no physics step), then lets the load settle on the floor.
  void StartAndSettle(int steps = 30) {
    Tick(1, 0.0f);
    ASSERT_TRUE(lc->running) << "the level controller loaded the test level";
    Tick(steps, kStep);
  }
  // Runs physics steps until the level has been loaded for `seconds`.
  void RunUntil(float seconds) {
    while (host::Time::timeSinceLevelLoad() < seconds - 1e-4f) Tick(1, kStep);
  }
  // A static slab tagged `tag` at p.
  host::Object* Slab(const char* name, const char* tag, const Vec3& p, const Vec3& size) {
    host::Object* o = Make(name);
    o->tag = tag;
    o->transform().SetPosition(p);
    o->AddComponent<host::BoxCollider>()->size = size;
    return o;
  }
  host::Object* Trigger(const char* name, const char* tag, const Vec3& p, const Vec3& size) {
    host::Object* o = Make(name);
    o->tag = tag;
    o->transform().SetPosition(p);
    auto* box = o->AddComponent<host::BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return o;
  }

  host::Object* floor = nullptr;
  host::Object* loadObject = nullptr;
  host::Rigidbody* body = nullptr;
  Grabbable* load = nullptr;
};

// ---------------------------------------------------------------- start

TEST_F(GrabbableTest, StartFindsItsPartsAndHangsStillForATenthOfASecond) {
  loadObject->transform().SetPosition(Vec3(0, 3.0f, 0));
  loadObject->transform().SetRotation(host::EulerDegrees(Vec3(0, 35.0f, 0)));
  Tick(1, 0.0f);
  EXPECT_EQ(load->hookTransform.get(), loadObject->transform().Find("grabpoint"));
  EXPECT_EQ(load->levelController.get(), lc);
  EXPECT_EQ(load->mRigidbody.get(), body);
  EXPECT_NEAR(load->targetRotation.y, 35.0f, 1e-3f);
  EXPECT_EQ(load->targetRotation.x, 0.0f);
  EXPECT_EQ(load->targetRotation.z, 0.0f);
  ASSERT_TRUE(load->source) << "an audio source was added";
  EXPECT_EQ(loadObject->GetComponents<host::AudioSource>().size(), 1u);
  EXPECT_FALSE(load->collisionSounds.empty()) << "the crash sounds load from the content folder";
  EXPECT_FALSE(body->useGravity);

  Tick(4, kStep);  // 0.08 s
  EXPECT_FALSE(body->useGravity);
  EXPECT_FLOAT_EQ(loadObject->transform().position().y, 3.0f);
  Tick(4, kStep);  // 0.16 s: the delay counts frame time from the first frame after the start
  EXPECT_TRUE(body->useGravity);
  Tick(2, kStep);
  EXPECT_LT(loadObject->transform().position().y, 3.0f) << "falling once gravity is back";
}

// ---------------------------------------------------------------- impact damage

struct ImpactCase {
  const char* what;
  float hitAt;   // seconds since the level loaded, about when the load strikes
  float speed;   // m/s straight down at the strike
  const char* tag;  // of the slab it strikes
  bool grabbed;
  int damage;  // dollars booked
};

constexpr ImpactCase kImpactCases[] = {
    // what                                  hit at  speed  tag       grabbed  damage
    {"during the settling grace",            1.2f,   3.0f,  "Ground", false,   0},
    {"after the grace",                      1.6f,   3.0f,  "Ground", false,   150},
    {"a slower knock, truncated",            1.6f,   2.5f,  "Ground", false,   125},
    {"at the threshold: not above it",       1.6f,   1.0f,  "Ground", false,   0},
    {"gentle set-down",                      1.6f,   0.6f,  "Ground", false,   0},
    {"on the crane while grabbed",           1.6f,   3.0f,  "Crane",  true,    150},
};

class GrabbableImpactTest : public GrabbableTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(GrabbableImpactTest, BooksSpeedTimesBaseValueAfterTheGrace) {
  const ImpactCase& c = GetParam();
  host::Object* slab = Slab("Struck", c.tag, Vec3(10, 0.5f, 0), Vec3(4, 1, 4));
  StartAndSettle(10);
  // Without gravity and drag the load keeps exactly the speed it is given.
  constexpr float kGap = 0.3f;
  RunUntil(c.hitAt - kGap / c.speed);
  body->useGravity = false;
  body->SetVelocity(Vec3(0, -c.speed, 0));
  body->SetAngularVelocity(Vec3(0.0f));
  loadObject->transform().SetPositionAndRotation(Vec3(10, 1.5f + kGap, 0), host::Quat(1, 0, 0, 0));
  load->isGrabbed = c.grabbed;
  const int before = lc->damageDone;
  Tick(1, kStep);
  EXPECT_EQ(lc->damageDone, before) << "not yet struck";
  Tick(static_cast<int>(kGap / c.speed / kStep) + 3, kStep);
  EXPECT_LT(loadObject->transform().position().y, 1.55f) << "it reached the slab";
  EXPECT_EQ(lc->damageDone - before, c.damage);
  EXPECT_EQ(lc->causedDamage, c.damage > 0);
  EXPECT_EQ(load->source->oneShotCount() > 0, c.damage > 0) << "a crash sound with the damage";
  (void)slab;
}

INSTANTIATE_TEST_SUITE_P(Impacts, GrabbableImpactTest, ::testing::ValuesIn(kImpactCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(GrabbableTest, AFallUnderGravityBooksItsStrikeSpeed) {
  StartAndSettle(10);
  RunUntil(1.6f);
  loadObject->transform().SetPosition(Vec3(0, 2.5f, 0));  // 2 m above the floor
  body->SetVelocity(Vec3(0.0f));
  // The relative speed of the strike is the load's speed before the step that strikes.
  float speedBefore = 0.0f, strikeSpeed = 0.0f;
  const int id = rt().AddAfterPhysicsStep([&] {
    if (lc->damageDone > 0 && strikeSpeed == 0.0f) strikeSpeed = speedBefore;
    speedBefore = body->speed();
  });
  Tick(50, kStep);
  rt().RemoveAfterPhysicsStep(id);
  ASSERT_GT(strikeSpeed, 5.0f) << "about sqrt(2 g h) = 6.3 m/s";
  EXPECT_EQ(lc->damageDone, static_cast<int>(strikeSpeed * 50.0f));
}

// ---------------------------------------------------------------- scrape damage

struct ScrapeCase {
  const char* what;
  float dragSpeed;   // m/s along X
  const char* tag;   // of the slab the load is dragged over
  bool grabbed;
  bool scrapes;
};

constexpr ScrapeCase kScrapeCases[] = {
    // what                                   drag    tag       grabbed  scrapes
    {"dragged along the ground",              0.5f,   "Ground", false,   true},
    {"dragged along the ground while held",   0.5f,   "Ground", true,    true},
    {"creeping below 0.2",                    0.1f,   "Ground", false,   false},
    {"held against the crane",                0.5f,   "Crane",  true,    false},
    {"free against the crane",                0.5f,   "Crane",  false,   true},
};

class GrabbableScrapeTest : public GrabbableTest, public ::testing::WithParamInterface<ScrapeCase> {};

TEST_P(GrabbableScrapeTest, BooksTenEveryHalfSecondOfScraping) {
  const ScrapeCase& c = GetParam();
  // The load sits on a slab of the case's tag (raised above the floor), settled beyond the grace.
  Slab("Under", c.tag, Vec3(0, 0.5f, 0), Vec3(30, 1, 30));
  loadObject->transform().SetPosition(Vec3(0, 1.5f, 0));
  StartAndSettle(10);
  RunUntil(1.6f);
  ASSERT_EQ(lc->damageDone, 0) << "settling booked nothing";
  load->isGrabbed = c.grabbed;
  load->dragDamageTimer = 0.0f;

  auto* drag = loadObject->AddComponent<Dragger>();
  drag->body = body;
  drag->along = Vec3(c.dragSpeed, 0, 0);
  Tick(24, kStep);  // 0.48 s of scraping
  EXPECT_EQ(lc->damageDone, 0);
  Tick(3, kStep);  // past 0.5 s
  EXPECT_EQ(lc->damageDone, c.scrapes ? 10 : 0);
  Tick(80, kStep);  // 2.14 s in all: four events, the fifth not before 2.5 s
  EXPECT_EQ(lc->damageDone, c.scrapes ? 40 : 0);
}

INSTANTIATE_TEST_SUITE_P(Scrapes, GrabbableScrapeTest, ::testing::ValuesIn(kScrapeCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(GrabbableTest, ScrapeTimerCarriesOverFromOneContactToTheNext) {
  StartAndSettle(10);
  RunUntil(1.6f);
  auto* drag = loadObject->AddComponent<Dragger>();
  drag->body = body;
  drag->along = Vec3(0.5f, 0, 0);
  Tick(15, kStep);  // 0.3 s
  EXPECT_NEAR(load->dragDamageTimer, 0.3f, 0.03f);
  // Lifted off (the contact ends) and set back down without a knock.
  drag->SetEnabled(false);
  body->useGravity = false;
  loadObject->transform().SetPosition(loadObject->transform().position() + Vec3(0, 1, 0));
  body->SetVelocity(Vec3(0.0f));
  Tick(5, kStep);
  const float kept = load->dragDamageTimer;
  EXPECT_NEAR(kept, 0.3f, 0.03f) << "not reset when the contact ended";
  body->useGravity = true;
  loadObject->transform().SetPosition(loadObject->transform().position() - Vec3(0, 0.99f, 0));
  Tick(3, kStep);
  drag->SetEnabled(true);
  const int before = lc->damageDone;
  Tick(12, kStep);  // 0.3 + 0.24 s of scraping in all
  EXPECT_EQ(lc->damageDone - before, 10);
}

// ---------------------------------------------------------------- level bounds

struct BoundsCase {
  const char* what;
  bool grabbed;
  bool ignoreBounds;
  bool lost;
};

constexpr BoundsCase kBoundsCases[] = {
    // what                                 grabbed  ignore bounds  lost
    {"a free load leaves",                  false,   false,         true},
    {"a load on the hook leaves",           true,    false,         false},
    {"a free load on a boundless level",    false,   true,          false},
};

class GrabbableBoundsTest : public GrabbableTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(GrabbableBoundsTest, LeavingTheBoundsFreeLosesTheLevel) {
  const BoundsCase& c = GetParam();
  levelData->ignoreLevelBounds = c.ignoreBounds;
  Trigger("Bounds", "LevelBounds", Vec3(0, 2, 0), Vec3(8, 6, 8));
  StartAndSettle(5);
  load->isGrabbed = c.grabbed;
  body->useGravity = false;
  loadObject->transform().SetPosition(Vec3(0, 1.5f, 0));  // clear of the floor: nothing slows it
  body->SetVelocity(Vec3(10, 0, 0));
  Tick(30, kStep);
  ASSERT_GT(loadObject->transform().position().x, 5.0f) << "it left the bounds";
  EXPECT_EQ(lc->loseStarted, c.lost);
  EXPECT_EQ(lc->running, !c.lost);
}

INSTANTIATE_TEST_SUITE_P(Bounds, GrabbableBoundsTest, ::testing::ValuesIn(kBoundsCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

// ---------------------------------------------------------------- rotators

TEST_F(GrabbableTest, RotatorStraightensTheLoadBackToItsStartingYaw) {
  loadObject->transform().SetRotation(host::EulerDegrees(Vec3(0, 30.0f, 0)));
  Trigger("Turntable", "Rotator", Vec3(0, 0.5f, 0), Vec3(4, 2, 4));
  StartAndSettle(5);
  ASSERT_TRUE(load->rotating);
  const host::Quat start = load->targetQuat;
  auto angleToStart = [&] {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(glm::dot(loadObject->transform().rotation(), start)))));
  };

  loadObject->transform().SetRotation(host::EulerDegrees(Vec3(0, 90.0f, 0)));
  body->SetAngularVelocity(Vec3(0, 3, 0));
  const float before = angleToStart();
  Tick(1, kStep);
  EXPECT_EQ(body->constraints, host::RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(body->angularVelocity(), Vec3(0.0f)) << "spun down at once";
  EXPECT_LT(angleToStart(), before) << "turned back towards the start";
  EXPECT_GT(angleToStart(), before * 0.9f) << "by about the step's fraction, not at once";

  Tick(600, kStep);
  EXPECT_LT(angleToStart(), 0.01f) << "back at the starting rotation";

  // Out of the rotator: free to turn again.
  body->useGravity = false;
  body->SetVelocity(Vec3(20, 0, 0));
  Tick(10, kStep);
  EXPECT_FALSE(load->rotating);
  EXPECT_EQ(body->constraints, host::RigidbodyConstraints::None);
}

// ---------------------------------------------------------------- trains

struct TrainCase {
  const char* what;
  const char* parentName;
  const char* otherName;
  bool detached;
};

constexpr TrainCase kTrainCases[] = {
    // what                                   parent   other contact  detached
    {"lifted off the train it rides",         "Train", "Train",       true},
    {"rides a train, leaves something else",  "Train", "Crate",       false},
    {"on a truck, leaves a train",            "Truck", "Train",       false},
};

class GrabbableTrainTest : public GrabbableTest, public ::testing::WithParamInterface<TrainCase> {};

TEST_P(GrabbableTrainTest, DetachesFromTheTrainWhenTheirContactEnds) {
  const TrainCase& c = GetParam();
  host::Object* carrier = Make(c.parentName);
  carrier->transform().SetPosition(Vec3(0, 3, 0));
  carrier->AddComponent<host::Rigidbody>()->isKinematic = true;
  // The load rests on `other` only, until it is lifted off.
  host::Object* other = Slab(c.otherName, "Untagged", Vec3(0, 0.5f, 0), Vec3(2, 1, 2));
  other->AddComponent<host::Rigidbody>()->isKinematic = true;
  loadObject->transform().SetPosition(Vec3(0, 1.5f, 0));
  loadObject->transform().SetParent(&carrier->transform(), true);
  StartAndSettle(10);
  ASSERT_EQ(loadObject->transform().parent(), &carrier->transform());

  body->useGravity = false;
  body->SetVelocity(Vec3(0, 3, 0));
  Tick(10, kStep);
  const Vec3 world = loadObject->transform().position();
  EXPECT_EQ(loadObject->transform().parent() == nullptr, c.detached);
  EXPECT_GT(world.y, 2.0f) << "lifted off";
  if (c.detached) {
    EXPECT_LT(glm::distance(world, Vec3(0, world.y, 0)), 0.05f) << "kept its world position";
  }
}

INSTANTIATE_TEST_SUITE_P(Trains, GrabbableTrainTest, ::testing::ValuesIn(kTrainCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

// ---------------------------------------------------------------- crash sound

TEST_F(GrabbableTest, PlayClipSetsVolumeAndAPitchNearOne) {
  StartAndSettle(1);
  load->crashVolume = 0.4f;
  for (int i = 0; i < 20; ++i) load->PlayClip();
  EXPECT_FLOAT_EQ(load->source->volume, 0.4f);
  EXPECT_GE(load->source->pitch, 0.9f);
  EXPECT_LE(load->source->pitch, 1.1f);
  EXPECT_EQ(load->source->oneShotCount(), 16) << "every call plays a one-shot (the source keeps 16)";
}

}  // namespace
