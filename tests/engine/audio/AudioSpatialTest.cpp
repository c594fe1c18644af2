// 3D sound: distance attenuation, panning relative to the listener, and per-source Doppler.

#include "engine/audio/AudioListener.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "tests/engine/audio/AudioFixture.h"

namespace audiotest {
namespace {

using host::AudioListener;
using host::AudioSource;
using host::Vec3;
using jibtest::kFrame;

class AudioSpatialTest : public AudioTest {
 protected:
  AudioSpatialTest() {
    ears = Make("Camera")->AddComponent<AudioListener>();
    speaker = Speaker(Tone(441.0f, 2.0f), true);
    speaker->spatialBlend = 1.0f;
  }
  // Places the speaker, lets one frame hand that to the mixer and measures the output.
  std::vector<float> HearAt(const Vec3& position) {
    speaker->transform().SetPosition(position);
    Tick();
    return Listen();
  }

  AudioListener* ears = nullptr;
  AudioSource* speaker = nullptr;
};

TEST_F(AudioSpatialTest, FartherIsQuieterUntilTheMaximumDistance) {
  struct DistanceCase {
    float distance;
    float spatialBlend;
    double gain;
  };
  // Inverse distance, clamped: gain = min / clamp(d, min, max), min 2 m and max 20 m. A partial
  // blend scales the rolloff: min / (min + blend × (clamp(d) − min)).
  constexpr DistanceCase kDistance[] = {
      // metres  blend  gain relative to inside minDistance
      {2.0f, 1.0f, 1.0},
      {4.0f, 1.0f, 0.5},
      {8.0f, 1.0f, 0.25},
      {20.0f, 1.0f, 0.1},
      {40.0f, 1.0f, 0.1},       // beyond max: no quieter
      {40.0f, 0.5f, 2.0 / 11},  // half blend: half the rolloff
      {40.0f, 0.0f, 1.0},       // 2D: distance means nothing
  };
  speaker->minDistance = 2.0f;
  speaker->maxDistance = 20.0f;
  speaker->Play();
  const Vec3 ahead = ears->transform().forward();
  const double near = Rms(HearAt(ahead * 1.0f));
  ASSERT_GT(near, 0.05);
  for (const DistanceCase& c : kDistance) {
    SCOPED_TRACE(testing::Message() << c.distance << " m, blend " << c.spatialBlend);
    speaker->spatialBlend = c.spatialBlend;
    EXPECT_NEAR(Rms(HearAt(ahead * c.distance)) / near, c.gain, 0.01);
  }
}

TEST_F(AudioSpatialTest, ASourceIsHeardOnTheSideOfTheListenerItIsOn) {
  // A turned listener: what it calls right must come out of the right channel.
  ears->transform().SetPosition(Vec3(3.0f, 1.0f, -2.0f));
  ears->transform().SetEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
  speaker->minDistance = 10.0f;
  speaker->Play();
  struct SideCase {
    float rightward;  // metres along the listener's right
    int louder;       // channel: 0 left, 1 right
  };
  constexpr SideCase kSides[] = {{5.0f, 1}, {-5.0f, 0}};
  for (const SideCase& c : kSides) {
    SCOPED_TRACE(testing::Message() << c.rightward << " m to the right");
    const auto mix = HearAt(ears->transform().position() + ears->transform().right() * c.rightward);
    EXPECT_GT(ChannelRms(mix, c.louder), 2.0 * ChannelRms(mix, 1 - c.louder));
  }
  // Straight ahead is centred.
  const auto ahead = HearAt(ears->transform().position() + ears->transform().forward() * 5.0f);
  EXPECT_NEAR(ChannelRms(ahead, 0) / ChannelRms(ahead, 1), 1.0, 0.01);
}

TEST_F(AudioSpatialTest, DopplerShiftFollowsSpeedAndLevel) {
  struct DopplerCase {
    float approach;      // m/s towards the listener (negative: away)
    float dopplerLevel;
    double shift;        // heard frequency / clip frequency: c / (c − level × approach)
  };
  constexpr float c = 343.3f;
  constexpr DopplerCase kDoppler[] = {
      {c / 2, 1.0f, 2.0},
      {-c, 1.0f, 0.5},
      {c / 2, 0.5f, 4.0 / 3},
      {c / 2, 0.0f, 1.0},  // level 0: no shift at any speed
  };
  speaker->minDistance = 1000.0f;  // no attenuation in the way of the measurement
  speaker->maxDistance = 2000.0f;
  speaker->Play();
  const Vec3 start = ears->transform().forward() * 300.0f;
  const int still = ZeroCrossings(HearAt(start), 0);
  for (const DopplerCase& d : kDoppler) {
    SCOPED_TRACE(testing::Message() << d.approach << " m/s, level " << d.dopplerLevel);
    speaker->dopplerLevel = d.dopplerLevel;
    (void)HearAt(start);  // at rest for a frame
    const Vec3 step = -ears->transform().forward() * d.approach * kFrame;
    const int moving = ZeroCrossings(HearAt(start + step), 0);
    EXPECT_NEAR(static_cast<double>(moving) / still, d.shift, 0.03);
  }
}

}  // namespace
}  // namespace audiotest
