// The crane's motor sounds: the source each one sets up, and how pitch and volume follow the
// controller's speed readings with the shipped defaults; then the trolley motor on the real crane.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/CraneAudio.h"
#include "game/CraneController.h"
#include "tests/game/CraneFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using Source = CraneAudio::ObjectSource;

// Runs motor sounds against speed readings, first with readings written by hand and then with a
// crane that really moves. In the hand-written tests Motor builds the pair, the test sets its
// readings, and a Tick starts the sound and carries the reading into the source's pitch and
// volume. The content root must be set before Motor loads its clip, hence the constructor.
// CraneMotorTest instead gets its readings from Drive, through the physics of the shared crane
// fixture.
class CraneAudioTest : public jibtest::GameTest {
 protected:
  CraneAudioTest() { host::Resources::SetRoot(jibtest::ContentDir()); }
  ~CraneAudioTest() override { host::Resources::Clear(); }

  // A controller with nothing to drive (its readings are whatever the test writes) and one motor
  // sound beside it, both started.
  CraneAudio* Motor(Source source) {
    // Returns before any frame has run, so callers can still change fields and readings; their
    // first Tick does the starting.
    host::Object* o = Make("Crane");
    crane = o->AddComponent<CraneController>();
    auto* motor = o->AddComponent<CraneAudio>();
    motor->source = source;
    motor->accelClip = host::Resources::LoadSound("Audio/Crane/TrolleyMotor");
    return motor;
  }

  // Belongs to the current scene and is replaced on each call to Motor.
  CraneController* crane = nullptr;
};

TEST_F(CraneAudioTest, SetsUpALoopingSourceStartedSomewhereInTheClip) {
  CraneAudio* motor = Motor(Source::Boom);
  ASSERT_TRUE(motor->accelClip);
  host::LogCapture log;
  Tick();
  ASSERT_TRUE(motor->m_StartedSound);
  EXPECT_EQ(motor->m_CraneController.get(), crane);
  host::AudioSource* s = motor->m_source.get();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s, motor->gameObject().GetComponent<host::AudioSource>());
  EXPECT_EQ(s->clip, motor->accelClip);
  EXPECT_TRUE(s->loop);
  EXPECT_TRUE(s->isPlaying());
  // The starting point within the clip varies, so only its range can be checked.
  EXPECT_GE(s->time(), 0.0f);
  EXPECT_LE(s->time(), motor->accelClip->length());
  EXPECT_EQ(s->minDistance, 5.0f);
  EXPECT_EQ(s->maxDistance, motor->maxRolloffDistance);
  EXPECT_EQ(s->spatialBlend, motor->spatialBlend);
  EXPECT_EQ(s->dopplerLevel, motor->dopplerLevel) << "useDoppler is on by default";
  // Changed after the start to show that the setting is read again on a later frame and not just
  // at set-up.
  motor->useDoppler = false;
  Tick();
  EXPECT_EQ(s->dopplerLevel, 0.0f);
  EXPECT_FALSE(log.HasFragment(host::LogLevel::Warning, "AudioSource")) << "no complaint from the source";
  EXPECT_EQ(motor->gameObject().GetComponents<host::AudioSource>().size(), 1u) << "set up once";
}

TEST_F(CraneAudioTest, PitchAndVolumeFollowTheSpeedReadingWithTheDefaults) {
  struct Case {
    const char* what;
    Source source;
    float reading;
    float pitch;
    float volume;
  };
  // The pitches fit 0.25 * (1 + 5 * reading), capped at 1.5: a reading of 0.5 gives 0.25 * 3.5 =
  // 0.875, and 4 would give 5.25 but stops at 1.5. Volume is either 0 or 1, and the boom alone
  // keeps 1 at a reading of 0.
  const Case cases[] = {
      // what                                  source           reading pitch    volume
      {"boom at rest is heard",                Source::Boom,    0.0f,   0.25f,   1.0f},
      {"boom at half speed",                   Source::Boom,    0.5f,   0.875f,  1.0f},
      {"boom beyond full speed is capped",     Source::Boom,    4.0f,   1.5f,    1.0f},
      {"trolley idle is muted",                Source::Trolley, 0.0f,   0.25f,   0.0f},
      {"trolley just moving",                  Source::Trolley, 0.1f,   0.375f,  1.0f},
      {"trolley at full speed",                Source::Trolley, 1.0f,   1.5f,    1.0f},
      {"trolley beyond full speed is capped",  Source::Trolley, 3.0f,   1.5f,    1.0f},
      {"hoist stick at rest is muted",         Source::Pulley,  0.0f,   0.25f,   0.0f},
      {"hoist stick inside the reel deadzone", Source::Pulley,  0.05f,  0.3125f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a new scene, so its motor goes through its start with that row's source and
    // reading.
    rt().NewEmptyScene();
    CraneAudio* motor = Motor(c.source);
    // With the other two readings at zero, a motor following the wrong one would stay at pitch
    // 0.25 and fail every row whose reading is not zero.
    crane->currentRotateSpeed = crane->currentTrolleySpeed = crane->currentPulleySpeed = 0.0f;
    (c.source == Source::Boom      ? crane->currentRotateSpeed
     : c.source == Source::Trolley ? crane->currentTrolleySpeed
                                   : crane->currentPulleySpeed) = c.reading;
    Tick();
    host::AudioSource* s = motor->m_source.get();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->pitch, c.pitch);
    EXPECT_EQ(s->volume, c.volume);
  }
}

// The factor is not clamped to 0..1: 2 gives 1 + 5 * 2 = 11 and -1 gives 1 - 5 = -4, so any limit
// has to be applied by the caller.
TEST_F(CraneAudioTest, ULerpRunsPastItsEnds) {
  EXPECT_FLOAT_EQ(CraneAudio::ULerp(1.0f, 6.0f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(CraneAudio::ULerp(1.0f, 6.0f, 1.0f), 6.0f);
  EXPECT_FLOAT_EQ(CraneAudio::ULerp(1.0f, 6.0f, 2.0f), 11.0f);
  EXPECT_FLOAT_EQ(CraneAudio::ULerp(1.0f, 6.0f, -1.0f), -4.0f);
}

// Adds nothing but a suite name of its own. Here crane is the crane's object and controller its
// CraneController, unlike in the fixture above.
class CraneMotorTest : public cranetest::CraneTest {};

TEST_F(CraneMotorTest, TheTrolleyMotorWakesWhenTheTrolleyRunsAndFallsSilentWhenItStops) {
  CraneAudio* trolleyMotor = nullptr;
  // The crane carries its motor sounds as several components of one type, told apart by source
  // alone.
  for (CraneAudio* a : crane->GetComponents<CraneAudio>())
    if (a->source == Source::Trolley) trolleyMotor = a;
  ASSERT_NE(trolleyMotor, nullptr) << "the crane template has a trolley motor";
  // A frame without input starts the components, so m_source is set before it is read.
  Drive(0.0f, 0.0f, 0.0f);
  host::AudioSource* s = trolleyMotor->m_source.get();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->volume, 0.0f);
  EXPECT_FLOAT_EQ(s->pitch, 0.25f);

  // Twenty steps let the trolley pick up speed, as its reading comes from real motion.
  Drive(0.0f, 1.0f, 0.0f, 20);
  ASSERT_GT(controller->currentTrolleySpeed, 0.0f);
  EXPECT_EQ(s->volume, 1.0f);
  // Worked out from the live reading, since the speed reached depends on the simulation; a reading
  // of 1 or more lands on the 1.5 cap.
  EXPECT_FLOAT_EQ(s->pitch, std::min(1.5f, 0.25f * (1.0f + 5.0f * controller->currentTrolleySpeed)));

  // One undriven step is enough for silence, because the reading drops to zero as soon as the
  // trolley is not driven.
  Drive(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(s->volume, 0.0f);
}

}  // namespace
