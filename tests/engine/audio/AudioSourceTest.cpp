// AudioSource through the real mixer: components set state, the frame's end hands it to OpenAL,
// and the loopback device's output is measured.

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "tests/engine/audio/AudioFixture.h"

namespace audiotest {
namespace {

using host::AudioListener;
using host::AudioSource;
using host::SoundGroup;
using jibtest::kFrame;

TEST_F(AudioTest, HelloSourcePlaysAGeneratedClipAndStopsAtItsEnd) {
  host::Resources::SetRoot(ContentFolder());
  const auto chime = host::Resources::LoadSound("Audio/FillChime");
  ASSERT_TRUE(chime);

  AudioSource* bell = Speaker(chime);
  bell->Play();
  EXPECT_TRUE(bell->isPlaying());
  Tick();  // the end of the frame hands the source to the mixer
  EXPECT_GT(Rms(Listen()), 0.01);

  // The play clock runs on frame time, so the clip ends on schedule with nobody listening.
  const int framesInClip = static_cast<int>(chime->length() / kFrame);
  Tick(framesInClip - 4);
  EXPECT_TRUE(bell->isPlaying());
  EXPECT_NEAR(bell->time(), (framesInClip - 4) * kFrame, 1e-3);
  Tick(6);
  EXPECT_FALSE(bell->isPlaying());
  EXPECT_EQ(bell->time(), 0.0f);
  EXPECT_EQ(Rms(Listen()), 0.0);
}

TEST_F(AudioTest, VolumeAndMasterVolumeScaleTheMix) {
  struct GainCase {
    float volume;
    float master;
    double gain;
    SoundGroup group = SoundGroup::Effects;
    float groupVolume = 1.0f;  // the source's group's; the other group is silenced to show it plays no part
  };
  const GainCase kGain[] = {
      // volume  master   RMS relative to full volume
      {1.0f, 1.0f, 1.0},
      {0.5f, 1.0f, 0.5},
      {1.0f, 0.25f, 0.25},
      {0.5f, 0.5f, 0.25},
      {0.0f, 1.0f, 0.0},
      {1.0f, 0.0f, 0.0},  // the mute button
      {1.0f, 1.0f, 0.5, SoundGroup::Motors, 0.5f},
      {1.0f, 0.5f, 0.25, SoundGroup::Effects, 0.5f},
      {0.5f, 1.0f, 0.5, SoundGroup::Motors, 1.0f},
      {1.0f, 1.0f, 0.0, SoundGroup::Effects, 0.0f},
  };
  AudioSource* speaker = Speaker(Tone(441.0f, 2.0f), true);
  speaker->Play();
  Tick();
  const double full = Rms(Listen());
  ASSERT_GT(full, 0.1);
  for (const GainCase& c : kGain) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " master " << c.master << " group "
                                    << static_cast<int>(c.group) << " at " << c.groupVolume);
    speaker->volume = c.volume;
    speaker->group = c.group;
    AudioListener::SetVolume(c.master);
    audio().SetGroupVolume(c.group, c.groupVolume);
    audio().SetGroupVolume(c.group == SoundGroup::Effects ? SoundGroup::Motors : SoundGroup::Effects, 0.0f);
    EXPECT_EQ(AudioListener::volume(), c.master);
    Tick();
    EXPECT_NEAR(Rms(Listen()) / full, c.gain, 0.01);
  }
}

TEST_F(AudioTest, MuteSilencesWhileTheClockRunsOn) {
  AudioSource* speaker = Speaker(Tone(441.0f, 2.0f));
  speaker->Play();
  Tick();
  const double heard = Rms(Listen());
  ASSERT_GT(heard, 0.1);

  speaker->mute = true;
  Tick(6);
  EXPECT_EQ(Rms(Listen()), 0.0);
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_NEAR(speaker->time(), 6 * kFrame, 1e-4);

  speaker->mute = false;
  Tick();
  EXPECT_NEAR(Rms(Listen()) / heard, 1.0, 0.01);
}

TEST_F(AudioTest, PitchSpeedsUpTheSoundAndItsClock) {
  AudioSource* speaker = Speaker(Tone(441.0f, 2.0f), true);
  speaker->Play();
  Tick();
  const int normal = ZeroCrossings(Listen(), 0);
  speaker->pitch = 2.0f;
  Tick();
  const int doubled = ZeroCrossings(Listen(), 0);
  EXPECT_NEAR(static_cast<double>(doubled) / normal, 2.0, 0.03);

  // At pitch 2 a 2 s clip is over after 1 s.
  speaker->Stop();
  speaker->loop = false;
  speaker->Play();
  Tick();
  Tick(54);
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_NEAR(speaker->time(), 54 * 2 * kFrame, 1e-3);
  Tick(8);
  EXPECT_FALSE(speaker->isPlaying());
}

TEST_F(AudioTest, LoopingKeepsPlayingPastTheClipLength) {
  AudioSource* speaker = Speaker(Tone(441.0f, 0.25f), true);
  speaker->Play();
  Tick();
  Tick(69);  // 1.15 s: four and a bit laps
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_NEAR(speaker->time(), std::fmod(69 * kFrame, 0.25f), 1e-3);

  // The mixer loops too: a second of output, four times the clip, still sounds at its end.
  std::vector<float> second = audio().RenderLoopback(host::AudioSystem::outputRate());
  std::vector<float> lastTenth(second.end() - kMeasureFrames * 2, second.end());
  EXPECT_GT(Rms(lastTenth), 0.1);
}

TEST_F(AudioTest, PlayPositionIsSetAndReadBack) {
  AudioSource* speaker = Speaker(Tone(441.0f, 2.0f));
  // Set before Play, as a looped motor sound starts at a random point.
  speaker->SetTime(1.25f);
  EXPECT_EQ(speaker->time(), 1.25f);
  speaker->Play();
  Tick();
  EXPECT_EQ(speaker->time(), 1.25f);
  EXPECT_NEAR(audio().MixerOffset(*speaker), 1.25f, 1e-3);

  Tick(6);
  EXPECT_NEAR(speaker->time(), 1.25f + 6 * kFrame, 1e-4);

  // Moved while playing: the mixer jumps there and plays on from it.
  speaker->SetTime(0.5f);
  Tick();
  EXPECT_NEAR(speaker->time(), 0.5f, 1e-6);
  EXPECT_NEAR(audio().MixerOffset(*speaker), 0.5f, 1e-3);
  (void)Listen();
  EXPECT_NEAR(audio().MixerOffset(*speaker), 0.5f + (kWarmupFrames + kMeasureFrames) / 44100.0f, 1e-3);

  host::LogCapture log;
  speaker->SetTime(5.0f);
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "outside the clip"));
  EXPECT_EQ(speaker->time(), 2.0f);
}

TEST_F(AudioTest, OneShotsOverlapOnOneSource) {
  const auto knock = Tone(441.0f, 0.5f);
  AudioSource* speaker = Speaker(nullptr);
  speaker->PlayOneShot(knock);
  Tick();
  const double one = Rms(Listen());
  ASSERT_GT(one, 0.05);
  Tick(40);
  EXPECT_FALSE(speaker->isPlaying());
  EXPECT_EQ(audio().mixerSourceCount(), 0);

  // Two at once add up (in phase, so the amplitude doubles) instead of cutting each other off.
  speaker->PlayOneShot(knock);
  speaker->PlayOneShot(knock);
  Tick();
  EXPECT_EQ(speaker->oneShotCount(), 2);
  EXPECT_EQ(audio().mixerSourceCount(), 2);
  EXPECT_NEAR(Rms(Listen()) / one, 2.0, 0.02);
  Tick(40);
  EXPECT_EQ(speaker->oneShotCount(), 0);
  EXPECT_EQ(audio().mixerSourceCount(), 0);

  speaker->PlayOneShot(knock, 0.5f);
  Tick();
  EXPECT_NEAR(Rms(Listen()) / one, 0.5, 0.01);
  Tick(40);

  // A one-shot over the source's own looping clip leaves the clip and its clock alone.
  speaker->clip = Tone(300.0f, 2.0f);
  speaker->loop = true;
  speaker->Play();
  Tick();
  speaker->PlayOneShot(knock);
  Tick();
  EXPECT_EQ(audio().mixerSourceCount(), 2);
  Tick(40);
  EXPECT_EQ(speaker->oneShotCount(), 0);
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_NEAR(speaker->time(), 41 * kFrame, 1e-3);
  EXPECT_EQ(audio().mixerSourceCount(), 1);
}

TEST_F(AudioTest, ADestroyedSourceStopsAndFreesItsMixerSources) {
  const auto hum = Tone(441.0f, 2.0f);
  for (bool wholeObject : {true, false}) {
    SCOPED_TRACE(wholeObject ? "object destroyed" : "component destroyed");
    AudioSource* speaker = Speaker(hum, true);
    speaker->Play();
    speaker->PlayOneShot(hum);
    Tick();
    ASSERT_EQ(audio().mixerSourceCount(), 2);
    ASSERT_GT(Rms(Listen()), 0.1);

    if (wholeObject) rt().Destroy(&speaker->gameObject());
    else rt().Destroy(speaker);
    Tick();
    EXPECT_EQ(audio().mixerSourceCount(), 0);
    EXPECT_EQ(Rms(Listen()), 0.0);
  }
}

TEST_F(AudioTest, PlayOnAwakeFollowsEnableAndDisable) {
  host::Object* radio = Make("Radio");
  radio->SetActive(false);  // as content builds it: fields first, then the object wakes
  auto* speaker = radio->AddComponent<AudioSource>();
  speaker->clip = Tone(441.0f, 2.0f);
  speaker->loop = true;
  radio->SetActive(true);
  EXPECT_TRUE(speaker->isPlaying());
  Tick();
  EXPECT_GT(Rms(Listen()), 0.1);

  speaker->SetEnabled(false);
  EXPECT_FALSE(speaker->isPlaying());
  Tick();
  EXPECT_EQ(Rms(Listen()), 0.0);

  speaker->SetEnabled(true);
  Tick();
  EXPECT_GT(Rms(Listen()), 0.1);
}

TEST_F(AudioTest, ASourceFromContentPlaysOnAwake) {
  host::RegisterAudioTypes();
  host::Resources::SetRoot(ContentFolder());
  constexpr const char* kWinch = R"({
    "name": "Winch",
    "components": [{"type": "AudioSource", "fields": {
      "clip": {"resource": "Audio/Crane/HoistMotor"}, "volume": 0.8, "pitch": 1.5, "loop": true,
      "playOnAwake": true, "mute": false, "minDistance": 5, "maxDistance": 300,
      "dopplerLevel": 0.5, "spatialBlend": 1}}]})";
  std::vector<host::ContentError> errors;
  host::Object* winchTemplate = host::BuildTemplateFromText(kWinch, "Prefabs/Winch.json", rt().assetScene(), errors);
  ASSERT_TRUE(winchTemplate) << (errors.empty() ? "" : errors.front().ToString());

  host::Object* winch = rt().Instantiate(*winchTemplate);
  auto* speaker = winch->GetComponent<AudioSource>();
  ASSERT_TRUE(speaker);
  ASSERT_TRUE(speaker->clip);
  EXPECT_EQ(speaker->clip->path, "Audio/Crane/HoistMotor");
  EXPECT_EQ(speaker->volume, 0.8f);
  EXPECT_EQ(speaker->maxDistance, 300.0f);
  EXPECT_EQ(speaker->spatialBlend, 1.0f);
  EXPECT_TRUE(speaker->isPlaying());
  Tick(200);  // past the clip's length: it loops
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_GT(Rms(Listen()), 0.05);
}

TEST_F(AudioTest, MisuseLogsAndPlaysNothing) {
  host::LogCapture log;
  AudioSource* speaker = Speaker(nullptr);
  speaker->Play();
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "has no clip to play"));
  speaker->PlayOneShot(nullptr);
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "one-shot without a clip"));

  speaker->clip = Tone(441.0f, 1.0f);
  speaker->SetEnabled(false);
  speaker->Play();
  speaker->PlayOneShot(speaker->clip);
  EXPECT_EQ(log.Count(host::LogLevel::Warning), 4);
  Tick();
  EXPECT_FALSE(speaker->isPlaying());
  EXPECT_EQ(audio().mixerSourceCount(), 0);
}

TEST_F(AudioTest, AssigningAnotherClipStopsThePlay) {
  AudioSource* speaker = Speaker(Tone(441.0f, 2.0f), true);
  speaker->Play();
  Tick(10);
  speaker->clip = Tone(300.0f, 2.0f);
  EXPECT_FALSE(speaker->isPlaying());
  EXPECT_EQ(speaker->time(), 0.0f);
  Tick();
  EXPECT_EQ(Rms(Listen()), 0.0);
  speaker->Play();
  Tick();
  EXPECT_GT(Rms(Listen()), 0.1);
}

}  // namespace
}  // namespace audiotest
