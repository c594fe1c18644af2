// The preferences store on a real file: the cost of one read, one committed write, the writes the
// game makes when a level is completed (one transaction each, or one for all), and a first
// sign-in's hand-over.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/prefs/PrefsStore.h"
#include "game/GlobalData.h"
#include "kit/CurrentLudrin.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"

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
// three badge flags. Every value changes from one batch to the next, as on a first win: SQLite
// skips the disk entirely for a write of the same bytes.
constexpr int kWinWrites = 10;
void WinWrites(PrefsStore& store, bool won, std::int32_t earnings) {
  const std::int32_t flag = won ? 1 : 0;
  store.SetString("Level1-Status", won ? "beaten" : "available");
  store.SetString("Level1-Time", won ? "complete" : "incomplete");
  store.SetString("Level1-Damage", won ? "complete" : "incomplete");
  store.SetString("Level1-Mastered", won ? "complete" : "incomplete");
  store.SetInt("TotalEarnings", earnings);
  store.SetInt("CurrentRank", flag + 1);
  store.SetString("Level1-Ranked", won ? "TRUE" : "FALSE");
  store.SetInt("apprenticeLevelsCompleted", flag);
  store.SetInt("masterLevelsCompleted", flag);
  store.SetInt("gameMastered", flag);
}

// Each write its own committed transaction.
void BM_LevelCompleteBatch(benchmark::State& state) {
  PrefsFixture temp;
  PrefsStore store(temp.StorePath());
  std::int32_t earnings = 0;
  bool won = false;
  for (auto _ : state) WinWrites(store, won = !won, earnings += 1250);
  state.SetLabel("ten committed writes of a won level");
  state.counters["writes/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWinWrites,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelCompleteBatch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same ten writes in one PrefsTransaction: one commit, one sync.
void BM_LevelCompleteOneTransaction(benchmark::State& state) {
  PrefsFixture temp;
  PrefsStore store(temp.StorePath());
  std::int32_t earnings = 0;
  bool won = false;
  for (auto _ : state) {
    host::PrefsTransaction win(store);
    WinWrites(store, won = !won, earnings += 1250);
  }
  state.SetLabel("ten writes of a won level, one transaction");
  state.counters["writes/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWinWrites,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LevelCompleteOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();

// One earnings addition: read, add and write back in one transaction.
void BM_AddInt(benchmark::State& state) {
  PrefsFixture temp;
  PrefsStore store(temp.StorePath());
  for (auto _ : state) store.AddInt("TotalEarnings", 1250);
  state.SetLabel("one committed read-modify-write");
}
BENCHMARK(BM_AddInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A first sign-in on a device with progress in every level of the game: the copy of it to the
// player's keys and the reset of the anonymous ones, one transaction.
void BM_FirstSignInHandOver(benchmark::State& state) {
  using Tavrel::Lumbrix::CurrentLudrin;
  jibtest::ResetProcessState();
  PrefsFixture temp;
  host::InstallPrefs(std::make_unique<PrefsStore>(temp.StorePath()));
  CurrentLudrin::SetLevelCatalogue([] { return GlobalData::allLevels(); });
  int player = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CurrentLudrin::ClearLudrin();
    {
      host::PrefsTransaction plant;
      for (const std::string& level : GlobalData::allLevels()) {
        for (const char* suffix : {"-Status", "-Damage", "-Time", "-Mastered", "-Ranked"})
          host::Prefs().SetString(level + suffix, suffix == std::string("-Status") ? "beaten" : "complete");
      }
      host::Prefs().SetInt("TotalEarnings", 48250);
      host::Prefs().SetInt("CurrentRank", 3);
    }
    const std::string user = R"({"data": {"email": "a@example.com", "firstName": "Ana", "lastName": "Lopez", "zipCode": "28013", "luid": "p)" +
                             std::to_string(++player) + R"("}, "status": 10600})";
    state.ResumeTiming();
    if (!CurrentLudrin::ParseUserData(user)) state.SkipWithError("the user data was refused");
  }
  state.SetLabel("copy and reset of 30 levels' progress, one transaction");
  host::InstallPrefs(nullptr);
  jibtest::ResetProcessState();
}
BENCHMARK(BM_FirstSignInHandOver)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::printf(
      "PrefsStore on a file in the temporary folder (WAL, synchronous=FULL).\n"
      "  BM_SetInt, BM_SetString: time of one write, committed and synced to disk.\n"
      "  BM_GetInt, BM_GetString: time of one read of a key that is present.\n"
      "  BM_LevelCompleteBatch: time of the ten writes a won level makes, one transaction each;\n"
      "    writes/s is the rate of those writes.\n"
      "  BM_LevelCompleteOneTransaction: the same ten writes in one PrefsTransaction.\n"
      "  BM_AddInt: one earnings addition (read and write in one transaction).\n"
      "  BM_FirstSignInHandOver: a first sign-in's hand-over of 30 levels' progress (one transaction).\n"
      "  Writes are timed on the wall clock: most of their time is the wait for the disk.\n\n");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
