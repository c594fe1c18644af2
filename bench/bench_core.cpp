// Frame-loop figures of the host runtime: cost per component per frame, heap allocations in a
// steady-state frame, the cost of resuming a routine and of a deferred call.
//
//   build-test/bench/bench_core
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "game/Task.h"

namespace {

std::atomic<long long> gAllocations{0};

struct Spinner : host::Component {
  HOST_COMPONENT(Spinner)
  float angle = 0;
  void Update() override { angle += 0.5f; }
};
HOST_DEFINE_TYPE(Spinner, "BenchSpinner")

host::Routine Forever(float* counter) {
  for (;;) {
    *counter += 1.0f;
    co_yield host::NextFrame();
  }
}

void BuildScene(host::Runtime& rt, int objects) {
  for (int i = 0; i < objects; ++i) {
    host::Object* o = rt.CreateObject("Spinner");
    o->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
    o->AddComponent<Spinner>();
  }
  rt.Tick(1.0f / 60.0f);  // everything started
}

// Cost of one frame with N objects, each with one updating component.
void BM_FrameLoop(benchmark::State& state) {
  host::Runtime rt;
  const int n = static_cast<int>(state.range(0));
  BuildScene(rt, n);
  rt.Tick(1.0f / 60.0f);
  long long allocsBefore = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    rt.Tick(1.0f / 60.0f);
    ++frames;
  }
  const long long allocs = gAllocations.load() - allocsBefore;
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Cost of resuming one routine that waits a frame at a time.
void BM_RoutineResume(benchmark::State& state) {
  host::Runtime rt;
  const int n = static_cast<int>(state.range(0));
  float counter = 0;
  host::Object* o = rt.CreateObject("Host");
  auto* s = o->AddComponent<Spinner>();
  for (int i = 0; i < n; ++i) s->StartRoutine(Forever(&counter));
  rt.Tick(1.0f / 60.0f);
  long long allocsBefore = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    rt.Tick(1.0f / 60.0f);
    ++frames;
  }
  state.counters["ns_per_resume"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(gAllocations.load() - allocsBefore) / static_cast<double>(frames);
}
BENCHMARK(BM_RoutineResume)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Cost of one DeferredCall from the call to its action (delay 0: it fires one frame later), in a
// scene with 100 other objects, measured over batches of calls made in the same frame.
void BM_DeferredCall(benchmark::State& state) {
  host::Runtime rt;
  BuildScene(rt, 100);
  const int batch = static_cast<int>(state.range(0));
  int fired = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) Task::DeferredCall(0.0f, [&fired] { ++fired; });
    rt.Tick(1.0f / 60.0f);  // the wrappers' first wait
    rt.Tick(1.0f / 60.0f);  // the calls
  }
  if (fired != batch * static_cast<int>(state.iterations())) state.SkipWithError("not every call fired");
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(batch), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeferredCall)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counting allocator for the allocations-per-frame figure (a replacement pair over malloc/free,
// which GCC cannot see is a matched pair).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
