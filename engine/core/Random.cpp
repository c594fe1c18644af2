#include "engine/core/Random.h"

namespace host::Random {
namespace {

// xoshiro128** — small, fast, and fully specified.
struct Generator {
  std::uint32_t s[4];
  static std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
  void Seed(std::uint64_t seed) {
    // SplitMix64 spreads the seed over the state.
    for (int i = 0; i < 4; i += 2) {
      seed += 0x9E3779B97F4A7C15ull;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      z ^= z >> 31;
      s[i] = static_cast<std::uint32_t>(z);
      s[i + 1] = static_cast<std::uint32_t>(z >> 32);
    }
  }
  std::uint32_t Next() {
    const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
  }
};

Generator& Gen() {
  static Generator g = [] {
    Generator x{};
    x.Seed(kStartSeed);
    return x;
  }();
  return g;
}

}  // namespace

void InitState(std::uint64_t seed) { Gen().Seed(seed); }
std::uint32_t NextBits() { return Gen().Next(); }

float value() {
  // 24 random bits over [0, 2^24]: both ends reachable.
  const std::uint32_t bits = Gen().Next() >> 8;
  return static_cast<float>(static_cast<double>(bits) / static_cast<double>(0xFFFFFF));
}

float Range(float min, float max) { return min + (max - min) * value(); }

int Range(int min, int max) {
  if (max <= min) return min;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Lemire's multiply-shift; the bias is below 2^-32 for the spans the game uses.
  const std::uint64_t r = (static_cast<std::uint64_t>(Gen().Next()) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r));
}

}  // namespace host::Random
