// Drawing speed: the largest shipped level (in the play scene) and the main menu, drawn
// off-screen at 1280 x 720 through the same context and framebuffer the screenshots use, for a
// few hundred frames each, with each quality preset. Figures are milliseconds per frame by pass:
// the sun's shadow map, the 3D scene (sky, opaque and see-through parts, resolve) and the UI
// canvases, each pass closed with glFinish so on a software renderer a pass's figure is the work
// it made; then the whole frame with one glFinish at its end. Each figure is given twice: wall
// clock, and the processor time of the whole process (the renderer's threads too), which a busy
// machine stretches far less. The runtime is ticked between frames (not timed) so animations run.
//
//   build/bench/bench_render [--content DIR] [--frames N]
//
// Goals on Mesa's llvmpipe: the level at most 12 ms a frame with shadows on, the menu at most 5.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Offscreen.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/scene/Screen.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/SceneNames.h"
#include "game/PlayerData.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Frames ticked before timing starts: the menu's intro and the level's countdown settle.
constexpr int kWarmUpFrames = 150;

fs::path gContent = JIB_CONTENT_DIR_DEFAULT;
int gFrames = 300;
std::string gLevel = "Level28";

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Processor time of the whole process (the renderer's threads too), in ms: the work done, which
// other load on the machine stretches far less than the wall clock.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Wall and processor milliseconds added up over the frames.
struct Spent {
  double wall = 0, cpu = 0;
};

// One scene loaded in a runtime of its own, warmed up.
std::unique_ptr<host::Runtime> Load(const std::string& scene) {
  host::Resources::Clear();
  host::Resources::SetRoot(gContent);
  auto rt = std::make_unique<host::Runtime>();
  if (!host::InstallContentScenes(*rt)) return nullptr;
  GlobalData::currentLevel() = gLevel;
  if (!rt->LoadSceneNow(scene)) return nullptr;
  host::Screen::SetSize(kWidth, kHeight);
  for (int i = 0; i < kWarmUpFrames; ++i) rt->Tick(1.0f / 60.0f);
  return rt;
}

// Per frame: the passes closed one by one, and then the whole frame again with one glFinish at
// its end (what a window pays, where the passes overlap in the renderer's threads).
void DrawFrames(benchmark::State& state, const std::string& scene, host::RenderQuality quality) {
  auto rt = Load(scene);
  if (!rt) {
    state.SkipWithError(("the scene " + scene + " did not load").c_str());
    return;
  }
  host::OffscreenTarget target(kWidth, kHeight);
  if (!target.complete()) {
    state.SkipWithError("the framebuffer is incomplete");
    return;
  }
  host::SceneRenderer renderer;
  host::UiRenderer ui;
  if (!renderer.Init(quality) || !ui.Init()) {
    state.SkipWithError("the renderers did not start");
    return;
  }
  Spent shadow, sceneSpent, uiSpent, frame;
  Clock::time_point mark;
  double cpuMark = 0;
  renderer.SetPassHook([&](host::SceneRenderer::Pass pass) {
    glFinish();
    const auto now = Clock::now();
    const double cpu = CpuMs();
    Spent& spent = pass == host::SceneRenderer::Pass::Shadow ? shadow : sceneSpent;
    spent.wall += Ms(mark, now);
    spent.cpu += cpu - cpuMark;
    mark = now;
    cpuMark = cpu;
  });
  for (auto _ : state) {
    state.PauseTiming();
    rt->Tick(1.0f / 60.0f);
    host::Canvas::ForceUpdateCanvases();
    glFinish();
    state.ResumeTiming();
    mark = Clock::now();
    cpuMark = CpuMs();
    renderer.Draw(*rt, kWidth, kHeight);
    const auto t1 = Clock::now();
    const double c1 = CpuMs();
    ui.Draw(kWidth, kHeight);
    glFinish();
    uiSpent.wall += Ms(t1, Clock::now());
    uiSpent.cpu += CpuMs() - c1;
  }
  renderer.SetPassHook({});
  for (int i = 0; i < gFrames; ++i) {
    rt->Tick(1.0f / 60.0f);
    host::Canvas::ForceUpdateCanvases();
    glFinish();
    const auto t0 = Clock::now();
    const double c0 = CpuMs();
    renderer.Draw(*rt, kWidth, kHeight);
    ui.Draw(kWidth, kHeight);
    glFinish();
    frame.wall += Ms(t0, Clock::now());
    frame.cpu += CpuMs() - c0;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["shadow_ms"] = shadow.wall / n;
  state.counters["scene_ms"] = sceneSpent.wall / n;
  state.counters["ui_ms"] = uiSpent.wall / n;
  state.counters["frame_ms"] = frame.wall / gFrames;
  state.counters["frame_cpu_ms"] = frame.cpu / gFrames;
  const host::UiRenderer::Stats& uiStats = ui.lastStats();
  const host::QualitySettings& s = renderer.settings();
  std::printf("%-9s %-6s (shadow map %d, %d taps, %dx MSAA) ms per frame, wall / cpu: shadow %.2f / %.2f  scene %.2f / %.2f"
              "  ui %.2f / %.2f  | whole frame %.2f / %.2f  | %d boxes, UI items drawn %d, skipped %d, images cover %.2f screens\n",
              scene.c_str(), host::RenderQualityName(quality), s.shadowMapSize, s.shadowTaps, s.msaaSamples, shadow.wall / n,
              shadow.cpu / n, sceneSpent.wall / n, sceneSpent.cpu / n, uiSpent.wall / n, uiSpent.cpu / n, frame.wall / gFrames,
              frame.cpu / gFrames, renderer.lastCounts().boxes, uiStats.drawn, uiStats.skipped, uiStats.pixels / (kWidth * kHeight));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--content") == 0) gContent = argv[i + 1];
    if (std::strcmp(argv[i], "--frames") == 0) gFrames = std::max(1, std::atoi(argv[i + 1]));
  }
  benchmark::Initialize(&argc, argv);
  RegisterGameTypes();
  host::Resources::SetRoot(gContent);
  PlayerData::LoadStrings();
  const fs::path store = fs::temp_directory_path() / "jib-bench-render.sqlite3";
  host::InstallPrefs(std::make_unique<host::PrefsStore>(store));
  {
    host::OffscreenContext context;
    if (!context.Open()) {
      std::fprintf(stderr, "bench_render: no off-screen GL 3.3 context\n");
      return 1;
    }
    std::printf("%s, %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    for (const auto& [name, scene] : {std::pair{"LargestLevel", SceneNames::kPlayLevel}, std::pair{"MainMenu", SceneNames::kMainMenu}})
      for (host::RenderQuality q : {host::RenderQuality::Low, host::RenderQuality::Medium, host::RenderQuality::High})
        benchmark::RegisterBenchmark((std::string("BM_") + name + "/" + host::RenderQualityName(q)).c_str(),
                                     [scene = std::string(scene), q](benchmark::State& state) { DrawFrames(state, scene, q); })
            ->Iterations(gFrames)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  host::InstallPrefs(nullptr);
  fs::remove(store);
  ResetGameState();
  return 0;
}
