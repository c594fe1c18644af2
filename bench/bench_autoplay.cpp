// The autopilot through the whole game: every level of the catalogue, in play order, played once
// by the headless runner as a user runs it (jibstack --headless --autoplay NAME, a fresh store per
// level), each run's one JSON line read back. The figure kept is simulated seconds per wall-clock
// second over the thirty runs; beside it the levels won, the damage booked and the totals, and a
// table of the runs after the benchmark's own output.
//
//   build/bench/bench_autoplay [--jibstack PATH] [--content DIR]
//
// By default the runner is the build's own (app/jibstack beside the content folder).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/GlobalData.h"

namespace {

namespace fs = std::filesystem;

fs::path gContent = JIB_CONTENT_DIR_DEFAULT;
fs::path gRunner;

struct Run {
  std::string level;
  std::string result = "no report";
  int damage = 0;
  double simSeconds = 0;
  double remaining = -1;  // negative: untimed
  double wallSeconds = 0;
};
std::vector<Run> gRuns;

// Runs the runner on one level; the report is its last line of standard output.
Run PlayLevel(const std::string& level, const fs::path& store) {
  Run run;
  run.level = level;
  // The names come from the catalogue (letters and digits); quoted all the same.
  const std::string command = "'" + gRunner.string() + "' --headless --autoplay '" + level + "' --content '" +
                              gContent.string() + "' --prefs '" + store.string() + "' 2>/dev/null";
  const auto t0 = std::chrono::steady_clock::now();
  std::FILE* out = popen(command.c_str(), "r");
  if (!out) return run;
  std::string text, last;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  pclose(out);
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty()) last = line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const nlohmann::json report = nlohmann::json::parse(last, nullptr, false);
  if (report.is_discarded() || !report.is_object()) return run;
  run.result = report.value("result", "no result");
  run.damage = report.value("damageDone", 0);
  run.simSeconds = report.value("simSeconds", 0.0);
  if (report.contains("remainingTime") && report["remainingTime"].is_number()) run.remaining = report["remainingTime"];
  return run;
}

void BM_AutoplayAllLevels(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "jib-bench-autoplay";
  for (auto _ : state) {
    gRuns.clear();
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& level : GlobalData::allLevels()) gRuns.push_back(PlayLevel(level, dir / (level + ".sqlite3")));
  }
  fs::remove_all(dir);
  double sim = 0, wall = 0;
  int won = 0, damage = 0;
  for (const Run& r : gRuns) {
    sim += r.simSeconds;
    wall += r.wallSeconds;
    damage += r.damage;
    won += r.result == "won" ? 1 : 0;
  }
  if (gRuns.empty() || sim <= 0) {
    state.SkipWithError("no level was played (is the runner built?)");
    return;
  }
  state.counters["levels"] = static_cast<double>(gRuns.size());
  state.counters["won"] = won;
  state.counters["damage"] = damage;
  state.counters["simulated_s"] = sim;
  state.counters["wall_s"] = wall;
  state.counters["sim_per_wall"] = sim / wall;
}
BENCHMARK(BM_AutoplayAllLevels)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--content") == 0) gContent = argv[i + 1];
    if (std::strcmp(argv[i], "--jibstack") == 0) gRunner = argv[i + 1];
  }
  if (gRunner.empty()) gRunner = gContent.parent_path() / "app" / "jibstack";
  benchmark::Initialize(&argc, argv);
  if (!fs::exists(gRunner)) {
    std::fprintf(stderr, "bench_autoplay: no runner at %s (see --jibstack)\n", gRunner.string().c_str());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n%-8s %-10s %7s %9s %10s %8s\n", "level", "result", "damage", "sim s", "remaining", "wall s");
  for (const Run& r : gRuns) {
    char remaining[32] = "-";
    if (r.remaining >= 0) std::snprintf(remaining, sizeof remaining, "%.1f", r.remaining);
    std::printf("%-8s %-10s %7d %9.1f %10s %8.2f\n", r.level.c_str(), r.result.c_str(), r.damage, r.simSeconds, remaining,
                r.wallSeconds);
  }
  return 0;
}
