// Frame-loop figures of the host runtime: cost per component per frame, heap allocations in a
// steady-state frame (every malloc, calloc, realloc and aligned allocation of the process, the C++
// allocations among them, whichever library makes them), the cost of resuming a routine and of a
// deferred call, and the allocations per steady frame of the shipped play scene on the largest
// level, idle and with the autopilot playing (goal: 0 for both).
//
//   build-test/bench/bench_core [--content DIR]
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/PlayerData.h"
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

namespace fs = std::filesystem;
fs::path gContent = JIB_CONTENT_DIR_DEFAULT;

// Heap allocations per frame of the play scene with the level (the largest by bodies and joints
// is Level28), after ten seconds of play so that start-up work is over. With the autopilot it
// steers the crane every frame, as `jibstack --autoplay` does.
void PlaySceneAllocations(benchmark::State& state, bool autopilot) {
  const fs::path store = fs::temp_directory_path() / "jib-bench-core.sqlite3";
  fs::remove(store);
  host::InstallPrefs(std::make_unique<host::PrefsStore>(store));
  host::Resources::Clear();
  host::Resources::SetRoot(gContent);
  PlayerData::LoadStrings();
  {
    host::Runtime rt;
    GlobalData::currentLevel() = "Level28";
    if (!host::InstallContentScenes(rt) || !rt.LoadSceneNow("PlayLevel")) {
      state.SkipWithError("the play scene did not load");
    } else {
      Autopilot pilot(rt);
      const auto frame = [&] {
        if (autopilot) pilot.Step();
        rt.Tick(1, 1.0f / 60.0f);
      };
      for (int i = 0; i < 600; ++i) frame();
      const long long before = gAllocations.load();
      long long frames = 0;
      for (auto _ : state) {
        frame();
        ++frames;
      }
      state.counters["allocs_per_frame"] =
          static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
    }
  }
  host::InstallPrefs(nullptr);
  host::Resources::Clear();
  fs::remove(store);
}
void BM_PlaySceneIdle(benchmark::State& state) { PlaySceneAllocations(state, false); }
void BM_PlaySceneAutopilot(benchmark::State& state) { PlaySceneAllocations(state, true); }
BENCHMARK(BM_PlaySceneIdle)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaySceneAutopilot)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counting allocator for the allocations-per-frame figures: the process's malloc family, over
// glibc's own entry points, so allocations made by C libraries count as well as operator new's
// (which calls malloc).
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) noexcept { return memalign(alignment, n); }
int posix_memalign(void** out, std::size_t alignment, std::size_t n) noexcept {
  void* p = memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--content") == 0) gContent = argv[i + 1];
  benchmark::Initialize(&argc, argv);
  RegisterGameTypes();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ResetGameState();
  return 0;
}
