#pragma once
// App: the game as one application. It owns the runtime with the game's content and the
// services that run around its frames: the menu's platform services, the autopilot or a whole
// autoplay run, an --input timeline, the trace, the web view's events, the first-launch help, the
// platform event sender, and replays (every level played is recorded; the last replay of each is
// kept beside the preferences store and can be watched from the result panel).
//
// A front end (FrontEnd.h) calls Frame once before every tick. Frame, in this order:
//   1. a level whose outcome is decided stops its replay there and keeps it (the result panel
//      offers it); a watched replay stops keeping the player out; a bounded run that is done quits;
//   2. the web view's events; the menu's services; the autopilot or the autoplay run;
//   3. the first-launch help (window), and what the scene wants of the on-screen sticks;
//   4. a replay being watched keeps the player's input out (their taps reach only its bar, and
//      Escape or a pad's Start leaves it for the menu); the
//      timeline (an --input file or the replay) feeds its events due by the end of this frame and
//      may set the frame's time;
//   5. the replay of the level being played writes down everything fed for this frame.
// Scene loads reach the app through the runtime's scene-loaded hook: the play scene's level
// and sticks are looked up once there, and a level's replay begins (or the one to watch starts).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AutoplayRun.h"
#include "app/Autopilot.h"
#include "app/FirstLaunchHelp.h"
#include "app/FrontEnd.h"
#include "app/InputTimeline.h"
#include "app/MenuServices.h"
#include "app/Options.h"
#include "app/PlatformEventSender.h"
#include "app/ReplayRecorder.h"
#include "app/Trace.h"
#include "engine/core/Runtime.h"
#include "game/ControlSettings.h"
#include "game/Replays.h"

class LevelController;
class OnScreenSticks;

// A replay names its level: it is played when the command line asks for no other, and one that
// does is a contradiction (the error line, naming --input; empty when fine).
std::string TakeReplayLevel(Options& options, const InputTimeline::Header& header);

class App final : public ReplayShelf {
 public:
  struct Setup {
    Options options;                   // the command line, --autoplay resolved into level/scene
    std::filesystem::path prefsPath;   // the store; its folder is the data folder
    std::string userData, adRecords;   // the texts of --user-data and --ads
    InputTimeline timeline;            // --input, or empty
    std::FILE* traceOut = stdout;
    bool window = false;               // runs in the window front end
    bool playerAtWindow = false;       // a person plays (notices are shown in boxes)
    double processStart = 0.0;         // wall seconds the process started at
  };

  explicit App(Setup setup);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Installs the content's scenes and loads the first (the level's play scene, or --scene).
  // Returns 0, or the exit code after printing why (as the command line reports errors).
  int Start();
  // Runs the front end, then reports (the level's line or the autoplay summary) and takes the
  // --screenshot. Returns the exit code.
  int Run(FrontEnd& frontEnd);

  // The one per-frame hook, before the tick (see above).
  void Frame(AppFrame& frame);

  host::Runtime& runtime() { return runtime_; }
  bool playing() const { return playing_; }

  // ReplayShelf.
  bool Has(const std::string& level) const override;
  bool Watch(const std::string& level) override;
  bool watching() const override { return watching_; }
  bool playingBack() const override { return playingBack_; }

 private:
  void SceneLoaded(host::Scene& scene);
  // The level being recorded was left or the run stopped: its replay is closed and kept.
  void CloseReplay();
  // Writes the replay so far where it is kept (and to --record).
  void KeepReplay();
  void EndPlayback();
  bool BoundReached();
  void KeepOutPlayerInput();

  Setup setup_;
  host::Runtime runtime_;
  std::shared_ptr<PlatformEventSender> sender_;
  std::unique_ptr<MenuServices> menuServices_;
  std::unique_ptr<Autopilot> autopilot_;
  std::unique_ptr<AutoplayRun> run_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<FirstLaunchHelp> firstHelp_;
  int sceneHook_ = 0;
  bool playing_ = false;  // the run started in the play scene
  bool menuTimed_ = false;
  double wallStart_ = 0.0;

  // The play scene's parts, looked up when it loads.
  host::Ref<LevelController> level_;
  host::Ref<OnScreenSticks> sticks_;

  // The input timeline: --input's (clock: the run's), or the replay being watched (clock: from
  // its level's load).
  InputTimeline* timeline_ = nullptr;
  double timelineStart_ = 0.0;
  InputTimeline watched_;
  std::optional<InputTimeline> toWatch_;  // armed by Watch for the next play scene load
  bool watching_ = false;
  bool playingBack_ = false;
  bool leaving_ = false;  // the player asked to leave the replay being watched
  // The keys that leave it: Escape, Start and the player's own pause keys (the input holds the
  // replay's while it plays).
  std::vector<host::Key> leaveKeys_;

  // The control settings of the whole run, none: the stored ones (an --input replay's, the
  // autopilot's).
  std::optional<ControlSettings> runSettings_;
  ReplayRecorder recorder_;
  double levelEndedAt_ = -1.0;          // unscaled time the level's outcome was first seen
  mutable std::map<std::string, bool> kept_;  // levels known to have a kept replay
  bool warnedClickName_ = false;
  bool recordWritten_ = false;  // the last write to --record's file succeeded
};
