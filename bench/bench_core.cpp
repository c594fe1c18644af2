// Frame-loop figures of the host runtime: cost per component per frame, heap allocations in a
// steady-state frame (every malloc, calloc, realloc and aligned allocation of the process, the C++
// allocations among them, whichever library makes them), the cost of resuming a routine and of a
// deferred call, and the allocations per steady frame of the game's own frames: the main menu,
// Level1 and Level28 idle, with the autopilot and with a pad (goal: 0 for each).
//
//   build-test/bench/bench_core [--content DIR] [--levels all] [--window] [--allocation-sites]
//
// --levels all: every level's play scene; --window: the same scenes in the window front end too
// (needs a display); --allocation-sites: each steady frame allocation's call stack, printed after
// its row, with the module that asked for it.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/FrontEnd.h"
#include "app/Options.h"
#include "app/WindowFrontEnd.h"
#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Window.h"
#include "game/CraneController.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/PlayerData.h"
#include "game/SceneNames.h"
#include "game/Task.h"
#include "tests/support/CountingMalloc.h"

namespace {


// With --allocation-sites the steady frames' allocations are also recorded with their call
// stacks, and each distinct stack is printed after the run, most frequent first.
namespace fs = std::filesystem;

constexpr int kSiteDepth = 24;
constexpr int kMaxSites = 1 << 16;
struct Site {
  void* frames[kSiteDepth];
  int depth;
};
bool gTraceWanted = false;
std::atomic<bool> gTracing{false};
std::atomic<int> gSiteCount{0};
Site gSites[kMaxSites];
thread_local bool tInHook = false;

void RecordSite() {
  if (!gTracing.load(std::memory_order_relaxed) || tInHook) return;
  tInHook = true;
  const int i = gSiteCount.fetch_add(1, std::memory_order_relaxed);
  if (i < kMaxSites) gSites[i].depth = backtrace(gSites[i].frames, kSiteDepth);
  tInHook = false;
}

// Where each address is, as "function at file:line" lines (inlined callers too), by one
// addr2line run per module.
std::map<void*, std::string> Symbolize(const std::vector<void*>& addresses) {
  std::map<std::string, std::vector<std::pair<void*, std::uintptr_t>>> byModule;
  std::map<void*, std::string> out;
  for (void* address : addresses) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) {
      out[address] = "?\n";
      continue;
    }
    // One before the return address: the call itself.
    const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
    byModule[info.dli_fname].emplace_back(address, offset);
  }
  for (const auto& [module, entries] : byModule) {
    const std::string list = fs::temp_directory_path() / "jib-bench-core-addresses.txt";
    if (FILE* f = std::fopen(list.c_str(), "w")) {
      for (const auto& e : entries) std::fprintf(f, "0x%zx\n", static_cast<std::size_t>(e.second));
      std::fclose(f);
    }
    const std::string command = "addr2line -a -C -f -i -p -e '" + module + "' < '" + list + "'";
    std::size_t next = 0;
    std::string* current = nullptr;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char line[2048];
      while (std::fgets(line, sizeof line, pipe)) {
        // Each address's answer starts with the address itself ("0x...: function at file:line").
        if (std::strncmp(line, "0x", 2) == 0 && next < entries.size()) {
          current = &out[entries[next++].first];
          const char* rest = std::strstr(line, ": ");
          *current += rest ? rest + 2 : line;
        } else if (current) {
          *current += line;
        }
      }
      pclose(pipe);
    }
    std::remove(list.c_str());
  }
  return out;
}

// The module that asked: the first frame of the stack outside the C and C++ runtimes.
std::string Asker(const std::vector<void*>& stack) {
  for (std::size_t f = 2; f < stack.size(); ++f) {
    Dl_info info{};
    if (!dladdr(stack[f], &info) || !info.dli_fname) return "(no module: generated code)";
    const std::string module = fs::path(info.dli_fname).filename().string();
    if (module.rfind("libc.so", 0) != 0 && module.rfind("libstdc++", 0) != 0) return module;
  }
  return "(the C and C++ runtimes)";
}

// total: every allocation of the frames (the record may hold only the first kMaxSites).
void PrintSites(const char* scene, long long frames, long long total) {
  const int count = std::min(gSiteCount.load(), kMaxSites);
  std::map<std::vector<void*>, int> stacks;
  for (int i = 0; i < count; ++i) ++stacks[std::vector<void*>(gSites[i].frames, gSites[i].frames + gSites[i].depth)];
  std::vector<std::pair<int, std::vector<void*>>> sorted;
  for (const auto& [stack, n] : stacks) sorted.emplace_back(n, stack);
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // Shares of the recorded ones, scaled to all of them.
  const double perFrame = count > 0 ? static_cast<double>(total) / static_cast<double>(count) / static_cast<double>(frames) : 0.0;
  std::printf("\n== %s: %lld allocations in %lld steady frames (%d recorded), %zu call stacks\n", scene, total, frames,
              count, sorted.size());
  std::map<std::string, int> byModule;
  for (const auto& [n, stack] : sorted) byModule[Asker(stack)] += n;
  for (const auto& [module, n] : byModule) std::printf("   %8.3f a frame asked by %s\n", n * perFrame, module.c_str());
  std::vector<void*> addresses;
  for (const auto& [stack, n] : stacks) addresses.insert(addresses.end(), stack.begin(), stack.end());
  const std::map<void*, std::string> where = Symbolize(addresses);
  for (const auto& [n, stack] : sorted) {
    std::printf("-- %.3f a frame (%d recorded), asked by %s\n", n * perFrame, n, Asker(stack).c_str());
    // The first frames are this hook and the allocator's entry point; the stack is cut below the
    // benchmark's own frame.
    for (std::size_t f = 2; f < stack.size(); ++f) {
      const std::string& at = where.at(stack[f]);
      std::printf("   %s", at.c_str());
      if (at.find("SceneAllocations") != std::string::npos || at.find("WindowAllocations") != std::string::npos) break;
    }
  }
  gSiteCount = 0;
}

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
  long long allocsBefore = jibtest::AllocationCount();
  long long frames = 0;
  for (auto _ : state) {
    rt.Tick(1.0f / 60.0f);
    ++frames;
  }
  const long long allocs = jibtest::AllocationCount() - allocsBefore;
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
  long long allocsBefore = jibtest::AllocationCount();
  long long frames = 0;
  for (auto _ : state) {
    rt.Tick(1.0f / 60.0f);
    ++frames;
  }
  state.counters["ns_per_resume"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(jibtest::AllocationCount() - allocsBefore) / static_cast<double>(frames);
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

fs::path gContent = JIB_CONTENT_DIR_DEFAULT;

// Heap allocations per frame of a scene as the shipped game runs it headless: the application's
// frame hook (menu services, the autopilot, the replay recorder, ...) and the tick, frame after
// frame, as HeadlessFrontEnd does. Measured after ten seconds, so that start-up work is over.
// Rows: the main menu; Level1 (the first level a player meets) and Level28 (the largest by
// bodies and joints), idle, with the autopilot steering the crane every frame (`jibstack
// --autoplay LEVEL`) and idle with a pad as the device in use; with --levels all, every level.
constexpr int kWarmUpFrames = 600;
constexpr int kMeasuredFrames = 600;

// A fresh store and the content, as the game sets them up before its first scene; gone after.
struct GameFiles {
  const fs::path store = fs::temp_directory_path() / "jib-bench-core" / "prefs.sqlite3";
  GameFiles() {
    fs::remove_all(store.parent_path());
    fs::create_directories(store.parent_path());
    ResetGameState();
    host::InstallPrefs(std::make_unique<host::PrefsStore>(store));
    host::Resources::Clear();
    host::Resources::SetRoot(gContent);
    PlayerData::LoadStrings();
  }
  ~GameFiles() {
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
    fs::remove_all(store.parent_path());
  }
  GameFiles(const GameFiles&) = delete;
  GameFiles& operator=(const GameFiles&) = delete;
};

void SceneAllocations(benchmark::State& state, const std::vector<std::string>& args, const std::string& scene,
                      bool pad, const std::string& title) {
  const GameFiles files;
  const fs::path& store = files.store;
  std::vector<std::string> line = args;
  line.push_back("--headless");
  const ParseResult parsed = ParseOptions(line);
  {
    App::Setup setup;
    setup.options = parsed.options;
    setup.prefsPath = store;
    App app(std::move(setup));
    if (!parsed.error.empty() || app.Start() != 0 || app.runtime().activeScene().name() != scene) {
      state.SkipWithError("the scene did not start");
    } else {
      // A pad player's frames: the panels' pad navigation and the pad's prompt lines answer.
      if (pad) app.runtime().input().QueueDeviceUsed(host::InputDevice::Gamepad);
      AppFrame f;
      bool ended = false;
      const auto frame = [&] {
        f.deltaTime = HeadlessFrontEnd::kFrameSeconds;
        app.Frame(f);
        ended = ended || f.quit;
        if (!f.quit) app.runtime().Tick(f.deltaTime);
        ++f.frame;
      };
      for (int i = 0; i < kWarmUpFrames; ++i) frame();
      void* warm[4];
      backtrace(warm, 4);  // its first call loads the unwinder
      std::vector<long long> perFrame;
      perFrame.reserve(kMeasuredFrames);
      const long long before = jibtest::AllocationCount();
      gTracing = gTraceWanted;
      for (auto _ : state) {
        const long long at = jibtest::AllocationCount();
        frame();
        perFrame.push_back(jibtest::AllocationCount() - at);
      }
      gTracing = false;
      const long long total = jibtest::AllocationCount() - before;
      const auto frames = static_cast<long long>(perFrame.size());
      state.counters["allocs_per_frame"] = static_cast<double>(total) / static_cast<double>(frames);
      state.counters["most_in_a_frame"] = static_cast<double>(*std::max_element(perFrame.begin(), perFrame.end()));
      state.counters["frames_allocating"] =
          static_cast<double>(std::count_if(perFrame.begin(), perFrame.end(), [](long long n) { return n > 0; }));
      if (ended) state.SkipWithError("the level ended before the measured frames did");
      if (gTraceWanted) PrintSites(title.c_str(), frames, total);
    }
  }
}

// The same scenes in the window front end (needs a display: run under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null): the frame hook, the tick, the drawing and the
// window's own work, counted from the end of one tick to the end of the tick kMeasuredFrames
// later. Every thread of the process counts, the GL driver's among them.
void WindowAllocations(benchmark::State& state, const std::vector<std::string>& args, const std::string& scene,
                       const std::string& title) {
  const GameFiles files;
  const fs::path& store = files.store;
  const ParseResult parsed = ParseOptions(args);
  {
    App::Setup setup;
    setup.options = parsed.options;
    setup.prefsPath = store;
    setup.window = true;
    App app(std::move(setup));
    if (!parsed.error.empty() || app.Start() != 0 || app.runtime().activeScene().name() != scene) {
      state.SkipWithError("the scene did not start");
    } else {
      std::vector<long long> perFrame;
      perFrame.reserve(kMeasuredFrames);
      long long ticks = 0, last = 0, from = 0, to = 0;
      void* warm[4];
      backtrace(warm, 4);  // its first call loads the unwinder
      const int hook = app.runtime().AddAfterFrame([&] {
        const long long now = jibtest::AllocationCount();
        ++ticks;
        if (ticks == kWarmUpFrames) {
          from = now;
          gTracing = gTraceWanted;
        } else if (ticks > kWarmUpFrames && ticks <= kWarmUpFrames + kMeasuredFrames) {
          perFrame.push_back(now - last);
          if (ticks == kWarmUpFrames + kMeasuredFrames) {
            to = now;
            gTracing = false;
          }
        }
        last = now;
      });
      for (auto _ : state) {
        host::WindowOptions w;
        w.maxFrames = kWarmUpFrames + kMeasuredFrames + 1;
        w.stickAxes = CraneController::DeviceAxes();
        WindowFrontEnd frontEnd(std::move(w));
        frontEnd.Run(app);
      }
      gTracing = false;
      app.runtime().RemoveAfterFrame(hook);
      if (perFrame.size() < static_cast<std::size_t>(kMeasuredFrames)) {
        state.SkipWithError("the window did not run the frames (no display?)");
      } else {
        const auto frames = static_cast<long long>(perFrame.size());
        state.counters["allocs_per_frame"] = static_cast<double>(to - from) / static_cast<double>(frames);
        state.counters["most_in_a_frame"] = static_cast<double>(*std::max_element(perFrame.begin(), perFrame.end()));
        state.counters["frames_allocating"] =
            static_cast<double>(std::count_if(perFrame.begin(), perFrame.end(), [](long long n) { return n > 0; }));
        if (gTraceWanted) PrintSites(title.c_str(), frames, to - from);
      }
    }
  }
}

void RegisterWindowScenes() {
  const auto add = [](const std::string& name, const std::string& scene, std::vector<std::string> args) {
    benchmark::RegisterBenchmark(
        name.c_str(), [args, scene, name](benchmark::State& state) { WindowAllocations(state, args, scene, name); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  };
  add("Window/MainMenu", SceneNames::kMainMenu, {"--scene", SceneNames::kMainMenu});
  for (const std::string level : {"Level1", "Level28"}) {
    add("Window/PlayScene/" + level + "/idle", SceneNames::kPlayLevel, {"--level", level});
    add("Window/PlayScene/" + level + "/autopilot", SceneNames::kPlayLevel, {"--autoplay", level, "--level", level});
  }
}

void RegisterScenes(bool allLevels) {
  const auto add = [](const std::string& name, const std::string& scene, std::vector<std::string> args, bool pad = false) {
    benchmark::RegisterBenchmark(
        name.c_str(), [args, scene, pad, name](benchmark::State& state) { SceneAllocations(state, args, scene, pad, name); })
        ->Iterations(kMeasuredFrames)
        ->Unit(benchmark::kMicrosecond);
  };
  add("MainMenu", SceneNames::kMainMenu, {"--scene", SceneNames::kMainMenu});
  std::vector<std::string> levels = {"Level1", "Level28"};
  if (allLevels) levels = GlobalData::allLevels();
  for (const std::string& level : levels) {
    add("PlayScene/" + level + "/idle", SceneNames::kPlayLevel, {"--level", level});
    // The command line's --autoplay LEVEL plays LEVEL.
    add("PlayScene/" + level + "/autopilot", SceneNames::kPlayLevel, {"--autoplay", level, "--level", level});
    add("PlayScene/" + level + "/pad", SceneNames::kPlayLevel, {"--level", level}, true);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool allLevels = false;
  bool window = false;
  for (int i = 1; i < argc; ++i) {
    if (i + 1 < argc && std::strcmp(argv[i], "--content") == 0) gContent = argv[i + 1];
    if (std::strcmp(argv[i], "--allocation-sites") == 0) gTraceWanted = true;
    if (i + 1 < argc && std::strcmp(argv[i], "--levels") == 0 && std::strcmp(argv[i + 1], "all") == 0) allLevels = true;
    if (std::strcmp(argv[i], "--window") == 0) window = true;
  }
  benchmark::Initialize(&argc, argv);
  RegisterGameTypes();
  jibtest::SetAllocationHook(RecordSite);
  RegisterScenes(allLevels);
  if (window) RegisterWindowScenes();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ResetGameState();
  return 0;
}
