#pragma once
// The host's random numbers: one process-wide generator, seedable for tests. The uniform mappings
// are our own so sequences are the same on every standard library.

#include <cstdint>

namespace host {
namespace Random {
// The generator's state at start-up comes from this seed.
inline constexpr std::uint64_t kStartSeed = 0x6A1B5EEDull;
void InitState(std::uint64_t seed);
// Uniform in [min, max] (both ends possible).
float Range(float min, float max);
// Uniform integer in [min, max) — max excluded; min when max <= min.
int Range(int min, int max);
// Uniform in [0, 1].
float value();
std::uint32_t NextBits();
}  // namespace Random
}  // namespace host
