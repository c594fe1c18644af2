// The application as the command line runs it, in-process: one frame loop for the headless runner
// and the window, every level played recorded as a replay that plays it again frame for frame
// (the same report line and the same trace), with the control settings it was played with, the
// last replay of each level kept beside the store, and a replay watched from the result panel
// playing the level again with the player's input kept out and nothing stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/FrontEnd.h"
#include "app/ReplayRecorder.h"
#include "app/WindowFrontEnd.h"
#include "engine/content/Resources.h"
#include "engine/prefs/PrefsStore.h"
#include "game/CraneController.h"
#include "game/PlayerData.h"
#include "game/PlayerSettings.h"
#include "game/ProgressKeys.h"
#include "tests/engine/render/OffscreenGl.h"
#include "tests/support/GameFixture.h"
#include "tests/support/PrefsFixture.h"

namespace {

namespace fs = std::filesystem;
using jibtest::PrefsFixture;

struct RunResult {
  int code = -1;
  std::string report;  // the last line the run printed
  std::string trace;   // the hook's trace
  std::string scene;   // the scene the run ended in
  std::unique_ptr<FrontEnd> frontEnd;  // the front end it ran on, kept to be looked at
};

// The headless runner with a player at the keys while a replay plays: every frame they press a
// hoist key and push the slew stick, as a restless viewer would.
class RestlessViewer final : public FrontEnd {
 public:
  // escapeAfter: frames of the replay after which `leave` (Escape unless said) is pressed once (0: never).
  explicit RestlessViewer(std::int64_t maxFrames, int escapeAfter = 0, host::Key leave = host::Key::Escape)
      : maxFrames_(maxFrames), escapeAfter_(escapeAfter), leave_(leave) {}
  int Run(App& app) override {
    AppFrame f;
    for (ran_ = 0; ran_ < maxFrames_; ++ran_) {
      if (app.playingBack()) {
        host::InputState& in = app.runtime().input();
        in.QueueKeyDown(ran_ % 2 ? host::Key::E : host::Key::Q);
        in.SetAxis("Yaw", 1.0f);
        sawBar = sawBar || app.runtime().Find("ReplayBar") != nullptr;
        if (++watchedFrames == escapeAfter_) in.QueueKeyDown(leave_);
      }
      f.frame = ran_;
      f.deltaTime = HeadlessFrontEnd::kFrameSeconds;
      app.Frame(f);
      if (f.quit) break;
      app.runtime().Tick(f.deltaTime);
    }
    return 0;
  }
  std::int64_t framesRun() const override { return ran_; }
  bool hasWindow() const override { return false; }
  bool sawBar = false;
  int watchedFrames = 0;

 private:
  std::int64_t maxFrames_;
  int escapeAfter_;
  host::Key leave_;
  std::int64_t ran_ = 0;
};

class AppRun : public ::testing::Test {
 protected:
  AppRun() { RegisterGameTypes(); }
  ~AppRun() override { jibtest::ResetProcessState(); }

  fs::path Store(const std::string& name) const { return folder_.folder() / name / "prefs.sqlite3"; }
  fs::path Kept(const std::string& store, const std::string& level) const {
    return KeptReplayPath(Store(store).parent_path(), level);
  }
  static std::string Keyboard() {
    return PrefsFixture::ReadBytes(jibtest::SourceDir() / "tests/scenarios/inputs/level1-keyboard.txt");
  }

  // One run as a fresh process makes it, on the store `store`, tracing the hook. frontEnd: none
  // for the headless runner with the command line's bound.
  RunResult Run(const std::string& store, Options opt, const std::string& timeline = "",
                const std::function<std::unique_ptr<FrontEnd>(App&)>& frontEnd = {}) {
    jibtest::ResetProcessState();
    fs::create_directories(Store(store).parent_path());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(Store(store)));
    host::Resources::SetRoot(jibtest::ContentDir());
    PlayerData::LoadStrings();
    App::Setup setup;
    std::string error;
    EXPECT_TRUE(InputTimeline::Parse(timeline, setup.timeline, error)) << error;
    opt.headless = true;
    opt.trace = {"Hook"};
    std::FILE* trace = std::tmpfile();
    setup.options = opt;
    setup.prefsPath = Store(store);
    setup.traceOut = trace;
    RunResult r;
    ::testing::internal::CaptureStdout();
    {
      App app(std::move(setup));
      r.code = app.Start();
      if (r.code == 0) {
        r.frontEnd =
            frontEnd ? frontEnd(app) : std::make_unique<HeadlessFrontEnd>(HeadlessFrontEnd::FramesFor(opt, app.playing(), false));
        r.code = app.Run(*r.frontEnd);
      }
      r.scene = app.runtime().activeScene().name();
    }
    std::istringstream out(::testing::internal::GetCapturedStdout());
    for (std::string line; std::getline(out, line);) r.report = line;
    std::rewind(trace);
    for (int c; (c = std::fgetc(trace)) != EOF;) r.trace.push_back(static_cast<char>(c));
    std::fclose(trace);
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
    return r;
  }

  // Something done to a store between runs, as the player's settings screen or --reset-settings does.
  void OnStore(const std::string& store, const std::function<void()>& change) {
    fs::create_directories(Store(store).parent_path());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(Store(store)));
    host::Resources::SetRoot(jibtest::ContentDir());
    change();
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
  }

  PrefsFixture folder_;
};

// The replay's text without the lines that start with prefix.
std::string Without(const std::string& replay, const std::string& prefix) {
  std::string out;
  std::istringstream lines(replay);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(prefix, 0) != 0) out += line + "\n";
  return out;
}

// The trace's rows without their time column (a level loaded later in a run has later times).
std::vector<std::string> Motion(const std::string& trace) {
  std::vector<std::string> rows;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) rows.push_back(line.substr(line.find(',')));
  return rows;
}

TEST_F(AppRun, AKeyboardPlayReplaysToTheSameReportLineAndTrace) {
  Options played;
  played.level = "Level1";
  played.record = folder_.folder() / "level1-replay.txt";
  const RunResult original = Run("player", played, Keyboard());
  ASSERT_EQ(original.code, 0);
  EXPECT_NE(original.report.find(R"("result":"won")"), std::string::npos) << original.report;
  ASSERT_FALSE(original.trace.empty());

  // --record wrote it, naming its level and the settings in force, and the same is kept beside the store.
  const std::string replay = PrefsFixture::ReadBytes(played.record);
  for (const char* line : {"\nlevel Level1\n", "\nseed ", "\nsetting softLanding 1\n", "\nsetting swayAssist 1\n",
                           "\nsetting reverseHoist 0\n", "\nsetting fineFactor 0.25\n", " keydown E\n", " click GrabButton\n"})
    EXPECT_NE(replay.find(line), std::string::npos) << line;
  EXPECT_EQ(PrefsFixture::ReadBytes(Kept("player", "Level1")), replay);

  // Played again on another player's store, the level taken from the replay.
  const RunResult again = Run("viewer", Options{}, replay);
  ASSERT_EQ(again.code, 0);
  EXPECT_EQ(again.report, original.report);
  EXPECT_TRUE(again.trace == original.trace) << "the replay's trace differs";
}

TEST_F(AppRun, AReplayPlaysWithTheControlSettingsItWasRecordedWith) {
  // The autopilot plays with the slow-down zone and the sway assist off; the stores here have both on.
  Options pilot;
  pilot.autoplay = pilot.level = "Level1";
  pilot.record = folder_.folder() / "pilot.txt";
  const RunResult original = Run("pilot", pilot);
  ASSERT_EQ(original.code, 0);
  const std::string replay = PrefsFixture::ReadBytes(pilot.record);
  EXPECT_NE(replay.find("\nsetting softLanding 0\n"), std::string::npos);
  EXPECT_NE(replay.find("\nsetting swayAssist 0\n"), std::string::npos);

  const RunResult again = Run("viewer", Options{}, replay);
  EXPECT_EQ(again.report, original.report);
  EXPECT_TRUE(again.trace == original.trace) << "the replay's trace differs";

  // Without its settings the same input lands the hook with the player's slow-down zone on.
  const RunResult stored = Run("bare", Options{}, Without(replay, "setting "));
  EXPECT_FALSE(stored.trace == original.trace) << "the settings lines changed nothing";
}

TEST_F(AppRun, AReplayPlaysWithTheKeysAndAxesTheyWerePlayedWithWhateverThePlayerHasSinceAndStoresNone) {
  // This player lowers the hook on J, has the trolley inverted (K runs it out) and hoists at 60 %.
  OnStore("player", [] {
    PlayerSettings::SetKey("HoistDown", 0, host::Key::J);
    PlayerSettings::SetAxis("Trolley", {true, 100});
    PlayerSettings::SetAxis("Pulley", {false, 60});
  });
  Options played;
  played.level = "Level1";
  played.seconds = 24;
  played.record = folder_.folder() / "remapped.txt";
  const RunResult original =
      Run("player", played, "1.0 keydown J\n12.0 keyup J\n12.1 keydown Q\n16.0 keyup Q\n16.0 keydown K\n22.0 keyup K\n");
  ASSERT_EQ(original.code, 0);
  const std::string replay = PrefsFixture::ReadBytes(played.record);
  for (const char* line : {"\nkeys HoistDown J,PageDown\n", "\nkeys TrolleyIn K,DownArrow\n", "\nkeys Grab Space,\n",
                           "\npad Grab GamepadA\n", "\nsetting invert.Trolley 1\n", "\nsetting invert.Pulley 0\n", "\nsetting sensitivity.Pulley 60\n",
                           "\nsetting sensitivity.Yaw 100\n"})
    EXPECT_NE(replay.find(line), std::string::npos) << line << "\n" << replay.substr(0, 1200);

  // The player puts every setting back, then plays the replay: the same play, and their own
  // settings stay as they put them.
  OnStore("player", [] { EXPECT_GT(PlayerSettings::Reset(), 0); });
  const RunResult again = Run("player", Options{}, replay);
  EXPECT_EQ(again.report, original.report);
  EXPECT_TRUE(again.trace == original.trace) << "the replay's trace differs";
  OnStore("player", [] {
    for (const auto& [key, value] : host::Prefs().All())
      EXPECT_FALSE(key.starts_with(PlayerSettings::kPrefix)) << "stored from the replay: " << key;
  });

  // Each of those lines carries what the play did: without them the same keys do something else.
  for (const char* prefix : {"keys ", "setting invert.", "setting sensitivity."}) {
    const RunResult bare = Run("player", Options{}, Without(replay, prefix));
    EXPECT_EQ(bare.code, 0);
    EXPECT_FALSE(bare.trace == original.trace) << "the lines '" << prefix << "' changed nothing";
  }
}

TEST_F(AppRun, TheLastReplayOfEachLevelIsKeptBesideTheStore) {
  Options level1;
  level1.level = "Level1";
  level1.seconds = 2;
  Options level2 = level1;
  level2.level = "Level2";
  Run("player", level1, "0.5 keydown E\n1.0 keyup E\n");
  Run("player", level2, "0.5 keydown A\n1.0 keyup A\n");
  const RunResult last = Run("player", level1, "0.5 keydown Q\n1.0 keyup Q\n");
  const std::string one = PrefsFixture::ReadBytes(Kept("player", "Level1"));
  // A play left unfinished replays to where it stopped, not on to the default bound.
  const RunResult again = Run("viewer", Options{}, one);
  EXPECT_NE(last.report.find(R"("result":"unfinished")"), std::string::npos) << last.report;
  EXPECT_EQ(again.report, last.report);
  EXPECT_TRUE(again.trace == last.trace) << "the replay's trace differs";
  const std::string two = PrefsFixture::ReadBytes(Kept("player", "Level2"));
  EXPECT_NE(one.find("\nlevel Level1\n"), std::string::npos);
  EXPECT_NE(one.find(" keydown Q\n"), std::string::npos) << "the last play of the level";
  EXPECT_EQ(one.find(" keydown E\n"), std::string::npos) << "not the first";
  EXPECT_NE(two.find("\nlevel Level2\n"), std::string::npos);
  EXPECT_NE(two.find(" keydown A\n"), std::string::npos);

  // A level's name makes the file's name only when it is a plain name.
  struct Case {
    std::string name;
    bool plain;
  };
  const Case cases[] = {
      {"Level1", true}, {"Level8b", true}, {"Bonus_Level-2", true},
      {"", false}, {"..", false}, {"../prefs", false}, {"a/b", false}, {"a\\b", false}, {"Level 1", false},
      {"Level1.txt", false}, {std::string(64, 'a'), true}, {std::string(65, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainLevelName(c.name), c.plain) << c.name;
}

TEST_F(AppRun, ARunAskedForARecordItCannotGiveFails) {
  Options level;
  level.level = "Level1";
  level.seconds = 1;
  level.record = folder_.folder();  // a folder: no file can be written there
  EXPECT_EQ(Run("folder", level).code, 1);
  Options menu;
  menu.scene = "MainMenu";
  menu.frames = 30;
  menu.record = folder_.folder() / "menu.txt";
  EXPECT_EQ(Run("menu", menu).code, 1) << "no level was played";
  EXPECT_FALSE(fs::exists(menu.record));
}

TEST_F(AppRun, AWatchedReplayPlaysTheLevelAgainWithThePlayersInputKeptOutAndStoresNothing) {
  Options played;
  played.level = "Level1";
  const RunResult original = Run("player", played, Keyboard());
  ASSERT_EQ(original.code, 0);

  // The same play, then "Watch replay" on the result panel; a late line keeps the run going.
  const RunResult watched =
      Run("watcher", played, Keyboard() + "80 click WatchReplayButton\n81 focus gained\n", [&](App&) {
        return std::make_unique<RestlessViewer>(HeadlessFrontEnd::FramesFor(played, true, false));
      });
  ASSERT_EQ(watched.code, 0);
  const auto* viewer = dynamic_cast<const RestlessViewer*>(watched.frontEnd.get());
  ASSERT_TRUE(viewer);
  EXPECT_TRUE(viewer->sawBar) << "the bar with the way out is shown while the replay plays ";
  EXPECT_NE(watched.report.find(R"("result":"won","reason":"delivered","levelValue":42,"damageDone":0)"), std::string::npos)
      << watched.report;

  // The watched level moved as the played one did, step for step, whatever the viewer pressed.
  const std::vector<std::string> played1 = Motion(original.trace), all = Motion(watched.trace);
  ASSERT_GT(all.size(), played1.size());
  std::size_t start = 0;
  for (std::size_t i = 1; i < all.size(); ++i)
    if (all[i] == played1.front() && i > played1.size() / 2) {
      start = i;
      break;
    }
  ASSERT_GT(start, 0u) << "the level was loaded again";
  const std::size_t n = std::min(played1.size(), all.size() - start);
  EXPECT_GT(n, 3000u);
  for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(all[start + i], played1[i]) << "physics step " << i;

  // Paid once: the watched win stored nothing.
  host::InstallPrefs(std::make_unique<host::PrefsStore>(Store("watcher")));
  EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::TotalEarnings(), -1), 42);
  host::InstallPrefs(nullptr);
}

TEST_F(AppRun, EscapeOrThePlayersOwnPauseKeyLeavesAWatchedReplayForTheMainMenu) {
  Options played;
  played.level = "Level1";
  played.seconds = 95;
  // The second player pauses on F5 as well: F5 leaves the replay as Escape does.
  OnStore("remapped", [] { PlayerSettings::SetKey("Pause", 1, host::Key::F5); });
  for (const auto& [store, leave] : {std::pair{"watcher", host::Key::Escape}, std::pair{"remapped", host::Key::F5}}) {
    const host::Key key = leave;
    const RunResult run = Run(store, played, Keyboard() + "80 click WatchReplayButton\n81 focus gained\n", [&](App&) {
      return std::make_unique<RestlessViewer>(HeadlessFrontEnd::FramesFor(played, true, false), 120, key);
    });
    const auto* viewer = dynamic_cast<const RestlessViewer*>(run.frontEnd.get());
    ASSERT_TRUE(viewer);
    EXPECT_GE(viewer->watchedFrames, 120);
    EXPECT_LT(viewer->watchedFrames, 200) << "the replay stopped playing once " << host::KeyName(key) << " was pressed";
    EXPECT_EQ(run.scene, "MainMenu");
  }
}

TEST_F(AppRun, TheWindowAndTheHeadlessRunnerPlayALevelAlikeFrameForFrame) {
  std::string why;
  if (!rendertest::OffscreenGlAvailable(why)) GTEST_SKIP() << why;
  Options played;
  played.level = "Level1";
  played.record = folder_.folder() / "replay.txt";
  ASSERT_EQ(Run("player", played, Keyboard()).code, 0);
  const std::string replay = PrefsFixture::ReadBytes(played.record);

  constexpr std::int64_t kFrames = 900;  // 15 s: past the first descent and the grab
  const RunResult headless = Run("headless", Options{}, replay, [=](App&) { return std::make_unique<HeadlessFrontEnd>(kFrames); });
  const RunResult window = Run("window", Options{}, replay, [=](App&) {
    host::WindowOptions w;
    w.width = 320;
    w.height = 180;
    w.maxFrames = kFrames;
    w.vsync = false;
    w.maxFramesPerSecond = 0;
    w.stickAxes = CraneController::DeviceAxes();
    return std::make_unique<WindowFrontEnd>(std::move(w));
  });
  ASSERT_EQ(window.code, 0);
  EXPECT_FALSE(headless.trace.empty());
  EXPECT_TRUE(window.trace == headless.trace) << "the window played the replay differently";
  EXPECT_EQ(window.report, headless.report);
}

}  // namespace
