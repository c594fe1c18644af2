// The preferences store on a real file: the cost of one read, one committed write, and the
// writes the game makes when a level is completed.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "tests/support/PrefsFixture.h"

namespace {

using host::PrefsStore;
using jibtest::PrefsFixture;

void BM_SetInt(benchmark::State& state) {
  PrefsFixture temp;
  PrefsStore store(temp.StorePath());
  std::int32_t value = 0;
  for (auto _ : state) store.SetInt("TotalEarnings", ++value);
  state.SetLabel("one committed int write");
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SetString(benchmark::State& state) {
  PrefsFixture temp;
  PrefsStore store(temp.StorePath());
  bool beaten = false;  // alternate: a write of the same bytes never reaches the disk
  for (auto _ : state) store.SetString("Level1-Status", (beaten = !beaten) ? "beaten" : "available");
  state.SetLabel("one committed string write");
}
BENCHMARK(BM_SetString)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GetInt(benchmark::State& state) {
  PrefsFixture temp;
  PrefsStore store(temp.StorePath());
  store.SetInt("CurrentRank", 3);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("CurrentRank"));
  state.SetLabel("one int read of a present key");
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

void BM_GetString(benchmark::State& state) {
  PrefsFixture temp;
  PrefsStore store(temp.StorePath());
  store.SetString("Level1-Mastered", "complete");
  for (auto _ : state) benchmark::DoNotOptimize(store.GetString("Level1-Mastered", "incomplete"));
  state.SetLabel("one string read of a present key");
}
BENCHMARK(BM_GetString)->Unit(benchmark::kMicrosecond);

// The stores a won level makes: status, three goal pins, earnings, rank, the rank-up mark and the
// three badge flags; each one its own committed transaction. Every value changes from one batch
// to the next, as on a first win: SQLite skips the disk entirely for a write of the same bytes.
void BM_LevelCompleteBatch(benchmark::State& state) {
  constexpr int kWrites = 10;
  PrefsFixture temp;
  PrefsStore store(temp.StorePath());
  std::int32_t earnings = 0;
  bool won = false;
  for (auto _ : state) {
    won = !won;
    const std::int32_t flag = won ? 1 : 0;
    store.SetString("Level1-Status", won ? "beaten" : "available");
    store.SetString("Level1-Time", won ? "complete" : "incomplete");
    store.SetString("Level1-Damage", won ? "complete" : "incomplete");
    store.SetString("Level1-Mastered", won ? "complete" : "incomplete");
    store.SetInt("TotalEarnings", earnings += 1250);
    store.SetInt("CurrentRank", flag + 1);
    store.SetString("Level1-Ranked", won ? "TRUE" : "FALSE");
    store.SetInt("apprenticeLevelsCompleted", flag);
    store.SetInt("masterLevelsCompleted", flag);
    store.SetInt("gameMastered", flag);
  }
  state.SetLabel("ten committed writes of a won level");
  state.counters["writes/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWrites,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelCompleteBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::printf(
      "PrefsStore on a file in the temporary folder (WAL, synchronous=FULL).\n"
      "  BM_SetInt, BM_SetString: time of one write, committed and synced to disk.\n"
      "  BM_GetInt, BM_GetString: time of one read of a key that is present.\n"
      "  BM_LevelCompleteBatch: time of the ten writes a won level makes, one transaction each;\n"
      "    writes/s is the rate of those writes.\n"
      "  Writes are timed on the wall clock: most of their time is the wait for the disk.\n\n");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
