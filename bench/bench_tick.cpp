// Two figures of the runtime against Bullet's own step, each measured in one run:
//
// 1. Tick overhead per level. The shipped play scene with a level, the autopilot playing it as
//    `jibstack --headless --autoplay` does, 60 simulated seconds of 60 Hz frames after the first
//    two seconds. Bullet's internal tick callbacks (called at the start and the end of each of its
//    steps) time Bullet's own share inside the same frames, so the figure is the whole frame loop
//    (the runtime's tick with Bullet in it, and the autopilot) ÷ Bullet's own steps
//    (goal: at most 1.3 on Level1 and on the largest level, Level28). The levels take turns, a
//    run each, for several rounds.
// 2. Resting loads. The same scene on Level1, idle, with N extra barrels set down on the ground
//    at rest; the cost a step added per resting barrel, through the runtime and in Bullet's
//    own step, from the difference between N = 0 and N = 150 run in turns (goal: the runtime's
//    added cost at most 3 × Bullet's own per resting body).
//
//   build/bench/bench_tick [--content DIR] [--rounds N]
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "bench/BenchSupport.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/PlayerData.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path gContent = JIB_CONTENT_DIR_DEFAULT;
int gRounds = 5;
constexpr float kFrame = 1.0f / 60.0f;

// Time inside Bullet's own steps, from its internal tick callbacks.
struct BulletClock {
  Clock::time_point started;
  double seconds = 0;
  long long steps = 0;
  static void Pre(btDynamicsWorld* w, btScalar) {
    static_cast<BulletClock*>(w->getWorldUserInfo())->started = Clock::now();
  }
  static void Post(btDynamicsWorld* w, btScalar) {
    auto* c = static_cast<BulletClock*>(w->getWorldUserInfo());
    c->seconds += std::chrono::duration<double>(Clock::now() - c->started).count();
    ++c->steps;
  }
  void Attach(btDiscreteDynamicsWorld& world) {
    world.setInternalTickCallback(&Pre, this, true);
    world.setInternalTickCallback(&Post, this, false);
  }
};

struct Sample {
  double frameSeconds = 0;   // the whole frame loop
  double bulletSeconds = 0;  // Bullet's own steps inside it
  long long steps = 0;
  bool ok = false;
};

// A run of the play scene with the level: warm-up frames untimed, then timed ones.
Sample RunLevel(const std::string& level, bool autopilot, int extraLoads, int warmFrames, int frames) {
  Sample s;
  const fs::path store = fs::temp_directory_path() / "jib-bench-tick.sqlite3";
  jibbench::FreshStoreAndContent(store, gContent);
  {
    host::Runtime rt;
    GlobalData::currentLevel() = level;
    if (host::InstallContentScenes(rt) && rt.LoadSceneNow("PlayLevel")) {
      Autopilot pilot(rt);
      const auto frame = [&] {
        if (autopilot) pilot.Step();
        rt.Tick(1, kFrame);
      };
      for (int i = 0; i < 60; ++i) frame();  // the level is in
      // Extra loads in rows on the ground inside the level's bounds, away from the site, left to
      // come to rest.
      if (extraLoads > 0) {
        host::Object* barrel = host::Resources::LoadTemplate("Prefabs/Barrel");
        if (!barrel) return s;
        for (int i = 0; i < extraLoads; ++i)
          rt.Instantiate(*barrel, host::Vec3(-52.0f + 2.0f * static_cast<float>(i % 15), 0.6f,
                                             -52.0f + 2.0f * static_cast<float>(i / 15)),
                         host::kIdentityQuat);
      }
      for (int i = 0; i < warmFrames; ++i) frame();
      BulletClock clock;
      clock.Attach(rt.Service<host::PhysicsWorld>().bulletWorld());
      const auto t0 = Clock::now();
      for (int i = 0; i < frames; ++i) frame();
      s.frameSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
      s.bulletSeconds = clock.seconds;
      s.steps = clock.steps;
      s.ok = clock.steps > 0;
      rt.Service<host::PhysicsWorld>().bulletWorld().setInternalTickCallback(nullptr, nullptr, true);
      rt.Service<host::PhysicsWorld>().bulletWorld().setInternalTickCallback(nullptr, nullptr, false);
    }
  }
  host::InstallPrefs(nullptr);
  host::Resources::Clear();
  fs::remove(store);
  return s;
}

void BM_TickAgainstBulletPerLevel(benchmark::State& state) {
  const std::vector<std::string> levels = {"Level1", "Level28"};
  std::vector<std::vector<double>> ratios(levels.size()), speeds(levels.size());
  for (auto _ : state) {
    for (int round = 0; round < gRounds; ++round)
      for (std::size_t i = 0; i < levels.size(); ++i) {
        const Sample s = RunLevel(levels[i], true, 0, 60, 3600);
        if (!s.ok) {
          state.SkipWithError(("the play scene did not run " + levels[i]).c_str());
          return;
        }
        ratios[i].push_back(s.frameSeconds / s.bulletSeconds);
        speeds[i].push_back(60.0 / s.frameSeconds);
      }
  }
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const jibbench::Spread r = jibbench::SpreadOf(ratios[i]), v = jibbench::SpreadOf(speeds[i]);
    const double fastest = *std::max_element(speeds[i].begin(), speeds[i].end());
    std::printf("%s with the autopilot: frame loop / Bullet's own steps min %.2f median %.2f (goal <= 1.3); "
                "simulated s per wall s best %.0f median %.0f\n",
                levels[i].c_str(), r.min, r.median, fastest, v.median);
    state.counters[levels[i] + "_ratio_median"] = r.median;
  }
}
BENCHMARK(BM_TickAgainstBulletPerLevel)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RestingLoads(benchmark::State& state) {
  constexpr int kLoads = 150;
  std::vector<double> runtimePerLoad, bulletPerLoad, ratio;
  for (auto _ : state) {
    for (int round = 0; round < gRounds; ++round) {
      const Sample none = RunLevel("Level1", false, 0, 600, 1800);
      const Sample many = RunLevel("Level1", false, kLoads, 600, 1800);
      if (!none.ok || !many.ok) {
        state.SkipWithError("the play scene did not run");
        return;
      }
      const double steps = static_cast<double>(many.steps);
      const double runtimeAdded = (many.frameSeconds - none.frameSeconds) / steps / kLoads;
      const double bulletAdded = (many.bulletSeconds - none.bulletSeconds) / steps / kLoads;
      runtimePerLoad.push_back(runtimeAdded * 1e6);
      bulletPerLoad.push_back(bulletAdded * 1e6);
      ratio.push_back(bulletAdded > 0 ? runtimeAdded / bulletAdded : 0.0);
    }
  }
  const jibbench::Spread r = jibbench::SpreadOf(runtimePerLoad), b = jibbench::SpreadOf(bulletPerLoad),
                         q = jibbench::SpreadOf(ratio);
  std::printf("resting loads (%d barrels on Level1): added per load per step, whole frame loop min %.2f median %.2f us, "
              "Bullet's own step min %.2f median %.2f us; ratio min %.2f median %.2f (goal <= 3)\n",
              kLoads, r.min, r.median, b.min, b.median, q.min, q.median);
  state.counters["ratio_median"] = q.median;
}
BENCHMARK(BM_RestingLoads)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--content") == 0) gContent = argv[i + 1];
    if (std::strcmp(argv[i], "--rounds") == 0) gRounds = std::max(1, std::atoi(argv[i + 1]));
  }
  benchmark::Initialize(&argc, argv);
  RegisterGameTypes();
  host::Resources::SetRoot(gContent);
  PlayerData::LoadStrings();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ResetGameState();
  return 0;
}
