#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/PlatformServices.h"
#include "app/PlayerNotice.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/PlayerSettings.h"
#include "game/ControlSettings.h"
#include "game/GlobalData.h"
#include "game/LevelController.h"
#include "game/LevelOutcome.h"
#include "game/OnScreenSticks.h"
#include "game/PauseMenu.h"
#include "game/PlayerData.h"
#include "game/ProgressRecorder.h"
#include "game/SceneNames.h"
#include "game/SwayCoach.h"
#include "kit/web/DesktopWebView.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlayScene = SceneNames::kPlayLevel;
constexpr const char* kMenuScene = SceneNames::kMainMenu;
// Simulated seconds a headless play run with --screenshot goes on after the level has ended, so the
// picture shows the result panel with its figures counted up.
constexpr double kResultPanelSeconds = 15.0;
// A headless run that talks to the platform gives it up to kDeliverySeconds of wall time, at the
// end, to take the batches the run's last moments queued (the last level's badges and data); what
// is still queued then stays in the outbox for the next run.
constexpr double kDeliverySeconds = 10.0;

int Fail(const std::string& line, int code) {
  std::fprintf(stderr, "jibstack: %s\n", line.c_str());
  return code;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A level name names one template directly under Levels/; anything that would reach elsewhere in
// the content folder is refused before it gets near the loader.
bool PlausibleLevelName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

// One JSON line: how the play scene's level ended (its outcome), or "unfinished" with the damage
// so far when it has not.
void PrintLevelReport(const host::Runtime& runtime, const LevelController* lc, std::int64_t frames) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["level"] = GlobalData::currentLevel();
  const LevelOutcome* outcome = lc ? lc->outcome() : nullptr;
  out["result"] = outcome ? std::string(ToString(outcome->result)) : "unfinished";
  out["reason"] = outcome ? std::string(ToString(outcome->reason)) : "";
  out["levelValue"] = outcome ? outcome->pay : 0;
  out["damageDone"] = outcome ? outcome->damage : (lc ? lc->damageDone : 0);
  out["currentValue"] = outcome ? outcome->balance : 0;
  out["timeBonus"] = outcome && outcome->timeBonusEarned;
  out["panelTotal"] = outcome ? outcome->panelBalance : 0;
  const TimeBarController* timer = lc ? lc->timer.get() : nullptr;
  if (outcome) out["remainingTime"] = outcome->timeLeft;
  else if (timer) out["remainingTime"] = timer->remainingGameTime;
  else out["remainingTime"] = nullptr;
  out["wage"] = outcome ? outcome->wage : 0.0f;
  out["rankBefore"] = outcome ? outcome->rankBefore : PlayerData::currentRank;
  out["rankAfter"] = outcome ? outcome->rankAfter : PlayerData::currentRank;
  out["mastered"] = outcome && outcome->mastered;
  out["frames"] = frames;
  out["simSeconds"] = runtime.time().time - runtime.time().sceneLoadTime;
  out["title"] = outcome ? std::string(ResultTitle(*outcome)) : "";
  std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
  std::fflush(stdout);
}

// The last line of --autoplay all: how the whole game went.
void PrintRunSummary(const AutoplayRun& run, double wallSeconds) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["summary"] = "autoplay";
  out["levels"] = GlobalData::allLevels().size();
  out["played"] = run.levelsPlayed();
  out["won"] = run.levelsWon();
  out["reachedEnd"] = run.reachedTheEnd();
  out["failedLevel"] = run.failedLevel();
  out["totalDamage"] = run.totalDamage();
  out["simSeconds"] = run.simulatedSeconds();
  out["wallSeconds"] = wallSeconds;
  out["simToWall"] = wallSeconds > 0.0 ? run.simulatedSeconds() / wallSeconds : 0.0;
  std::printf("%s\n", out.dump().c_str());
  std::fflush(stdout);
}

// The main menu is interactive once a tap on its first level's button would land on it (the
// fade-in no longer covers it).
bool MenuTakesTouches(host::Runtime& runtime) {
  if (runtime.activeScene().name() != kMenuScene) return false;
  const host::Object* button = runtime.Find(GlobalData::allLevels().front() + "Button");
  const host::RectTransform* rect = button ? button->GetComponent<host::RectTransform>() : nullptr;
  if (!rect) return false;
  const host::Vec3 c = rect->worldCenter();
  const host::Object* hit = host::EventSystem::Current().Raycast(host::Vec2(c.x, c.y));
  return hit && hit->transform().IsChildOf(button->transform());
}

void DeliverQueuedBatches(host::Runtime& runtime, const PlatformEventSender* sender) {
  if (!sender || sender->settings().url.empty()) return;
  const double until = WallSeconds() + kDeliverySeconds;
  while ((sender->delivering() || !sender->outbox().Pending().empty()) && WallSeconds() < until) {
    runtime.Tick(HeadlessFrontEnd::kFrameSeconds);  // the sender is polled after every frame
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::size_t left = sender->outbox().Pending().size();
  if (left > 0) host::log::Info("{} platform batch(es) left in the outbox for the next run", left);
}

}  // namespace

std::string TakeReplayLevel(Options& opt, const InputTimeline::Header& header) {
  const std::string& replayed = header.level;
  if (replayed.empty() || opt.level == replayed) return {};
  if (opt.level.empty() && opt.scene.empty()) {
    opt.level = replayed;
    return {};
  }
  return "--input: the replay is of the level '" + host::log::Excerpt(replayed) + "', not '" + opt.level + "'";
}

App::App(Setup setup) : setup_(std::move(setup)) {
  const Options& opt = setup_.options;
  PlayerSettings::Apply(runtime_);
  // A headless run lays its screens out, projects its markers and takes its picture at one size.
  if (!setup_.window) host::Screen::SetSize(opt.width, opt.height);
  sender_ = InstallPlatformServices(runtime_, opt, setup_.prefsPath.parent_path());
  if (setup_.playerAtWindow && sender_)
    ShowPlayerNotice(OutboxNotice(host::Prefs(), sender_->outbox().persistent(),
                                  setup_.prefsPath.parent_path() / kPlatformOutboxFile));
  menuServices_ = std::make_unique<MenuServices>(runtime_, setup_.userData, setup_.adRecords);
  sceneHook_ = runtime_.AddSceneLoaded([this](host::Scene& scene) { SceneLoaded(scene); });
  host::EventSystem::Current().SetClickListener([this](host::Object& clicked) {
    if (!recorder_.capturing()) return;
    // Replayed by name: only a name that finds this very object replays the same click.
    if (runtime_.Find(clicked.name) == &clicked) {
      recorder_.Click(clicked.name);
    } else if (!warnedClickName_) {
      warnedClickName_ = true;
      host::log::Warning("A click on '{}' is left out of the replay: another object has its name", clicked.name);
    }
  });
  if (!setup_.timeline.empty() || !setup_.timeline.header().level.empty()) {
    timeline_ = &setup_.timeline;
    if (const InputTimeline::Header& h = setup_.timeline.header(); !h.settings.empty() || !h.keys.empty() || !h.pads.empty())
      runSettings_ = SettingsFromHeader(setup_.timeline.header(), ControlSettings::Stored());
  }
  if (setup_.window) firstHelp_ = std::make_unique<FirstLaunchHelp>();
  Replays::Install(this);
}

App::~App() {
  CloseReplay();
  trace_.reset();
  Replays::Install(nullptr);
  ControlSettings::Override(std::nullopt);
  runtime_.RemoveSceneLoaded(sceneHook_);
  if (host::Runtime::Current() == &runtime_) host::EventSystem::Current().SetClickListener({});
}

int App::Start() {
  Options& opt = setup_.options;
  const bool autoplayAll = opt.autoplay == "all";
  if (const std::string why = TakeReplayLevel(opt, setup_.timeline.header()); !why.empty()) return Fail(why, 2);
  if (!host::InstallContentScenes(runtime_))
    return Fail("no usable build list under '" + host::Resources::Root().string() + "'", 1);
  // --level plays in the play scene; naming another scene with it is a contradiction.
  const std::string sceneName = opt.scene.empty() && !opt.level.empty() ? std::string(kPlayScene) : opt.scene;
  if (!opt.level.empty()) {
    if (sceneName != kPlayScene) return Fail("--level: levels are played in the scene '" + std::string(kPlayScene) + "'", 2);
    if (!PlausibleLevelName(opt.level) || !host::Resources::LoadTemplate("Levels/" + opt.level))
      return Fail("--level: no level named '" + opt.level + "' (expected a template Levels/" + opt.level + ")", 2);
    GlobalData::currentLevel() = opt.level;
    GlobalData::SetNextLevel();
  }
  // The autopilot damps the swing itself and sets its loads down at its own slow speeds, as an
  // expert plays with the assist and the slow-down zone off; its levels start with them off (and
  // its replays say so). The player's stored settings are left alone.
  if (!opt.autoplay.empty()) {
    ControlSettings pilot = runSettings_.value_or(ControlSettings::Stored());
    pilot.softLanding = false;
    pilot.swayAssist = static_cast<int>(SwayAssist::Mode::Off);
    runSettings_ = pilot;
  }
  if (runSettings_) ControlSettings::Override(runSettings_);
  // Straight into a level: the stored rank, earnings and platform record, as the menu loads them.
  if (sceneName == kPlayScene) ProgressRecorder::LoadStoredProgress();
  bool known = sceneName.empty();
  for (const host::SceneEntry& e : runtime_.buildList()) known = known || e.name == sceneName;
  if (!known) return Fail("--scene: no scene named '" + sceneName + "' in the build list", 2);
  const bool loaded = sceneName.empty() ? runtime_.LoadSceneNow(0) : runtime_.LoadSceneNow(sceneName);
  if (!loaded)
    return Fail("the scene '" + (sceneName.empty() ? runtime_.buildList().front().name : sceneName) + "' did not load", 1);
  playing_ = runtime_.activeScene().name() == kPlayScene;

  if (timeline_)
    timeline_->SetClickHandler([](const std::string& objectName) { return host::EventSystem::Current().Click(objectName); });
  watched_.SetClickHandler([](const std::string& objectName) { return host::EventSystem::Current().Click(objectName); });
  if (!opt.autoplay.empty() && !autoplayAll) autopilot_ = std::make_unique<Autopilot>(runtime_);
  if (autoplayAll)
    run_ = std::make_unique<AutoplayRun>(runtime_, [this](const LevelController& lc, std::int64_t frames) {
      PrintLevelReport(runtime_, &lc, frames);
    });
  if (!opt.trace.empty()) trace_ = std::make_unique<Trace>(runtime_, opt.trace, setup_.traceOut);
  return 0;
}

int App::Run(FrontEnd& frontEnd) {
  const Options& opt = setup_.options;
  wallStart_ = WallSeconds();
  int code = frontEnd.Run(*this);
  if (!frontEnd.hasWindow()) DeliverQueuedBatches(runtime_, sender_.get());
  CloseReplay();
  trace_.reset();
  if (run_) {
    PrintRunSummary(*run_, WallSeconds() - wallStart_);
    if (!run_->reachedTheEnd()) code = 1;
  } else if (playing_) {
    PrintLevelReport(runtime_, level_.get(), frontEnd.framesRun());
  }
  if (code == 0 && !opt.screenshot.empty() && !host::RenderScreenshot(runtime_, opt.screenshot, opt.width, opt.height))
    code = 1;
  // Asked for a replay and given none: the run did not do what it was asked.
  if (!opt.record.empty() && !recordWritten_) {
    if (!recorder_.level().empty()) host::log::Error("--record: no replay was written to '{}'", opt.record.string());
    else host::log::Error("--record: no level was played; nothing was written to '{}'", opt.record.string());
    if (code == 0) code = 1;
  }
  return code;
}

bool App::BoundReached() {
  // A headless play run ends early once the level's outcome is decided and the timeline is played
  // out (with --screenshot, once the result panel has had time to fill in).
  if (setup_.window || !playing_) return false;
  // A replay ends where the play it records stopped, whether or not its level was decided.
  if (timeline_ && timeline_->endTime() && !timeline_->PlayingAt(runtime_.time().realtimeSinceStartup)) return true;
  const LevelController* lc = level_.get();
  if (levelEndedAt_ < 0.0 && lc && lc->outcome()) levelEndedAt_ = runtime_.time().unscaledTime;
  const double panelSeconds = setup_.options.screenshot.empty() ? 0.0 : kResultPanelSeconds;
  // A replay goes on to where its recording stopped, as the run it was recorded in did.
  const bool timelineDone = !timeline_ || !timeline_->PlayingAt(runtime_.time().realtimeSinceStartup);
  return levelEndedAt_ >= 0.0 && runtime_.time().unscaledTime - levelEndedAt_ >= panelSeconds && timelineDone;
}

void App::Frame(AppFrame& f) {
  const double now = runtime_.time().realtimeSinceStartup;
  const LevelController* lc = level_.get();
  if (recorder_.capturing() && lc && lc->outcome()) {
    recorder_.StopCapturing();
    KeepReplay();  // the result panel offers it from now on
  }
  // A watched replay is over once its level's outcome is decided: the result panel is the player's.
  if (playingBack_ && lc && lc->outcome()) EndPlayback();
  if (BoundReached()) {
    f.quit = true;
    return;
  }

  Tavrel::Lumbrix::DesktopWebView::PumpEvents();
  menuServices_->Step();
  if (setup_.window && !menuTimed_ && MenuTakesTouches(runtime_)) {
    menuTimed_ = true;
    host::log::Info("The main menu takes touches {:.3f} s after start (frame {})", WallSeconds() - setup_.processStart,
                    f.frame);
  }
  if (autopilot_) autopilot_->Step();
  if (run_ && !run_->Step()) {
    f.quit = true;
    return;
  }

  const OnScreenSticks* sticks = sticks_.get();
  if (firstHelp_) firstHelp_->Step(f.showHelp, f.helpDrawn, sticks != nullptr, f.deltaTime);
  f.onScreenSticks = sticks != nullptr;
  f.sticksOpacity = sticks ? sticks->Opacity() : 1.0f;

  if (playingBack_) KeepOutPlayerInput();
  InputTimeline* timeline = playingBack_ ? &watched_ : timeline_;
  if (timeline) {
    const double at = now - (playingBack_ ? timelineStart_ : 0.0);
    if (const std::optional<float> seconds = timeline->FrameSeconds(at)) f.deltaTime = *seconds;
    timeline->Apply(runtime_, at + f.deltaTime);
    // Decided for the next frame before its input comes in: the player's hands are theirs again
    // from the first frame the replay has nothing for.
    if (playingBack_ && !watched_.PlayingAt(at + f.deltaTime)) EndPlayback();
  }
  recorder_.Capture(runtime_.input(), now, f.deltaTime);
}

void App::EndPlayback() {
  playingBack_ = false;
  host::log::Info("The replay of {} has played out ({:.2f} s)", GlobalData::currentLevel(),
                  runtime_.time().realtimeSinceStartup - timelineStart_);
}

void App::KeepOutPlayerInput() {
  host::InputState& in = runtime_.input();
  // The keys that pause a game leave a replay instead, as its Stop button does.
  for (const host::InputState::Event& e : in.queued())
    if (!e.focus && !e.device && e.down && std::find(leaveKeys_.begin(), leaveKeys_.end(), e.key) != leaveKeys_.end())
      if (LevelController* lc = level_.get(); lc && !leaving_) {
        leaving_ = true;
        lc->LeaveForMenu();
      }
  in.DiscardQueued();
  in.ZeroSetAxes();
  in.SetFineControl(false);
}

void App::SceneLoaded(host::Scene& scene) {
  CloseReplay();
  level_ = host::Ref<LevelController>(runtime_.FindObjectOfType<LevelController>());
  sticks_ = host::Ref<OnScreenSticks>(runtime_.FindObjectOfType<OnScreenSticks>());
  levelEndedAt_ = -1.0;

  const bool wasWatching = watching_;
  watching_ = false;
  leaving_ = false;
  playingBack_ = false;
  if (scene.name() != kPlayScene) {
    if (wasWatching) ControlSettings::Override(runSettings_);
    toWatch_.reset();
    return;
  }
  const double now = runtime_.time().realtimeSinceStartup;
  if (toWatch_) {
    watched_ = std::move(*toWatch_);
    watched_.SetClickHandler([](const std::string& objectName) { return host::EventSystem::Current().Click(objectName); });
    toWatch_.reset();
    watching_ = playingBack_ = true;
    timelineStart_ = now;
    runtime_.input().Clear();
    host::Random::InitState(watched_.header().seed.value_or(host::Random::kStartSeed));
    const ControlSettings player = ControlSettings::Stored();
    leaveKeys_ = {host::Key::Escape, host::Key::GamepadStart};
    if (const auto it = player.keys.find(PauseMenu::kPauseAction); it != player.keys.end())
      leaveKeys_.insert(leaveKeys_.end(), it->second.begin(), it->second.end());
    if (const auto it = player.pads.find(PauseMenu::kPauseAction); it != player.pads.end()) leaveKeys_.push_back(it->second);
    ControlSettings::Override(SettingsFromHeader(watched_.header(), player));
    host::log::Info("Watching the replay of {}", GlobalData::currentLevel());
    return;
  }
  if (wasWatching) ControlSettings::Override(runSettings_);
  // Every level starts from one seed, so what chance decides in it replays alike.
  const std::uint64_t seed =
      timeline_ && timeline_->header().seed ? *timeline_->header().seed : host::Random::kStartSeed;
  host::Random::InitState(seed);
  recorder_.Begin(GlobalData::currentLevel(), seed, ControlSettings::Current(), now, runtime_.input());
}

void App::CloseReplay() {
  if (!recorder_.recording()) return;
  recorder_.End(runtime_.time().realtimeSinceStartup);
  KeepReplay();
}

void App::KeepReplay() {
  const std::string& level = recorder_.level();
  std::string why;
  if (!setup_.options.record.empty()) {
    recordWritten_ = WriteReplayFile(setup_.options.record, recorder_.text(), why);
    if (!recordWritten_) host::log::Error("--record: the replay of {} was not written: {}", level, why);
  }
  if (!PlainLevelName(level)) {
    host::log::Warning("The level name {} cannot name a file; its replay is not kept", host::log::Excerpt(level));
    return;
  }
  const fs::path kept = KeptReplayPath(setup_.prefsPath.parent_path(), level);
  if (!WriteReplayFile(kept, recorder_.text(), why)) {
    host::log::Error("The replay of {} was not kept: {}", level, why);
    return;
  }
  kept_[level] = true;
  if (!recorder_.recording()) host::log::Info("The replay of {} is kept in {}", level, kept.string());
}

bool App::Has(const std::string& level) const {
  if (!PlainLevelName(level)) return false;
  const auto it = kept_.find(level);
  if (it != kept_.end()) return it->second;
  std::error_code ec;
  const bool there = fs::is_regular_file(KeptReplayPath(setup_.prefsPath.parent_path(), level), ec);
  kept_[level] = there;
  return there;
}

bool App::Watch(const std::string& level) {
  if (!Has(level)) return false;
  InputTimeline replay;
  std::string why;
  if (!InputTimeline::Load(KeptReplayPath(setup_.prefsPath.parent_path(), level).string(), replay, why)) {
    host::log::Error("The replay of {} cannot be watched: {}", level, why);
    return false;
  }
  if (replay.header().level != level) {
    host::log::Error("The replay kept for {} is of {}; it is not watched", level,
                     host::log::Excerpt(replay.header().level));
    return false;
  }
  toWatch_ = std::move(replay);
  return true;
}
