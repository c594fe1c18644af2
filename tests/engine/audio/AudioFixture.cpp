/*
 * Generates sine clips, plays them through sources and measures what the mixer renders, so that
 * audio tests can check sound as numbers. A test usually passes a Tone to Speaker, plays it,
 * ticks, and hands the samples from Listen to a measuring function. The default mode and device
 * name are static settings shared between tests, so the fixture sets them both before and after
 * each one.
 */
#include "tests/engine/audio/AudioFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Object.h"

namespace audiotest {

host::AssetRef<host::AudioClip> Tone(float hz, float seconds, float amplitude) {
  auto clip = std::make_shared<host::AudioClip>();
  clip->name = "Tone";
  clip->path = "test/Tone";
  clip->sampleRate = 44100;
  clip->channels = 1;
  const auto n = static_cast<std::size_t>(std::lround(seconds * 44100.0f));
  clip->samples.resize(n);
  // An amplitude above 1 flattens the peaks at 32767 and can't overflow the 16-bit sample.
  for (std::size_t i = 0; i < n; ++i)
    clip->samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(
        32767.0 * amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(i) / 44100.0), -32767.0, 32767.0)));
  return clip;
}

double Rms(const std::vector<float>& s) {
  if (s.empty()) return 0.0;
  double sum = 0.0;
  for (float x : s) sum += static_cast<double>(x) * x;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

double ChannelRms(const std::vector<float>& s, int channel) {
  const int channels = host::AudioSystem::outputChannels();
  double sum = 0.0;
  std::size_t n = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < s.size(); i += channels, ++n) sum += static_cast<double>(s[i]) * s[i];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

int ZeroCrossings(const std::vector<float>& s, int channel) {
  const int channels = host::AudioSystem::outputChannels();
  int crossings = 0;
  // Samples are interleaved, so the previous one of this channel lies a whole frame back and the
  // loop starts at the second frame. A tone crosses about twice per cycle: 441 Hz over 0.1 s gives
  // about 88.
  for (std::size_t i = static_cast<std::size_t>(channel + channels); i < s.size(); i += channels)
    if ((s[i - channels] < 0.0f) != (s[i] < 0.0f)) ++crossings;
  return crossings;
}

std::filesystem::path ContentFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* d = std::getenv("JIB_CONTENT_DIR"); d && *d) return jibtest::ContentDir();
#ifdef JIB_TEST_CONTENT_DIR
  return JIB_TEST_CONTENT_DIR;
#else
  return jibtest::ContentDir();
#endif
}

AudioTest::AudioTest() {
  host::AudioSystem::SetDefaultMode(host::AudioBackend::Loopback);
  host::AudioSystem::SetDeviceName("");
}

AudioTest::~AudioTest() {
  runtime_.reset();  // the audio system goes with its runtime, before the defaults return
  host::AudioSystem::SetDefaultMode(host::AudioBackend::Loopback);
  host::AudioSystem::SetDeviceName("");
}

host::AudioSource* AudioTest::Speaker(host::AssetRef<host::AudioClip> clip, bool loop, const char* name) {
  host::AudioSource* s = Make(name)->AddComponent<host::AudioSource>();
  s->clip = std::move(clip);
  s->loop = loop;
  return s;
}

// Renders and drops the warm-up frames first, so each call also moves playback on by that much.
std::vector<float> AudioTest::Listen(int frames) {
  (void)audio().RenderLoopback(kWarmupFrames);
  return audio().RenderLoopback(frames);
}

}  // namespace audiotest
