// Level loading: the largest level template of the shipped content (by file size) built from its
// files (the level and every template it nests, each read once, and the pictures they name),
// against nlohmann::json::parse of the text of those same JSON files, and against reading them
// from disk and parsing them; the figure kept is the ratio of the template build to parsing the
// files it reads, measured in one run with the two interleaved (goal: at most 2). Every build
// starts from an empty resource cache, as the level's first load does; the same build is also
// timed just after the main menu has loaded in its runtime, as a player's first level is built.
//
// Then what a player waits for: the play scene with a level through its first frame, headless
// from cold caches; and drawn off-screen by the game's renderers after the main menu has been
// shown in the same runtime (whose pictures and templates stay cached, as in a real run), from
// the scene load to the first frame drawn (pictures decoded and uploaded included).
//
//   build/bench/bench_levels [--content DIR] [--played-level Level28]
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include <epoxy/gl.h>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Offscreen.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/PlayerData.h"
#include "game/SceneNames.h"

namespace {

namespace fs = std::filesystem;

fs::path gContent = JIB_CONTENT_DIR_DEFAULT;
std::string gLevel;  // the largest level's name
std::string gText;   // its file's text
// The text of every file its build reads: the level, then each nested template once.
std::vector<std::string> gTexts;
// The files of the content the build reads, content-relative with their extensions.
std::vector<std::string> gFiles;
std::size_t gBytes = 0;
double gSceneSeconds = 0;
std::string gPlayedLevel = "Level28";  // the level of the menu-to-level figure
std::vector<double> gMenuToLevel;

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

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every text of a document that names a JSON file of the content (nested templates, template
// references of fields, sprite sheets), wherever it stands; and the pictures named.
void NamedFiles(const nlohmann::json& doc, std::vector<std::string>& out, std::set<std::string>& pictures) {
  if (doc.is_string()) {
    const std::string& s = doc.get_ref<const std::string&>();
    std::error_code ec;
    if (s.empty() || s.size() >= 200) return;
    if (fs::is_regular_file(gContent / (s + ".json"), ec)) out.push_back(s);
    else if (fs::is_regular_file(gContent / (s + ".png"), ec)) pictures.insert(s + ".png");
  } else if (doc.is_object()) {
    for (const auto& [key, value] : doc.items()) NamedFiles(value, out, pictures);
  } else if (doc.is_array()) {
    for (const auto& value : doc) NamedFiles(value, out, pictures);
  }
}

// The level's file and the JSON files it names, transitively, each once: what a build from the
// files reads.
void CollectFilesRead() {
  std::set<std::string> seen{"Levels/" + gLevel}, pictures;
  std::vector<std::string> pending{"Levels/" + gLevel};
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    std::string text = ReadText(gContent / (path + ".json"));
    std::vector<std::string> named;
    NamedFiles(nlohmann::json::parse(text), named, pictures);
    gBytes += text.size();
    gTexts.push_back(std::move(text));
    gFiles.push_back(path + ".json");
    for (std::string& n : named)
      if (seen.insert(n).second) pending.push_back(std::move(n));
  }
  gFiles.insert(gFiles.end(), pictures.begin(), pictures.end());
}

// A preferences store of the benchmark's own while it lives, removed with its end.
struct BenchPrefs {
  fs::path file;
  explicit BenchPrefs(const char* name) : file(fs::temp_directory_path() / name) {
    host::InstallPrefs(std::make_unique<host::PrefsStore>(file));
  }
  ~BenchPrefs() {
    host::InstallPrefs(nullptr);
    fs::remove(file);
  }
  BenchPrefs(const BenchPrefs&) = delete;
  BenchPrefs& operator=(const BenchPrefs&) = delete;
};

double Mean(double total, const benchmark::State& state) {
  return state.iterations() ? total / static_cast<double>(state.iterations()) : 0.0;
}

// One iteration: the level built from its files, then the same files parsed, so the two share
// whatever the machine is doing at the time.
std::vector<double> gBuilds, gParses, gReadParses;

void BM_LevelBuildAgainstParsingItsFiles(benchmark::State& state) {
  host::Runtime rt;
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
    const auto t1 = std::chrono::steady_clock::now();
    if (!root) {
      state.SkipWithError(errors.empty() ? "load failed" : errors.front().ToString().c_str());
      break;
    }
    for (const std::string& text : gTexts) {
      nlohmann::json doc = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(doc);
    }
    const auto t2 = std::chrono::steady_clock::now();
    // The same files read from disk by the build's own reader, the JSON ones parsed.
    for (const std::string& file : gFiles) {
      std::string why;
      std::optional<std::string> text = host::Resources::ReadFile(gContent / file, why);
      if (text && file.ends_with(".json")) {
        nlohmann::json doc = nlohmann::json::parse(*text);
        benchmark::DoNotOptimize(doc);
      }
      benchmark::DoNotOptimize(text);
    }
    const auto t3 = std::chrono::steady_clock::now();
    gBuilds.push_back(std::chrono::duration<double>(t1 - t0).count());
    gParses.push_back(std::chrono::duration<double>(t2 - t1).count());
    gReadParses.push_back(std::chrono::duration<double>(t3 - t2).count());
    state.PauseTiming();
    host::DiscardTrees({root});
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(gBytes);
  state.counters["files"] = static_cast<double>(gTexts.size());
}
BENCHMARK(BM_LevelBuildAgainstParsingItsFiles)->Unit(benchmark::kMillisecond);

// The same build in a runtime that has just loaded the main menu, as a player's first level is
// built: whatever the menu left in the resource and template caches is reused.
std::vector<double> gBuildsAfterMenu;

void BM_LevelBuildAfterTheMenu(benchmark::State& state) {
  const BenchPrefs prefs("jib-bench-levels-after-menu.sqlite3");
  for (auto _ : state) {
    state.PauseTiming();
    host::Resources::Clear();
    host::Resources::SetRoot(gContent);
    auto rt = std::make_unique<host::Runtime>();
    if (!host::InstallContentScenes(*rt) || !rt->LoadSceneNow(SceneNames::kMainMenu)) {
      state.SkipWithError("the main menu did not load");
      break;
    }
    state.ResumeTiming();
    std::vector<host::ContentError> errors;
    const auto t0 = std::chrono::steady_clock::now();
    host::Object* root = host::BuildTemplate("Levels/" + gLevel, rt->assetScene(), errors);
    gBuildsAfterMenu.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    if (root) host::DiscardTrees({root});
    rt.reset();
    state.ResumeTiming();
    if (!root) {
      state.SkipWithError("load failed");
      break;
    }
  }
}
BENCHMARK(BM_LevelBuildAfterTheMenu)->Unit(benchmark::kMillisecond)->Iterations(60);

// The play scene with the level, through its first frame (the level controller loads the level
// in its Start): what a player waits for between the fade and the first frame of play.
void BM_PlaySceneWithLevel(benchmark::State& state) {
  const BenchPrefs prefs("jib-bench-levels.sqlite3");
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
}
BENCHMARK(BM_PlaySceneWithLevel)->Unit(benchmark::kMillisecond);

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Menu frames drawn before the level is chosen: its pictures are uploaded by then.
constexpr int kMenuFrames = 3;

// A player's way into a level: the main menu shown (drawn, its pictures decoded and uploaded),
// then the play scene loaded with the level in the same runtime and its first frame drawn, as the
// window does it. Timed from the scene load to the end of that frame's drawing.
void BM_MenuThenLevelFirstFrameDrawn(benchmark::State& state) {
  const BenchPrefs prefs("jib-bench-levels-menu.sqlite3");
  host::OffscreenContext context;
  if (!context.Open()) {
    state.SkipWithError("no off-screen GL 3.3 context");
    return;
  }
  host::OffscreenTarget target(kWidth, kHeight);
  host::SceneRenderer renderer;
  host::UiRenderer ui;
  if (!target.complete() || !renderer.Init(host::RenderQuality::Medium) || !ui.Init()) {
    state.SkipWithError("the renderers did not start");
    return;
  }
  auto frame = [&](host::Runtime& rt) {
    rt.Tick(1, 1.0f / 60.0f);
    host::Canvas::ForceUpdateCanvases();
    renderer.Draw(rt, kWidth, kHeight);
    ui.Draw(kWidth, kHeight);
    glFinish();
  };
  for (auto _ : state) {
    state.PauseTiming();
    host::Resources::Clear();
    host::Resources::SetRoot(gContent);
    auto rt = std::make_unique<host::Runtime>();
    host::Screen::SetSize(kWidth, kHeight);
    bool ok = host::InstallContentScenes(*rt) && rt->LoadSceneNow(SceneNames::kMainMenu);
    for (int i = 0; ok && i < kMenuFrames; ++i) frame(*rt);
    GlobalData::currentLevel() = gPlayedLevel;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    ok = ok && rt->LoadSceneNow(SceneNames::kPlayLevel);
    if (ok) frame(*rt);
    gMenuToLevel.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the menu or the play scene did not load");
      break;
    }
  }
}
BENCHMARK(BM_MenuThenLevelFirstFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--content") == 0) gContent = argv[i + 1];
    if (std::strcmp(argv[i], "--played-level") == 0) gPlayedLevel = argv[i + 1];
  }
  benchmark::Initialize(&argc, argv);
  RegisterGameTypes();
  host::Resources::SetRoot(gContent);
  PlayerData::LoadStrings();
  if (!FindLargestLevel()) {
    std::fprintf(stderr, "no level templates under %s/Levels\n", gContent.c_str());
    return 1;
  }
  CollectFilesRead();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!gBuilds.empty()) {
    const jibbench::Spread build = jibbench::SpreadOf(gBuilds), parse = jibbench::SpreadOf(gParses),
                           readParse = jibbench::SpreadOf(gReadParses);
    std::printf("largest level %s: template build min %.3f median %.3f ms; json::parse of the %zu JSON files it "
                "reads (%zu bytes) min %.3f median %.3f ms; ratio of mins %.2f, of medians %.2f (goal <= 2)\n",
                gLevel.c_str(), build.min * 1e3, build.median * 1e3, gTexts.size(), gBytes, parse.min * 1e3,
                parse.median * 1e3, build.min / parse.min, build.median / parse.median);
    std::printf("  against reading all %zu files it reads from disk (%zu pictures among them) and parsing the "
                "JSON ones: min %.3f median %.3f ms; ratio of mins %.2f, of medians %.2f\n",
                gFiles.size(), gFiles.size() - gTexts.size(), readParse.min * 1e3, readParse.median * 1e3,
                build.min / readParse.min, build.median / readParse.median);
    if (!gBuildsAfterMenu.empty()) {
      const jibbench::Spread after = jibbench::SpreadOf(gBuildsAfterMenu);
      std::printf("  the same build just after the main menu loaded in its runtime: min %.3f median %.3f ms (its "
                  "runs are not interleaved with the parse)\n",
                  after.min * 1e3, after.median * 1e3);
    }
    std::printf("  play scene with it through its first frame, headless, cold: %.3f ms\n", gSceneSeconds * 1e3);
  }
  if (!gMenuToLevel.empty()) {
    const jibbench::Spread menu = jibbench::SpreadOf(gMenuToLevel);
    std::printf("main menu -> %s, scene load to its first frame drawn (off-screen, renderers warm from the menu): "
                "min %.3f median %.3f ms\n",
                gPlayedLevel.c_str(), menu.min * 1e3, menu.median * 1e3);
  }
  ResetGameState();
  return 0;
}
