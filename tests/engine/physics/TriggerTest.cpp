// Trigger volumes: enter, stay every step, exit; triggers meeting triggers; triggers riding on
// bodies; static volumes and static scenery ignore each other.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace host;
using phystest::Journal;
using phystest::kStep;
using phystest::Lines;

namespace {

class TriggerTest : public phystest::PhysicsTest {
 protected:
  std::size_t Count(const std::string& line) const {
    const auto all = Lines();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), line));
  }
};

// A crate falls through a volume: both hear the enter, a stay in every step it overlaps, then the
// exit; nothing pushes the crate.
TEST_F(TriggerTest, BoxFallingThroughAVolumeEntersStaysAndExits) {
  Object* zone = TriggerVolume("Zone", Vec3(0, 5, 0), Vec3(4, 2, 4));
  Probe(zone);
  Object* crate = Box("Crate", Vec3(0, 7, 0), Vec3(0.5f));
  Probe(crate);

  std::uint64_t enterStep = 0;
  std::uint64_t exitStep = 0;
  for (int i = 0; i < 100 && !exitStep; ++i) {
    Steps(1);
    for (const auto& r : Journal()) {
      if (r.receiver == "Zone" && r.event == "TriggerEnter") enterStep = r.step;
      if (r.receiver == "Zone" && r.event == "TriggerExit") exitStep = r.step;
    }
  }
  ASSERT_GT(enterStep, 0u);
  ASSERT_GT(exitStep, enterStep);
  const std::uint64_t overlapping = exitStep - enterStep - 1;  // steps between enter and exit
  EXPECT_EQ(Count("Zone:TriggerEnter:Crate"), 1u);
  EXPECT_EQ(Count("Crate:TriggerEnter:Zone"), 1u);
  EXPECT_EQ(Count("Zone:TriggerStay:Crate"), overlapping);
  EXPECT_EQ(Count("Crate:TriggerStay:Zone"), overlapping);
  EXPECT_EQ(Count("Zone:TriggerExit:Crate"), 1u);
  EXPECT_EQ(Count("Crate:TriggerExit:Zone"), 1u);
  EXPECT_TRUE(Lines("CollisionEnter").empty());
  // Free fall all the way: the volume never pushed back. Its 2 m plus the crate's 0.5 m take
  // about 0.2 s to cross at the speed it had.
  EXPECT_GT(overlapping, 5u);
  EXPECT_LT(crate->transform().position().y, 3.75f);
  EXPECT_LT(Body(crate).velocity().y, -5.0f);
}

// Triggers see triggers: a sensor riding on a kinematic carrier passes through a static volume.
// The sensor's own object and the carrier's object (its body) both hear it.
TEST_F(TriggerTest, TriggerOnABodyMeetsAStaticTrigger) {
  Object* zone = TriggerVolume("Zone", Vec3(0, 1, 0), Vec3(2, 2, 2));
  Probe(zone);
  Object* carrier = Make("Carrier");
  carrier->transform().SetPosition(Vec3(-5, 1, 0));
  auto* body = carrier->AddComponent<Rigidbody>();
  body->isKinematic = true;
  Probe(carrier);
  Object* sensor = Make("Sensor", &carrier->transform());
  sensor->transform().SetLocalPosition(Vec3(0, 0, 0));
  auto* box = sensor->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vec3(0.5f);
  Probe(sensor);

  for (int i = 1; i <= 100; ++i) {
    body->MovePosition(Vec3(-5.0f + 0.1f * static_cast<float>(i), 1, 0));
    Steps(1);
  }
  EXPECT_EQ(Lines("TriggerEnter"), (std::vector<std::string>{"Zone:TriggerEnter:Sensor", "Sensor:TriggerEnter:Zone",
                                                              "Carrier:TriggerEnter:Zone"}));
  EXPECT_EQ(Lines("TriggerExit"), (std::vector<std::string>{"Zone:TriggerExit:Sensor", "Sensor:TriggerExit:Zone",
                                                             "Carrier:TriggerExit:Zone"}));
  EXPECT_GT(Count("Carrier:TriggerStay:Zone"), 10u);
  EXPECT_NEAR(carrier->transform().position().x, 5.0f, 1e-4f);
}

// Two static things never meet: a volume around static scenery stays silent, as does a volume
// overlapping another static volume.
TEST_F(TriggerTest, StaticVolumesIgnoreStaticScenery) {
  Object* ground = Floor(0.0f);
  Probe(ground);
  Probe(TriggerVolume("Zone", Vec3(0, 0, 0), Vec3(4, 4, 4)));
  Probe(TriggerVolume("Other", Vec3(1, 0, 0), Vec3(4, 4, 4)));
  Steps(10);
  EXPECT_TRUE(Journal().empty());
}

// A volume switched off with something inside ends the overlap at once.
TEST_F(TriggerTest, DisablingTheVolumeExitsWhatIsInside) {
  Object* zone = TriggerVolume("Zone", Vec3(0, 0.5f, 0), Vec3(4, 4, 4));
  Probe(zone);
  Floor(0.0f);
  Object* crate = Box("Crate", Vec3(0, 0.5f, 0));
  Probe(crate);
  Steps(5);
  ASSERT_EQ(Count("Crate:TriggerStay:Zone"), 4u);
  Journal().clear();
  zone->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Zone:TriggerExit:Crate", "Crate:TriggerExit:Zone"}));
  Journal().clear();
  Steps(5);
  EXPECT_TRUE(Lines("TriggerStay").empty());
  // Back on around the crate, which has gone to sleep by now: it enters again.
  Steps(150);
  ASSERT_TRUE(Body(crate).IsSleeping());
  zone->GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(Lines("TriggerEnter"), (std::vector<std::string>{"Zone:TriggerEnter:Crate", "Crate:TriggerEnter:Zone"}));
}

// A volume that switches off whatever enters it: its own enter, then the exit at once; the
// switched-off side hears nothing, and nothing more comes from that pair.
TEST_F(TriggerTest, VolumeDeactivatingWhatEntersGetsTheExitAtOnce) {
  Object* zone = TriggerVolume("Zone", Vec3(0, 0, 0), Vec3(4, 1, 4));
  Probe(zone);
  zone->AddComponent<phystest::OnEnterDo>()->action = [](Collider& other) { other.gameObject().SetActive(false); };
  Object* crate = Box("Crate", Vec3(0, 2, 0));
  Probe(crate);
  Steps(60);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Zone:TriggerEnter:Crate", "Zone:TriggerExit:Crate"}));
  EXPECT_FALSE(crate->activeSelf());
}

// A sensor riding on a body that has gone to sleep stays where the body is: teleported by code,
// the body wakes and takes the sensor along into a volume.
TEST_F(TriggerTest, SensorOnASleepingBodyFollowsItsTeleport) {
  Floor(0.0f);
  Object* zone = TriggerVolume("Zone", Vec3(10, 0.5f, 0), Vec3(2, 2, 2));
  Probe(zone);
  Object* crate = Box("Crate", Vec3(0, 0.5f, 0));
  // Three metres ahead of the crate: the crate lands beside the volume, the sensor in it.
  Object* sensor = Make("Sensor", &crate->transform());
  sensor->transform().SetLocalPosition(Vec3(0, 0, 3));
  sensor->AddComponent<BoxCollider>()->isTrigger = true;
  Steps(150);
  ASSERT_TRUE(Body(crate).IsSleeping());
  EXPECT_TRUE(Lines().empty());
  crate->transform().SetPosition(Vec3(10, 0.5f, -3));
  Steps(1);
  EXPECT_EQ(Lines("TriggerEnter"), (std::vector<std::string>{"Zone:TriggerEnter:Sensor"}));
}

// Unloading a scene ends its overlaps without telling anyone: every object of it is going, so
// none hears that another left (a load leaving the level's bounds volume is no loss then).
TEST_F(TriggerTest, SceneUnloadSendsNoExits) {
  Probe(TriggerVolume("Bounds", Vec3(0, 0, 0), Vec3(10, 10, 10)));
  Object* crate = Box("Crate", Vec3(0, 0, 0));
  Body(crate).useGravity = false;
  Probe(crate);
  Steps(3);
  ASSERT_FALSE(Lines("TriggerStay").empty());
  Journal().clear();
  rt().NewEmptyScene("Next");
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(world().touchingPairCount(), 0u);
}

}  // namespace
