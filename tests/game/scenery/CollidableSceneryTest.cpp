// Buildings and props in a real Bullet world with a real level controller: what a strike by a
// load or the crane costs, the settling grace, props knocked down to the ground, the crash sound,
// and the crane's own parts charging for the impulse of their contacts and rumbling the pad.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/KnockEffects.h"
#include "game/scenery/CollidableScenery.h"
#include "game/scenery/CraneCollider.h"
#include "tests/game/scenery/SceneryFixture.h"

namespace {

using host::Vec3;
using scenerytest::kStep;
using scenerytest::SceneryTest;

// Records the first contact its object takes: when and with what impulse.
class ContactProbe : public host::Component {
  HOST_COMPONENT(ContactProbe)
 public:
  int enters = 0;
  Vec3 firstImpulse{0.0f};
  void OnCollisionEnter(const host::Collision& c) override {
    if (enters++ == 0) firstImpulse = c.impulse;
  }
};
HOST_DEFINE_TYPE(ContactProbe, "SceneryTestContactProbe")

// ---------------------------------------------------------------- strikes on a building

struct HitCase {
  const char* what;
  float hitAt;      // seconds since the level loaded, about when the striker arrives
  float speed;      // m/s of the striker, straight at the wall
  const char* tag;  // the striker's
  bool damageOnHit;
  int damage;       // dollars booked
};

constexpr HitCase kHitCases[] = {
    // what                                  hit at  speed  tag          damageOnHit  damage
    {"a load at 0.5: not above the bar",     1.6f,   0.5f,  "Grabbable", true,        0},
    {"a load at 0.6",                        1.6f,   0.6f,  "Grabbable", true,        60},
    {"a load at 3",                          1.6f,   3.0f,  "Grabbable", true,        300},
    {"the crane at 2.5, truncated",          1.6f,   2.57f, "Crane",     true,        257},
    {"hard, but inside the 1.5 s grace",     1.4f,   3.0f,  "Grabbable", true,        0},
    {"something that is neither",            1.6f,   3.0f,  "Untagged",  true,        0},
    {"a building that does not charge",      1.6f,   3.0f,  "Grabbable", false,       0},
};

class SceneryHitTest : public SceneryTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(SceneryHitTest, ChargesRelativeSpeedTimesBaseValueAboveTheBar) {
  const HitCase& c = GetParam();
  host::Object* building = Box("Building", "Untagged", Vec3(0, 2, 0), Vec3(4));
  auto* scenery = building->AddComponent<CollidableScenery>();
  scenery->damageOnHit = c.damageOnHit;
  scenery->groundLevel = true;
  host::Object* striker = Box("Striker", c.tag, Vec3(-10, 2, 0), Vec3(1), 50.0f);
  StartLevel();
  ASSERT_EQ(scenery->levelController.get(), lc);
  ASSERT_TRUE(scenery->source) << "an audio source was added";
  ASSERT_EQ(scenery->collisionSounds.size(), 4u) << "every clip of Audio/BuildingCrashSounds";

  // Three steps short of the wall, so the strike comes just after hitAt.
  const float gap = 3.0f * kStep * c.speed;
  RunUntil(c.hitAt - 3.0f * kStep);
  Launch(*striker, Vec3(-2.5f - gap, 2, 0), Vec3(c.speed, 0, 0));
  Tick(2, kStep);
  EXPECT_EQ(lc->damageDone, 0) << "not there yet";
  Tick(4, kStep);
  EXPECT_GT(striker->transform().position().x, -2.6f) << "it reached the wall";
  EXPECT_EQ(lc->damageDone, c.damage);
  EXPECT_EQ(scenery->source->oneShotCount() > 0, c.damage > 0) << "a crash sound goes with the charge";
}

INSTANTIATE_TEST_SUITE_P(Hits, SceneryHitTest, ::testing::ValuesIn(kHitCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(SceneryTest, TheCrashSoundUsesTheCrashVolumeAndAPitchNearOne) {
  host::Object* building = Box("Building", "Untagged", Vec3(0, 2, 0), Vec3(4));
  auto* scenery = building->AddComponent<CollidableScenery>();
  auto* own = building->AddComponent<host::AudioSource>();
  scenery->crashVolume = 0.35f;
  StartLevel();
  EXPECT_EQ(scenery->source.get(), own) << "the object's own source is used, none added";
  EXPECT_EQ(building->GetComponents<host::AudioSource>().size(), 1u);
  for (int i = 0; i < 20; ++i) {
    scenery->PlayClip();
    EXPECT_GE(own->pitch, 0.9f);
    EXPECT_LE(own->pitch, 1.1f);
  }
  EXPECT_FLOAT_EQ(own->volume, 0.35f);
  EXPECT_EQ(own->oneShotCount(), host::AudioSource::kMaxOneShots) << "each call plays a one-shot";
}

// ---------------------------------------------------------------- knocked to the ground

struct GroundCase {
  const char* what;
  bool groundLevel;
  bool damageOnHit;
  float landAt;    // seconds since the level loaded, about when it touches the ground
  float speed;     // m/s straight down when it lands
  int damage;
};

constexpr GroundCase kGroundCases[] = {
    // what                                       groundLevel  damageOnHit  lands at  speed  damage
    {"a rooftop prop set down gently",            false,       false,       1.6f,     0.1f,  250},
    {"a rooftop prop that also charges for hits", false,       true,        1.6f,     2.0f,  250},
    {"something that stands on the ground",       true,        true,        1.6f,     2.0f,  0},
    {"a prop landing during the grace",           false,       false,       1.4f,     2.0f,  0},
};

class SceneryGroundTest : public SceneryTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(SceneryGroundTest, APropTouchingTheGroundCostsItsGroundValue) {
  const GroundCase& c = GetParam();
  host::Object* prop = Box("Prop", "Untagged", Vec3(0, 5, 0), Vec3(1), 20.0f);
  auto* scenery = prop->AddComponent<CollidableScenery>();
  scenery->groundLevel = c.groundLevel;
  scenery->damageOnHit = c.damageOnHit;
  scenery->objectValue_ground = 250;
  StartLevel();
  const float gap = 3.0f * kStep * c.speed;
  RunUntil(c.landAt - 3.0f * kStep);
  Launch(*prop, Vec3(0, 0.5f + gap, 0), Vec3(0, -c.speed, 0));
  Tick(40, kStep);
  EXPECT_LT(prop->transform().position().y, 0.52f) << "it came down on the ground";
  EXPECT_EQ(lc->damageDone, c.damage);
  EXPECT_EQ(scenery->source->oneShotCount() > 0, c.damage > 0);
}

INSTANTIATE_TEST_SUITE_P(Ground, SceneryGroundTest, ::testing::ValuesIn(kGroundCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(SceneryTest, ARooftopTankKnockedOffItsBuildingIsChargedOnceWhenItLands) {
  host::Object* block = Spawn("Prefabs/Scenery/BuildingWithRooftop", Vec3(0, 0, 0));
  ASSERT_NE(block, nullptr);
  host::Object* tank = Child(*block, "RooftopTank");
  ASSERT_NE(tank, nullptr);
  auto* tankScenery = tank->GetComponent<CollidableScenery>();
  ASSERT_NE(tankScenery, nullptr);
  StartLevel();
  Tick(50, kStep);
  EXPECT_NEAR(tank->transform().position().y, 8.75f, 0.05f) << "it rests on the roof";
  RunUntil(1.6f);
  EXPECT_EQ(lc->damageDone, 0) << "standing on its roof costs nothing";

  // A shove towards the roof's edge (x = 3): it slides off and falls eight metres.
  tank->transform().SetPosition(Vec3(2.3f, 8.75f, 1.5f));
  tank->GetComponent<host::Rigidbody>()->SetVelocity(Vec3(3, 0, 0));
  ASSERT_TRUE(TickUntil([&] { return lc->damageDone > 0; }, 300)) << "it reached the ground";
  EXPECT_LT(tank->transform().position().y, 1.5f);
  EXPECT_EQ(lc->damageDone, tankScenery->objectValue_ground);
  EXPECT_EQ(lc->damageDone, 250);
  Tick(150, kStep);  // tumbling to rest
  EXPECT_EQ(lc->damageDone, 250) << "lying on the ground is not knocked down again";
}

// ---------------------------------------------------------------- the crane's parts

struct CraneCase {
  const char* what;
  float baseValue;  // dollars per N·s
  float speed;      // m/s straight down onto the floor
  bool charged;
};

constexpr CraneCase kCraneCases[] = {
    // what                                           base value  speed  charged
    {"a part knocking the floor",                     10.0f,      2.0f,  true},
    {"the same knock worth less than a dollar",       0.001f,     2.0f,  false},
    {"a part settling onto the floor without a push", 10.0f,      0.0f,  false},
};

class CraneColliderTest : public SceneryTest, public ::testing::WithParamInterface<CraneCase> {};

TEST_P(CraneColliderTest, ChargesTheImpulseTimesBaseValueFromTheFirstFrame) {
  const CraneCase& c = GetParam();
  // A part of the crane with a body of its own, on the floor of a freshly loaded level: the crane
  // has no settling grace.
  host::Object* part = Box("Jib", "Crane", Vec3(0, 3, 0), Vec3(1), 40.0f);
  auto* collider = part->AddComponent<CraneCollider>();
  collider->baseValue = c.baseValue;
  auto* probe = part->AddComponent<ContactProbe>();
  const KnockEffects* effects = Make("KnockEffects")->AddComponent<KnockEffects>();
  StartLevel();
  ASSERT_EQ(collider->levelController.get(), lc);
  // Without gravity, so the only push is the strike; a resting part just overlaps the floor.
  const float startY = c.speed > 0.0f ? 0.5f + 2.0f * kStep * c.speed : 0.499f;
  Launch(*part, Vec3(0, startY, 0), Vec3(0, -c.speed, 0));
  Tick(5, kStep);
  ASSERT_EQ(probe->enters, 1) << "the part touched the floor once";
  const float impulse = glm::length(probe->firstImpulse);
  if (c.speed > 0.0f) EXPECT_NEAR(impulse, 40.0f * c.speed, 8.0f) << "about mass × speed";
  else EXPECT_LT(impulse * c.baseValue, 1.0f) << "next to no impulse";
  EXPECT_LT(host::Time::timeSinceLevelLoad(), 0.2f);
  EXPECT_EQ(lc->damageDone, c.charged ? static_cast<int>(c.baseValue * impulse) : 0);
  EXPECT_EQ(lc->causedDamage, c.charged);
  // A knock that costs is felt on the pad, as hard as the strike.
  const std::optional<host::RumbleRequest> rumble = rt().input().TakeRumble();
  ASSERT_EQ(rumble.has_value(), c.charged);
  if (rumble) {
    EXPECT_NEAR(rumble->strength, c.speed * effects->rumblePerSpeed, 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Crane, CraneColliderTest, ::testing::ValuesIn(kCraneCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

}  // namespace
