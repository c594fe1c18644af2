// A steady frame of the game's own headless loop (the app's frame hook and the tick) allocates
// nothing on the heap: counted through the process's malloc family (CountingMalloc), over the
// shipped play scene after ten seconds, so that start-up and the level's first work are over.
// The run is deterministic, so the count is too. When a change makes one allocate, `bench_core
// --allocation-sites` prints where.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/FrontEnd.h"
#include "app/Options.h"
#include "engine/content/Resources.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "game/PlayerData.h"
#include "game/SceneNames.h"
#include "tests/support/CountingMalloc.h"
#include "tests/support/GameFixture.h"
#include "tests/support/PrefsFixture.h"

namespace {

namespace fs = std::filesystem;

struct SteadyRun {
  const char* name;
  std::vector<std::string> args;
  bool pad;  // the pad is the device in use (the panels' pad navigation looks every frame)
};
void PrintTo(const SteadyRun& run, std::ostream* out) { *out << run.name; }

class SteadyFrame : public ::testing::TestWithParam<SteadyRun> {
 protected:
  SteadyFrame() { RegisterGameTypes(); }
  ~SteadyFrame() override {
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
    jibtest::ResetProcessState();
  }
  jibtest::PrefsFixture folder_;
};

TEST_P(SteadyFrame, MakesNoHeapAllocation) {
  const SteadyRun& run = GetParam();
  jibtest::ResetProcessState();
  const fs::path store = folder_.folder() / "prefs.sqlite3";
  host::InstallPrefs(std::make_unique<host::PrefsStore>(store));
  host::Resources::SetRoot(jibtest::ContentDir());
  PlayerData::LoadStrings();
  std::vector<std::string> line = run.args;
  line.push_back("--headless");
  const ParseResult parsed = ParseOptions(line);
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  App::Setup setup;
  setup.options = parsed.options;
  setup.prefsPath = store;
  App app(std::move(setup));
  ASSERT_EQ(app.Start(), 0);
  ASSERT_EQ(app.runtime().activeScene().name(), SceneNames::kPlayLevel);
  if (run.pad) app.runtime().input().QueueDeviceUsed(host::InputDevice::Gamepad);
  AppFrame f;
  // False once the level has ended (the frames looked at must all be play).
  const auto frame = [&] {
    f.deltaTime = HeadlessFrontEnd::kFrameSeconds;
    app.Frame(f);
    if (f.quit) return false;
    app.runtime().Tick(f.deltaTime);
    ++f.frame;
    return true;
  };
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(frame()) << "the level ended in its first ten seconds";
  const long long before = jibtest::AllocationCount();
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(frame()) << "the level ended within the frames looked at";
  EXPECT_EQ(jibtest::AllocationCount() - before, 0) << "heap allocations in 300 steady frames";
}

INSTANTIATE_TEST_SUITE_P(
    PlayScene, SteadyFrame,
    ::testing::Values(SteadyRun{"Level1Idle", {"--level", "Level1"}, false},
                      SteadyRun{"Level1Pad", {"--level", "Level1"}, true},
                      SteadyRun{"Level28Idle", {"--level", "Level28"}, false},
                      SteadyRun{"Level28Pad", {"--level", "Level28"}, true},
                      // The autopilot's frames write the replay's axis lines and sweep under the load it carries.
                      SteadyRun{"Level28Autopilot", {"--autoplay", "Level28", "--level", "Level28"}, false}),
    [](const ::testing::TestParamInfo<SteadyRun>& p) { return std::string(p.param.name); });

}  // namespace
