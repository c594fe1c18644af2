// Contacts between solid colliders: who hears about them, in which order, and with which relative
// velocity, impulse and points; stays while resting; exits on separation and on removal.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Object.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace host;
using phystest::Journal;
using phystest::kG;
using phystest::kStep;
using phystest::Lines;
using phystest::Record;

namespace {

class ContactTest : public phystest::PhysicsTest {
 protected:
  // A 1 kg crate whose body sits on "Crate" and whose collider is on its child "CrateShell",
  // bottom face `drop` metres above the floor's top at y = 0.
  void DropCrate(float drop) {
    floor = Floor(0.0f);
    Probe(floor);
    crate = Make("Crate");
    crate->transform().SetPosition(Vec3(0, drop + 0.5f, 0));
    crate->AddComponent<Rigidbody>()->mass = 1.0f;
    Probe(crate);
    shell = Make("CrateShell", &crate->transform());
    shell->AddComponent<BoxCollider>();
    Probe(shell);
  }
  std::vector<Record> Events(const std::string& receiver, const std::string& event) const {
    std::vector<Record> out;
    for (const Record& r : Journal())
      if (r.receiver == receiver && r.event == event) out.push_back(r);
    return out;
  }
  Object* floor = nullptr;
  Object* crate = nullptr;
  Object* shell = nullptr;
};

// A 1 kg crate dropped from 1.25 m lands at about 5 m/s. Each side hears the impact once: the
// floor, then the collider's own object, then the object of the body it belongs to. The impulse
// is the momentum the floor took out (m·v plus the step's weight, m·g·dt), within 3 %.
TEST_F(ContactTest, ImpactReachesBothSidesWithRelativeVelocityAndImpulse) {
  DropCrate(1.25f);
  Steps(40);

  EXPECT_EQ(Lines("CollisionEnter"),
            (std::vector<std::string>{"Floor:CollisionEnter:CrateShell", "CrateShell:CollisionEnter:Floor",
                                      "Crate:CollisionEnter:Floor"}));
  const auto enters = Events("CrateShell", "CollisionEnter");
  ASSERT_EQ(enters.size(), 1u);
  const Record& hit = enters[0];
  const float landing = std::sqrt(2.0f * kG * 1.25f);
  // Other minus this: the floor is at rest, the crate falls, so the floor comes up at it.
  EXPECT_NEAR(hit.relativeVelocity.y, landing, 0.15f);
  EXPECT_NEAR(hit.relativeVelocity.x, 0.0f, 1e-4f);
  const float expected = 1.0f * (hit.relativeVelocity.y + kG * kStep);
  EXPECT_NEAR(hit.impulse.y, expected, 0.03f * expected);
  EXPECT_GT(hit.contacts, 0);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);  // from the floor towards the crate
  EXPECT_EQ(hit.contactThis, "CrateShell");
  EXPECT_EQ(hit.contactOther, "Floor");
  EXPECT_LE(hit.separation, 0.0f);
  EXPECT_EQ(hit.otherBody, "");             // the floor is static

  // The floor's view is the mirror image; its "other body" is the crate's.
  const auto floorSide = Events("Floor", "CollisionEnter");
  ASSERT_EQ(floorSide.size(), 1u);
  EXPECT_EQ(floorSide[0].step, hit.step);
  EXPECT_FLOAT_EQ(floorSide[0].impulse.y, -hit.impulse.y);
  EXPECT_FLOAT_EQ(floorSide[0].relativeVelocity.y, -hit.relativeVelocity.y);
  EXPECT_NEAR(floorSide[0].normal.y, -1.0f, 1e-4f);
  EXPECT_EQ(floorSide[0].contactThis, "Floor");
  EXPECT_EQ(floorSide[0].otherBody, "Crate");

  // The body's own object gets the same collision.
  const auto bodySide = Events("Crate", "CollisionEnter");
  ASSERT_EQ(bodySide.size(), 1u);
  EXPECT_EQ(bodySide[0].impulse, hit.impulse);
}

// Resting: one stay per step on every side, carrying the weight of the step (m·g·dt within 2 %);
// lifted away: one exit each, then silence.
TEST_F(ContactTest, RestingStaysEveryStepAndLiftingEndsIt) {
  DropCrate(0.2f);
  Steps(60);
  Journal().clear();
  const std::uint64_t first = RT().time().physicsStepCount + 1;
  Steps(10);
  const auto stays = Events("CrateShell", "CollisionStay");
  ASSERT_EQ(stays.size(), 10u);
  for (std::size_t i = 0; i < stays.size(); ++i) {
    EXPECT_EQ(stays[i].step, first + i);
    EXPECT_NEAR(stays[i].impulse.y, 1.0f * kG * kStep, 0.02f * kG * kStep);
    EXPECT_NEAR(glm::length(stays[i].relativeVelocity), 0.0f, 0.01f);
  }
  EXPECT_EQ(Events("Floor", "CollisionStay").size(), 10u);
  EXPECT_EQ(Events("Crate", "CollisionStay").size(), 10u);

  Journal().clear();
  crate->transform().SetPosition(Vec3(0, 5, 0));  // placed by code: the body follows
  Steps(5);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Floor:CollisionExit:CrateShell", "CrateShell:CollisionExit:Floor",
                                                "Crate:CollisionExit:Floor"}));
  const auto exits = Events("CrateShell", "CollisionExit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].contacts, 0);
  EXPECT_EQ(exits[0].impulse, Vec3(0));
}

// Only the callbacks a component overrides reach it: a crate whose parts take only the enter
// hear nothing while resting; a stay taker added to the body's object hears from the next step.
struct TakesEnterOnly : host::Component {
  HOST_COMPONENT(TakesEnterOnly)
  int enters = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
};
HOST_DEFINE_TYPE(TakesEnterOnly, "TakesEnterOnly")

TEST_F(ContactTest, AStayTakerAddedLaterHearsFromTheNextStep) {
  Floor(0.0f);
  crate = Make("Crate");
  crate->transform().SetPosition(Vec3(0, 0.6f, 0));
  crate->AddComponent<Rigidbody>()->mass = 1.0f;
  auto* enterOnly = crate->AddComponent<TakesEnterOnly>();
  shell = Make("CrateShell", &crate->transform());
  shell->AddComponent<BoxCollider>();
  Steps(30);
  EXPECT_EQ(enterOnly->enters, 1);
  EXPECT_TRUE(Lines().empty());
  Probe(crate);
  Steps(3);
  const auto stays = Events("Crate", "CollisionStay");
  ASSERT_EQ(stays.size(), 3u);
  EXPECT_GT(stays[0].contacts, 0);
  EXPECT_NEAR(stays[0].impulse.y, 1.0f * kG * kStep, 0.02f * kG * kStep);
}

// Taking the crate out of the world ends the contact at once, with exits to whoever is still
// there to hear them, and nothing after.
struct RemovalCase {
  const char* name;
  std::function<void(Runtime&, Object* crate, Object* shell)> remove;
  std::vector<std::string> exits;
};

class ContactRemovalTest : public ContactTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(ContactRemovalTest, ExitsAtOnceAndNothingAfter) {
  DropCrate(0.1f);
  Steps(30);
  ASSERT_FALSE(Events("Floor", "CollisionStay").empty());
  Journal().clear();
  GetParam().remove(rt(), crate, shell);
  EXPECT_EQ(Lines(), GetParam().exits) << "before the frame ends";
  Tick(1, kStep);  // deferred destroys happen at the end of this frame
  Journal().clear();
  Steps(10);
  EXPECT_TRUE(Lines().empty());
}

const RemovalCase kRemovals[] = {
    // how                      exits delivered (the removed side only while still active)
    {"DisableCollider", [](Runtime&, Object*, Object* s) { s->GetComponent<BoxCollider>()->SetEnabled(false); },
     {"Floor:CollisionExit:CrateShell", "CrateShell:CollisionExit:Floor", "Crate:CollisionExit:Floor"}},
    {"DeactivateShell", [](Runtime&, Object*, Object* s) { s->SetActive(false); },
     {"Floor:CollisionExit:CrateShell", "Crate:CollisionExit:Floor"}},
    {"DeactivateCrate", [](Runtime&, Object* c, Object*) { c->SetActive(false); }, {"Floor:CollisionExit:CrateShell"}},
    {"DestroyCrateNow", [](Runtime& r, Object* c, Object*) { r.DestroyImmediate(c); }, {"Floor:CollisionExit:CrateShell"}},
};
INSTANTIATE_TEST_SUITE_P(Removals, ContactRemovalTest, ::testing::ValuesIn(kRemovals),
                         [](const auto& param) { return std::string(param.param.name); });

// Deferred destroy: the crate still takes part until the end of the frame, then its exit comes.
TEST_F(ContactTest, DestroyedCrateExitsWhenTheDestroyHappens) {
  DropCrate(0.1f);
  Steps(30);
  Journal().clear();
  RT().Destroy(crate);
  EXPECT_TRUE(Lines().empty());
  Tick(1, kStep);
  EXPECT_EQ(Lines("CollisionExit"), (std::vector<std::string>{"Floor:CollisionExit:CrateShell"}));
  EXPECT_EQ(Lines("CollisionStay").size(), 3u);  // the frame's step ran before the destroy
}

// Kinematic and static colliders never report contacts between themselves; a dynamic body does.
TEST_F(ContactTest, KinematicAgainstStaticIsSilentDynamicIsNot) {
  Object* ground = Floor(0.0f);
  Probe(ground);
  Object* pillar = Box("Pillar", Vec3(0, 0.4f, 0));  // sunk into the floor
  Body(pillar).isKinematic = true;
  Probe(pillar);
  Object* falling = Box("Crate", Vec3(0, 1.5f, 0));
  Probe(falling);
  Steps(40);
  EXPECT_EQ(Lines("CollisionEnter"),
            (std::vector<std::string>{"Pillar:CollisionEnter:Crate", "Crate:CollisionEnter:Pillar"}));
  EXPECT_NEAR(falling->transform().position().y, 1.4f, 0.01f);  // resting on the pillar
}

// A callback that switches off a collider whose enter is still queued in the same step: that
// pair is never announced, so it gets neither enter nor exit, and the world carries on.
TEST_F(ContactTest, CallbackRemovingAQueuedPairSilencesIt) {
  Object* ground = Floor(0.0f);
  Probe(ground);
  Object* first = Box("First", Vec3(-2, 1, 0));
  Object* second = Box("Second", Vec3(2, 1, 0));
  Probe(first);
  Probe(second);
  first->AddComponent<phystest::OnEnterDo>()->action = [second](Collider&) {
    second->GetComponent<BoxCollider>()->SetEnabled(false);
  };
  Steps(60);
  EXPECT_EQ(Lines("CollisionEnter"), (std::vector<std::string>{"Floor:CollisionEnter:First", "First:CollisionEnter:Floor"}));
  EXPECT_TRUE(Lines("CollisionExit").empty());
  EXPECT_LT(second->transform().position().y, -1.0f);  // no collider: it fell through
  EXPECT_NEAR(first->transform().position().y, 0.5f, 0.01f);
}

}  // namespace
