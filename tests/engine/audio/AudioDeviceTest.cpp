// Which output the audio system opens, and what happens when there is none.

#include <AL/al.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "tests/engine/audio/AudioFixture.h"

namespace audiotest {
namespace {

using host::AudioBackend;
using host::AudioSystem;
using jibtest::kFrame;

TEST_F(AudioTest, WithoutAnOutputDeviceTheMixerFallsBackToLoopback) {
  // A device name no machine has stands in for a machine without a sound card.
  AudioSystem::SetDeviceName("jibstack test: no such output");
  AudioSystem::SetDefaultMode(AudioBackend::Device);
  host::LogCapture log;
  EXPECT_EQ(audio().backend(), AudioBackend::Loopback);
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, "No audio output device could be opened"));

  host::AudioSource* speaker = Speaker(Tone(441.0f, 1.0f));
  speaker->Play();
  Tick();
  EXPECT_GT(Rms(Listen()), 0.1);
}

TEST_F(AudioTest, AVolumeSetWhileTheDeviceOpensIsTheMixersOnceItIsOpen) {
  AudioSystem::SetDeviceName("jibstack test: no such output");
  AudioSystem::SetDefaultMode(AudioBackend::Device);
  AudioSystem& system = audio();  // the device opens on a thread of its own
  system.SetMasterVolume(0.25f);
  ASSERT_EQ(system.backend(), AudioBackend::Loopback);
  ALfloat gain = 0.0f;
  alGetListenerf(AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.25f);
}

TEST_F(AudioTest, WithoutAnyMixerPlayClocksRunTheSame) {
  AudioSystem::SetDefaultMode(AudioBackend::None);
  EXPECT_EQ(audio().backend(), AudioBackend::None);

  host::AudioSource* speaker = Speaker(Tone(441.0f, 0.5f));
  speaker->Play();
  speaker->PlayOneShot(speaker->clip);
  Tick();
  Tick(20);
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_NEAR(speaker->time(), 20 * kFrame, 1e-4);
  Tick(12);
  EXPECT_FALSE(speaker->isPlaying());
  EXPECT_EQ(speaker->oneShotCount(), 0);

  host::LogCapture log;
  EXPECT_TRUE(audio().RenderLoopback(100).empty());
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "RenderLoopback needs the loopback device"));
}

}  // namespace
}  // namespace audiotest
