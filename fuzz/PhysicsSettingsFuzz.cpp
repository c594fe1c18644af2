// Fuzz target: the physics settings, ProjectSettings/Physics.json, the layer collision matrix the
// physics world reads when it starts (host::CollisionMatrix::Parse).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/physics/CollisionMatrix.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  host::CollisionMatrix m;
  m.Set(3, 4, false);
  const host::CollisionMatrix before = m;
  std::string error;
  const bool parsed = m.Parse(text, error);
  // Refused whole, with a reason, or taken; either way the matrix is symmetric.
  if (!parsed) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(m == before);
  }
  for (int a = 0; a < host::CollisionMatrix::kLayers; ++a)
    for (int b = 0; b < host::CollisionMatrix::kLayers; ++b) FUZZ_CHECK(m.Collides(a, b) == m.Collides(b, a));
  return 0;
}
