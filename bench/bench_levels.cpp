// Level loading: the largest level template of the shipped content (by file size) built from its
// file with its nested templates, against nlohmann::json::parse of its text alone; and the whole
// play scene loaded with that level, as the game loads it when a level starts. The figure kept
// is the ratio of the template build to the parse, measured in one run.
//
//   build/bench/bench_levels [--content DIR]
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/PlayerData.h"

namespace {

namespace fs = std::filesystem;

fs::path gContent = JIB_CONTENT_DIR_DEFAULT;
std::string gLevel;  // the largest level's name
std::string gText;   // its file's text
double gBuildSeconds = 0, gParseSeconds = 0, gSceneSeconds = 0;

bool FindLargestLevel() {
  std::uintmax_t largest = 0;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(gContent / "Levels", ec)) {
    if (e.path().extension() != ".json" || e.file_size() <= largest) continue;
    largest = e.file_size();
    gLevel = e.path().stem().string();
  }
  if (gLevel.empty()) return false;
  std::ifstream in(gContent / "Levels" / (gLevel + ".json"));
  std::stringstream text;
  text << in.rdbuf();
  gText = text.str();
  return true;
}

double Mean(double total, const benchmark::State& state) {
  return state.iterations() ? total / static_cast<double>(state.iterations()) : 0.0;
}

void BM_LevelTemplateBuild(benchmark::State& state) {
  host::Runtime rt;
  double total = 0;
  for (auto _ : state) {
    // Nested templates are cached per runtime; each build starts from the files, as the first
    // load of a level does.
    state.PauseTiming();
    host::Resources::Clear();
    host::Resources::SetRoot(gContent);
    state.ResumeTiming();
    std::vector<host::ContentError> errors;
    const auto t0 = std::chrono::steady_clock::now();
    host::Object* root = host::BuildTemplate("Levels/" + gLevel, rt.assetScene(), errors);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!root) {
      state.SkipWithError(errors.empty() ? "load failed" : errors.front().ToString().c_str());
      break;
    }
    state.PauseTiming();
    host::DiscardTrees({root});
    state.ResumeTiming();
  }
  gBuildSeconds = Mean(total, state);
  state.counters["bytes"] = static_cast<double>(gText.size());
}
BENCHMARK(BM_LevelTemplateBuild)->Unit(benchmark::kMillisecond);

void BM_LevelJsonParseAlone(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      nlohmann::json doc = nlohmann::json::parse(gText);
      benchmark::DoNotOptimize(doc);
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  gParseSeconds = Mean(total, state);
}
BENCHMARK(BM_LevelJsonParseAlone)->Unit(benchmark::kMillisecond);

// The play scene with the level, through its first frame (the level controller loads the level
// in its Start): what a player waits for between the fade and the first frame of play.
void BM_PlaySceneWithLevel(benchmark::State& state) {
  const fs::path store = fs::temp_directory_path() / "jib-bench-levels.sqlite3";
  host::InstallPrefs(std::make_unique<host::PrefsStore>(store));
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    host::Resources::Clear();
    host::Resources::SetRoot(gContent);
    auto rt = std::make_unique<host::Runtime>();
    if (!host::InstallContentScenes(*rt)) {
      state.SkipWithError("no build list");
      break;
    }
    GlobalData::currentLevel() = gLevel;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const bool loaded = rt->LoadSceneNow("PlayLevel");
    rt->Tick(1, 1.0f / 60.0f);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("the play scene did not load");
      break;
    }
  }
  gSceneSeconds = Mean(total, state);
  host::InstallPrefs(nullptr);
  fs::remove(store);
}
BENCHMARK(BM_PlaySceneWithLevel)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--content") == 0) gContent = argv[i + 1];
  benchmark::Initialize(&argc, argv);
  RegisterGameTypes();
  host::Resources::SetRoot(gContent);
  PlayerData::LoadStrings();
  if (!FindLargestLevel()) {
    std::fprintf(stderr, "no level templates under %s/Levels\n", gContent.c_str());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gBuildSeconds > 0 && gParseSeconds > 0)
    std::printf("largest level %s (%zu bytes): template build %.3f ms; json::parse alone %.3f ms; ratio %.2f; "
                "play scene with it through its first frame %.3f ms\n",
                gLevel.c_str(), gText.size(), gBuildSeconds * 1e3, gParseSeconds * 1e3, gBuildSeconds / gParseSeconds,
                gSceneSeconds * 1e3);
  ResetGameState();
  return 0;
}
