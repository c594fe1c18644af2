// Contact messages, contact sounds and object lifetime in a real Bullet world: the layer-mask test
// (signed, so layer 31 never matches), messages going up the object tree, firing once, a random
// clip only while the source is quiet, KillMe removing its object and DontKillMe keeping one
// across a scene load.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/scenery/CollisionSound.h"
#include "game/scenery/DontKillMe.h"
#include "game/scenery/KillMe.h"
#include "game/scenery/SceneryCommon.h"
#include "game/scenery/SendCollisionMessage.h"
#include "tests/game/scenery/SceneryFixture.h"

namespace {

using host::Vec3;
using scenerytest::kStep;
using scenerytest::SceneryTest;

// Counts the "Ping" messages its object receives.
class PingCounter : public host::Component {
  HOST_COMPONENT(PingCounter)
 public:
  // Ties the message name to the method. Senders know only the string, so it must equal the
  // messageToBroadcast set in the fixture.
  static void Describe(host::TypeBuilder<PingCounter>& t) { t.Message("Ping", &PingCounter::Ping); }
  int pings = 0;
  void Ping() { ++pings; }
};
HOST_DEFINE_TYPE(PingCounter, "SceneryTestPingCounter")

class MessageTest : public SceneryTest {
 protected:
  // A static sensor plate at the origin, under a holder under a top object.
  MessageTest() {
    top = Make("Top");
    holder = Make("Holder", &top->transform());
    // The plate is one unit high and centred at 0.5, so its upper face lies at y = 1; the drop
    // heights below depend on that.
    sensor = Box("Sensor", "Untagged", Vec3(0, 0.5f, 0), Vec3(4, 1, 4), 0.0f, &holder->transform());
    sender = sensor->AddComponent<SendCollisionMessage>();
    sender->messageToBroadcast = "Ping";
    // Counters sit at both ends of the chain and none on the holder between them, so a ping on the
    // top shows that the message passed through an object that does not handle it.
    onSensor = sensor->AddComponent<PingCounter>();
    onTop = top->AddComponent<PingCounter>();
  }
  // A box on `layer` dropped onto the sensor; returns it once it has landed.
  host::Object* Drop(int layer, float x = 0.0f) {
    // A unit box rests on the plate with its centre at 1.5. It is created at 1.6, clear of the
    // plate, then launched from 1.52 at 1 m/s, so it has 0.02 m to fall and touches after about
    // 0.02 s, within the steps run here.
    host::Object* o = Box("Dropped", "Untagged", Vec3(x, 1.6f, 0), Vec3(1), 2.0f);
    // Set before the launch, because the mask is compared with the layer the box has at the moment
    // of contact.
    o->layer = layer;
    Launch(*o, Vec3(x, 1.52f, 0), Vec3(0, -1, 0));
    Tick(5, kStep);
    return o;
  }

  // Plain pointers that do not keep their objects alive: once a test has the holder killed,
  // holder, sensor and the components on the sensor must not be used.
  host::Object* top = nullptr;
  host::Object* holder = nullptr;
  host::Object* sensor = nullptr;
  SendCollisionMessage* sender = nullptr;
  PingCounter* onSensor = nullptr;
  PingCounter* onTop = nullptr;
};

// One row drives both the bare mask function and a real contact. The layer is a bit's index, the
// mask a set of bits: layer 3 is the bit 1 << 3, or 8.
struct MaskCase {
  const char* what;
  int layer;
  int mask;
  bool matches;
};

// 0x0F0F holds bits 0 to 3 and 8 to 11, so it includes layer 3. Layer 30 gives 1073741824, still
// positive in a signed 32-bit int. Layer 31 is the sign bit, so its match reads as a negative
// number and is refused, even with all bits set.
constexpr MaskCase kMaskCases[] = {
    // what                                  layer  mask            matches
    {"Default in a mask of Default",         0,     1,              true},
    {"layer 3 in its own bit",               3,     1 << 3,         true},
    {"layer 3 among others",                 3,     0x0F0F,         true},
    {"layer 3 not in the mask",              3,     1,              false},
    {"layer 30, the highest that can match", 30,    1 << 30,        true},
    {"layer 31 in the mask of everything",   31,    -1,             false},
    {"layer 31 in its own bit",              31,    INT_MIN,        false},
    {"an empty mask",                        0,     0,              false},
};

class LayerMaskTest : public MessageTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(LayerMaskTest, TheLayerBitMustReadAsAPositiveSignedValue) {
  const MaskCase& c = GetParam();
  // The function is tested alone first; if only the counts below fail, the trouble lies in the
  // contact or the delivery of the message.
  EXPECT_EQ(scenery::LayerInMask(c.layer, c.mask), c.matches);
  sender->collisionLayerToCheck = c.mask;
  StartLevel();
  Drop(c.layer);
  EXPECT_EQ(onSensor->pings, c.matches ? 1 : 0);
  EXPECT_EQ(onTop->pings, c.matches ? 1 : 0) << "and up the tree";
}

INSTANTIATE_TEST_SUITE_P(Masks, LayerMaskTest, ::testing::ValuesIn(kMaskCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(MessageTest, FiresForEveryNewContactOrOnlyOnceWithTriggerOnce) {
  sender->collisionLayerToCheck = 1;
  StartLevel();
  // On a plate reaching from x = -2 to 2, unit boxes at -1 and 1 lie a full unit apart, so each
  // makes a contact of its own with the sensor.
  Drop(0, -1.0f);
  Drop(0, 1.0f);
  EXPECT_EQ(onSensor->pings, 2);
  EXPECT_FALSE(sender->triggered) << "kept only with triggerOnce";

  // Switched on after two messages. They left triggered false, so they do not use up the single
  // shot: the next contact still sends, taking the count from 2 to 3.
  sender->triggerOnce = true;
  Drop(0, 0.0f);
  EXPECT_TRUE(sender->triggered);
  Drop(0, 1.5f);
  EXPECT_EQ(onSensor->pings, 3) << "once more, then never again";
  EXPECT_EQ(onTop->pings, 3);
}

TEST_F(MessageTest, KillMeTakesItsObjectAwayAtTheEndOfTheFrame) {
  sender->collisionLayerToCheck = 1;
  sender->messageToBroadcast = "Kill";
  // Placed on the middle object, so the message has to climb one level to reach it and the effect
  // can be seen both below and above.
  holder->AddComponent<KillMe>();
  // Taken while the objects exist, since a Ref can still be asked whether its object is alive
  // after it is gone, which a raw pointer cannot.
  host::Ref<host::Object> holderRef(holder);
  host::Ref<host::Object> sensorRef(sensor);
  StartLevel();
  Drop(0);
  EXPECT_FALSE(holderRef.alive()) << "the holder heard Kill";
  EXPECT_FALSE(sensorRef.alive()) << "and took its children along";
  EXPECT_TRUE(top->activeInHierarchy()) << "the top has no KillMe";
  EXPECT_EQ(onTop->pings, 0) << "no receiver of another name ran";
}

TEST_F(SceneryTest, DontKillMeKeepsItsObjectAcrossASceneLoad) {
  rt().SetBuildList({{"Here", "scenes/Here"}, {"There", "scenes/There"}});
  // Reports success without building anything, so no scene file is needed and the objects made
  // here are the ones whose survival is tested.
  rt().SetSceneBuilder([](host::Runtime&, const host::SceneEntry&, host::Scene&) { return true; });
  host::Ref<host::Object> kept(Make("Keeper"));
  kept->AddComponent<DontKillMe>();
  host::Ref<host::Object> dropped(Make("Ordinary"));
  StartLevel();
  rt().LoadScene("There");
  // Gives the requested load a frame to take place; before it, the ordinary object could still be
  // alive.
  Tick(1, kStep);
  EXPECT_TRUE(kept.alive());
  EXPECT_FALSE(dropped.alive());
  // Survival comes from belonging to a separate scene that the load does not clear.
  EXPECT_EQ(kept->scene(), &rt().keptScene());
}

// ---------------------------------------------------------------- contact sounds

class SoundTest : public MessageTest {
 protected:
  SoundTest() {
    source = sensor->AddComponent<host::AudioSource>();
    // An unusual volume, so that a sound component overwriting it would be noticed.
    source->volume = 0.3f;
    sound = sensor->AddComponent<CollisionSound>();
    // The value 16, which is layer 4 alone; boxes on other layers must stay silent.
    sound->collisionMask = 1 << 4;
    sound->collisionSounds = {host::Resources::LoadSound("Audio/BuildingCrashSounds/BuildingCrash1"),
                              host::Resources::LoadSound("Audio/BuildingCrashSounds/BuildingCrash2")};
  }
  host::AudioSource* source = nullptr;
  CollisionSound* sound = nullptr;
};

TEST_F(SoundTest, PlaysOneClipForALayerOfTheMaskWhileTheSourceIsQuiet) {
  // A clip that failed to load could otherwise pass for correct silence in the checks below.
  ASSERT_TRUE(sound->collisionSounds[0] && sound->collisionSounds[1]);
  StartLevel();
  // The test never assigns the source: the component has to find the one on its own object.
  EXPECT_EQ(sound->source.get(), source);

  Drop(3, -1.0f);
  EXPECT_EQ(source->oneShotCount(), 0) << "layer 3 is not in the mask";
  Drop(4, 1.0f);
  EXPECT_EQ(source->oneShotCount(), 1);
  EXPECT_GE(source->pitch, 0.9f);
  EXPECT_LE(source->pitch, 1.1f);
  EXPECT_FLOAT_EQ(source->volume, 0.3f) << "the volume is the source's own";
  // This box lands a few steps after the previous one, while that clip is still sounding, so the
  // quiet-source condition is what holds the second clip back.
  Drop(4, 0.0f);
  EXPECT_EQ(source->oneShotCount(), 1) << "still playing: no second clip on top";

  // Once the clip has played out, the next touch plays again.
  ASSERT_TRUE(TickUntil([&] { return !source->isPlaying(); }, 500));
  Drop(4, 1.6f);
  EXPECT_EQ(source->oneShotCount(), 1);
}

TEST_F(SceneryTest, ACollisionSoundWithoutAnAudioSourceLogsAndStaysSilent) {
  // Capturing starts before the level does, so the error is caught whether it is logged at start
  // or on contact.
  host::LogCapture log;
  host::Object* plate = Box("Plate", "Untagged", Vec3(0, 0.5f, 0), Vec3(4, 1, 4));
  auto* sound = plate->AddComponent<CollisionSound>();
  // The mask matches the box's default layer and a clip is supplied, leaving the absent source as
  // the one reason for silence.
  sound->collisionMask = 1;
  sound->collisionSounds = {host::Resources::LoadSound("Audio/BuildingCrashSounds/BuildingCrash1")};
  StartLevel();
  host::Object* o = Box("Dropped", "Untagged", Vec3(0, 1.52f, 0), Vec3(1), 2.0f);
  // The same short fall as in Drop, so the contact handler really runs without a source and has to
  // return without using it.
  Launch(*o, Vec3(0, 1.52f, 0), Vec3(0, -1, 0));
  Tick(5, kStep);
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "has no AudioSource"));
  // Unlike CollidableScenery, which adds a source when its object has none, this component must
  // leave the object as it was.
  EXPECT_EQ(plate->GetComponent<host::AudioSource>(), nullptr);
}

}  // namespace
