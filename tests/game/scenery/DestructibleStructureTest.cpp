// The scaffold template in a real Bullet world: rigid until struck hard by a load or the crane,
// then apart for good: the exact breaking bars, the 1.0 s grace, the random draws of which joints
// give way, and a real strike taking it down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/scenery/DestructibleStructure.h"
#include "tests/game/scenery/SceneryFixture.h"

namespace {

using host::Vec3;
using scenerytest::kStep;
using scenerytest::SceneryTest;

class StructureTest : public SceneryTest {
 protected:
  StructureTest() {
    scaffold = Spawn("Prefabs/Scenery/Scaffold", Vec3(0, 0, 0));
    structure = scaffold ? scaffold->GetComponent<DestructibleStructure>() : nullptr;
    other = Make("Other");
  }

  std::vector<host::Rigidbody*> Pieces() const {
    std::vector<host::Rigidbody*> out;
    for (const auto& j : structure->joints)
      if (j) out.push_back(j->gameObject().GetComponent<host::Rigidbody>());
    return out;
  }
  bool Intact() const {
    for (host::Rigidbody* b : Pieces())
      if (!b->isKinematic) return false;
    return scaffold->GetComponent<host::Collider>()->enabled();
  }

  // A contact report as the physics layer hands it over, with exactly the impulse and relative
  // speed a case needs (a real strike never lands exactly on a bar).
  void Strike(const char* tag, float impulse, float relativeSpeed) {
    other->tag = tag;
    host::Collision c;
    c.gameObject = other;
    c.transform = &other->transform();
    c.impulse = Vec3(0, impulse, 0);
    c.relativeVelocity = Vec3(relativeSpeed, 0, 0);
    structure->OnCollisionEnter(c);
  }

  host::Object* scaffold = nullptr;
  DestructibleStructure* structure = nullptr;
  host::Object* other = nullptr;
};

TEST_F(StructureTest, StartsRigidWithEveryHingeHeldAt99999) {
  ASSERT_NE(structure, nullptr);
  StartLevel();
  ASSERT_EQ(structure->joints.size(), 8u) << "two posts to the ground, two beams and the deck to the posts";
  for (const auto& j : structure->joints) {
    EXPECT_FLOAT_EQ(j->breakForce, 99999.0f);
    EXPECT_FLOAT_EQ(j->breakTorque, 99999.0f);
  }
  const Vec3 deck = Child(*scaffold, "Deck")->transform().position();
  Tick(100, kStep);
  EXPECT_TRUE(Intact());
  EXPECT_LT(glm::distance(Child(*scaffold, "Deck")->transform().position(), deck), 1e-4f) << "nothing sags";
}

struct BreakCase {
  const char* what;
  float at;        // seconds since the level loaded
  const char* tag;
  float impulse;   // N·s
  float speed;     // m/s relative
  bool unbreakable;
  bool breaks;
};

constexpr BreakCase kBreakCases[] = {
    // what                                        at     tag          impulse  speed  unbreakable  breaks
    {"impulse exactly at minForceForBreakage",     1.1f,  "Grabbable", 5.0f,    0.0f,  false,       true},
    {"impulse just under it",                      1.1f,  "Grabbable", 4.99f,   0.0f,  false,       false},
    {"speed exactly at the speed bar",             1.1f,  "Crane",     0.0f,    1.5f,  false,       true},
    {"speed just under it",                        1.1f,  "Crane",     0.0f,    1.49f, false,       false},
    {"a hard knock inside the 1.0 s grace",        0.9f,  "Grabbable", 50.0f,   5.0f,  false,       false},
    {"a hard knock by something else",             1.1f,  "Untagged",  50.0f,   5.0f,  false,       false},
    {"a hard knock on an unbreakable one",         1.1f,  "Grabbable", 50.0f,   5.0f,  true,        false},
};

class StructureBreakTest : public StructureTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(StructureBreakTest, BreaksAtTheBarsOnlyForLoadsAndTheCrane) {
  const BreakCase& c = GetParam();
  ASSERT_NE(structure, nullptr);
  structure->unbreakable = c.unbreakable;
  StartLevel();
  RunUntil(c.at);
  Strike(c.tag, c.impulse, c.speed);
  EXPECT_EQ(structure->broken, c.breaks);
  EXPECT_EQ(Intact(), !c.breaks);
  EXPECT_EQ(lc->damageDone, 0) << "the structure books nothing itself";
}

INSTANTIATE_TEST_SUITE_P(Bars, StructureBreakTest, ::testing::ValuesIn(kBreakCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

// What the draws of a seeded generator say the break must do: one value per joint in order (at
// most 0.5: the joint gives way at once), then one pick per joint to break outright.
struct Expected {
  std::vector<bool> atOnce;  // breakForce and breakTorque both 0
  std::vector<bool> picked;  // breakForce 0
  std::uint32_t nextBits = 0;
};

Expected Replay(std::uint64_t seed, std::size_t joints, int picks) {
  Expected e;
  host::Random::InitState(seed);
  for (std::size_t i = 0; i < joints; ++i) e.atOnce.push_back(host::Random::value() <= 0.5f);
  e.picked.assign(joints, false);
  for (int p = 0; p < picks; ++p) e.picked[static_cast<std::size_t>(host::Random::Range(0, static_cast<int>(joints)))] = true;
  e.nextBits = host::Random::NextBits();
  return e;
}

struct PickCase {
  float numOfJointsToBreak;
  int picks;  // random picks it makes
};

constexpr PickCase kPickCases[] = {
    // numOfJointsToBreak  picks
    {0.0f,                 0},
    {1.0f,                 1},
    {7.0f,                 7},
    {7.5f,                 8},
};

class StructurePickTest : public StructureTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(StructurePickTest, HalfTheJointsGiveWayAtRandomThenThePicksBreakOutright) {
  const PickCase& c = GetParam();
  ASSERT_NE(structure, nullptr);
  structure->numOfJointsToBreak = c.numOfJointsToBreak;
  StartLevel();
  RunUntil(1.1f);
  const std::size_t n = structure->joints.size();
  std::vector<host::Ref<host::HingeJoint>> joints = structure->joints;

  constexpr std::uint64_t kSeed = 4242;
  host::Random::InitState(kSeed);
  Strike("Grabbable", 5.0f, 0.0f);
  const std::uint32_t nextBits = host::Random::NextBits();
  const Expected want = Replay(kSeed, n, c.picks);
  EXPECT_EQ(nextBits, want.nextBits) << "one draw per joint and " << c.picks << " picks, nothing more";

  int atOnce = 0;
  for (std::size_t i = 0; i < n; ++i) {
    host::HingeJoint& j = *joints[i];
    EXPECT_FALSE(j.gameObject().GetComponent<host::Rigidbody>()->isKinematic) << "piece " << i << " is loose";
    EXPECT_FLOAT_EQ(j.breakTorque, want.atOnce[i] ? 0.0f : 200.0f) << "joint " << i;
    EXPECT_FLOAT_EQ(j.breakForce, want.atOnce[i] || want.picked[i] ? 0.0f : 200.0f) << "joint " << i;
    atOnce += want.atOnce[i] ? 1 : 0;
  }
  if (c.picks == 0) {
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(joints[i]->breakForce == 0.0f, bool(want.atOnce[i]));
  }
  EXPECT_GT(atOnce, 0) << "this seed lets some joints go at once";
  EXPECT_LT(atOnce, static_cast<int>(n)) << "and keeps some";
  EXPECT_FALSE(scaffold->GetComponent<host::Collider>()->enabled());

  // In the world: every joint whose break force is 0 gives way in the next step.
  std::vector<bool> zero;
  for (const auto& j : joints) zero.push_back(j->breakForce == 0.0f);
  Tick(2, kStep);
  for (std::size_t i = 0; i < n; ++i)
    if (zero[i]) {
      EXPECT_FALSE(joints[i].alive()) << "joint " << i << " broke";
    }

  // Broken for good: another hard knock draws nothing and changes nothing.
  std::vector<float> forces;
  for (const auto& j : joints) forces.push_back(j ? j->breakForce : -1.0f);
  host::Random::InitState(kSeed);
  const std::uint32_t firstDraw = host::Random::NextBits();
  host::Random::InitState(kSeed);
  Strike("Grabbable", 50.0f, 5.0f);
  EXPECT_EQ(host::Random::NextBits(), firstDraw) << "no draw";
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(joints[i] ? joints[i]->breakForce : -1.0f, forces[i]);
}

INSTANTIATE_TEST_SUITE_P(Picks, StructurePickTest, ::testing::ValuesIn(kPickCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(StructureTest, AThrownLoadKnocksItDownAndASecondHitDrawsNothing) {
  ASSERT_NE(structure, nullptr);
  host::Object* load = Box("Crate", "Grabbable", Vec3(-10, 3, 0), Vec3(1), 200.0f);
  StartLevel();
  RunUntil(0.5f);
  // Inside the grace the load only bumps the still rigid scaffold.
  Launch(*load, Vec3(0, 3, -0.9f), Vec3(0, 0, 1));
  Tick(10, kStep);
  EXPECT_GT(load->transform().position().z, -0.87f) << "it reached the scaffold";
  EXPECT_TRUE(Intact()) << "too early";
  load->transform().SetPosition(Vec3(-10, 3, 0));
  load->GetComponent<host::Rigidbody>()->SetVelocity(Vec3(0.0f));

  RunUntil(1.2f);
  host::Object* beam = Child(*scaffold, "BeamHigh");
  const Vec3 beamAt = beam->transform().position();
  Launch(*load, Vec3(0, 4, -0.95f), Vec3(0, 0, 4));
  Tick(5, kStep);
  ASSERT_TRUE(structure->broken) << "a 200 kg crate at 4 m/s";
  EXPECT_FALSE(Intact());
  Tick(50, kStep);
  EXPECT_LT(beam->transform().position().y, beamAt.y - 2.0f) << "the loose beam came down";
  int gone = 0;
  for (const auto& j : structure->joints) gone += j ? 0 : 1;
  EXPECT_GT(gone, 0) << "joints gave way";
  EXPECT_EQ(lc->damageDone, 0) << "the structure books nothing itself";
}

}  // namespace
