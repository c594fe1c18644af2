// The sounds the build synthesises: where they land, what they are, and that the generator makes
// the same bytes every time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/content/Resources.h"
#include "tests/engine/audio/AudioFixture.h"

namespace audiotest {
namespace {

struct GeneratedSound {
  const char* path;
  float minSeconds;
  float maxSeconds;
  bool loop;  // a motor loop: must run from its last sample into its first without a seam
};
constexpr GeneratedSound kSounds[] = {
    // resource path                              length (s)   loop
    {"Audio/Crane/SlewMotor", 1.0f, 2.0f, true},
    {"Audio/Crane/TrolleyMotor", 1.0f, 2.0f, true},
    {"Audio/Crane/HoistMotor", 1.0f, 2.0f, true},
    {"Audio/BarrelCrashSounds/BarrelCrash1", 0.3f, 1.5f, false},
    {"Audio/BarrelCrashSounds/BarrelCrash2", 0.3f, 1.5f, false},
    {"Audio/BarrelCrashSounds/BarrelCrash3", 0.3f, 1.5f, false},
    {"Audio/BarrelCrashSounds/BarrelCrash4", 0.3f, 1.5f, false},
    {"Audio/BuildingCrashSounds/BuildingCrash1", 0.8f, 2.5f, false},
    {"Audio/BuildingCrashSounds/BuildingCrash2", 0.8f, 2.5f, false},
    {"Audio/BuildingCrashSounds/BuildingCrash3", 0.8f, 2.5f, false},
    {"Audio/BuildingCrashSounds/BuildingCrash4", 0.8f, 2.5f, false},
    {"Audio/FillChime", 0.5f, 2.0f, false},
    {"Audio/UI/Click", 0.01f, 0.2f, false},
};

class GeneratedSoundsTest : public ::testing::Test {
 protected:
  GeneratedSoundsTest() { host::Resources::SetRoot(ContentFolder()); }
  ~GeneratedSoundsTest() override { host::Resources::Clear(); }
};

TEST_F(GeneratedSoundsTest, EverySoundLoadsAsCleanMono44kHz) {
  for (const GeneratedSound& g : kSounds) {
    SCOPED_TRACE(g.path);
    const auto file = host::Resources::Resolve(g.path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->extension(), ".wav");
    const auto clip = host::Resources::LoadSound(g.path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_GE(clip->length(), g.minSeconds);
    EXPECT_LE(clip->length(), g.maxSeconds);

    std::vector<float> s(clip->samples.size());
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = clip->sample(i);
    float peak = 0.0f;
    float largestStep = 0.0f;  // |first difference| inside the clip
    float largestBend = 0.0f;  // |second difference| inside the clip
    for (std::size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, std::abs(s[i]));
      if (i > 0) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
      if (i > 1) largestBend = std::max(largestBend, std::abs(s[i] - 2.0f * s[i - 1] + s[i - 2]));
    }
    EXPECT_LT(peak, 1.0f);   // no clipping
    EXPECT_GT(peak, 0.25f);  // and not near-silent
    if (g.loop) {
      // Seamless: across the join from the last sample to the first, neither the step nor the
      // change of slope is larger than anywhere inside the clip.
      const std::size_t n = s.size();
      EXPECT_LE(std::abs(s[0] - s[n - 1]), largestStep);
      EXPECT_LE(std::abs(s[0] - 2.0f * s[n - 1] + s[n - 2]), largestBend);
      EXPECT_LE(std::abs(s[1] - 2.0f * s[0] + s[n - 1]), largestBend);
    } else {
      // One-shots start from and fade back to silence: no click at either end.
      EXPECT_LT(std::abs(s.front()), 0.01f);
      EXPECT_LT(std::abs(s.back()), 0.01f);
    }
  }
}

TEST_F(GeneratedSoundsTest, CrashFoldersHoldSeveralClips) {
  for (const char* folder : {"Audio/BarrelCrashSounds", "Audio/BuildingCrashSounds"}) {
    SCOPED_TRACE(folder);
    const auto clips = host::Resources::LoadAllSounds(folder);
    ASSERT_GE(clips.size(), 3u);
    for (std::size_t i = 1; i < clips.size(); ++i) EXPECT_NE(clips[i]->samples, clips[0]->samples);
  }
}

#ifdef JIB_SFXGEN_EXE
std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary | std::ios::ate);
  if (!f) return {};
  std::string bytes(static_cast<std::size_t>(f.tellg()), '\0');
  f.seekg(0);
  f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

TEST_F(GeneratedSoundsTest, TheGeneratorIsDeterministic) {
  const auto dir = std::filesystem::temp_directory_path() / ("jib-sfxgen-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string command = std::string("\"") + JIB_SFXGEN_EXE + "\" \"" + dir.string() + "\"";
  for (const GeneratedSound& g : kSounds) command += std::string(" ") + g.path;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const GeneratedSound& g : kSounds) {
    SCOPED_TRACE(g.path);
    const std::string name = std::string(g.path) + ".wav";
    const std::string fresh = ReadBytes(dir / name);
    EXPECT_FALSE(fresh.empty());
    EXPECT_TRUE(fresh == ReadBytes(ContentFolder() / name));
  }
  std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace audiotest
