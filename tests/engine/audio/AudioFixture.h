#pragma once
// A runtime you can Tick(n) with its audio on OpenAL Soft's loopback device, plus what tests need
// to measure the mix: test tones, RMS and zero crossings of rendered output.

#include <filesystem>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/RuntimeFixture.h"

namespace audiotest {

// A sine tone at 44.1 kHz. 441 Hz makes a period of exactly 100 samples.
host::AssetRef<host::AudioClip> Tone(float hz, float seconds, float amplitude = 0.5f);

// RMS over every sample of an interleaved render, or of one channel (0 left, 1 right).
double Rms(const std::vector<float>& interleaved);
double ChannelRms(const std::vector<float>& interleaved, int channel);
// Sign changes in one channel.
int ZeroCrossings(const std::vector<float>& interleaved, int channel);

// The build's content folder: the test environment's when set, else the one this build writes.
std::filesystem::path ContentFolder();

class AudioTest : public jibtest::RuntimeTest {
 protected:
  AudioTest();
  ~AudioTest() override;

  host::AudioSystem& audio() { return rt().Service<host::AudioSystem>(); }
  // An object with an AudioSource holding `clip` (not yet playing).
  host::AudioSource* Speaker(host::AssetRef<host::AudioClip> clip, bool loop = false, const char* name = "Speaker");
  // Renders past the mixer's gain and start ramps, then `frames` frames to measure.
  std::vector<float> Listen(int frames = kMeasureFrames);

  static constexpr int kWarmupFrames = 1024;
  static constexpr int kMeasureFrames = 4410;  // 0.1 s: a whole number of 441 Hz periods
};

}  // namespace audiotest
