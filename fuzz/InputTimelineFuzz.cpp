// Fuzz target: the --input timeline, the text of timed input events a run replays
// (InputTimeline::Parse). A taken timeline is in time order, with finite times from 0 on and axis
// values in -1..1; a refused one names its line.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/InputTimeline.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  InputTimeline timeline;
  std::string error;
  if (!InputTimeline::Parse(text, timeline, error)) {
    FUZZ_CHECK(error.rfind("line ", 0) == 0);
    return 0;
  }
  double last = 0;
  for (const InputTimeline::Event& e : timeline.events()) {
    FUZZ_CHECK(std::isfinite(e.time) && e.time >= last);
    last = e.time;
    FUZZ_CHECK(e.line >= 1);
    if (e.kind == InputTimeline::Event::Kind::Axis) FUZZ_CHECK(std::isfinite(e.value) && e.value >= -1 && e.value <= 1);
    else FUZZ_CHECK(e.value == 0);
  }
  return 0;
}
