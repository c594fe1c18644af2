// jibstack: the game's executable. Window mode, the headless runner, and the content and store
// tools share one binary and one simulation.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/Autopilot.h"
#include "app/AutoplayRun.h"
#include "app/FirstLaunchHelp.h"
#include "app/InputTimeline.h"
#include "app/MenuServices.h"
#include "app/Options.h"
#include "app/PlayerNotice.h"
#include "app/PlatformServices.h"
#include "app/ProfileLock.h"
#include "app/Trace.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Window.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Screen.h"
#include "game/FeedbackContentRules.h"
#include "game/GameContentRules.h"
#include "game/GameState.h"
#include "game/GlobalData.h"
#include "game/LevelController.h"
#include "game/LevelOutcome.h"
#include "game/PauseMenu.h"
#include "game/PlayerData.h"
#include "game/PlayerSettings.h"
#include "game/ProgressRecorder.h"
#include "game/SceneNames.h"
#include "game/ZoneContentRules.h"
#include "game/scenery/SceneryContentRules.h"
#include "kit/account/GenerateUUID.h"
#include "kit/web/DesktopWebView.h"

#include <SDL.h>
// Last: its X11 macros (None, Bool, Success) would break the headers above.
#include <SDL_syswm.h>

namespace {

namespace fs = std::filesystem;

constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr std::int64_t kDefaultHeadlessFrames = 600;
constexpr const char* kPlayScene = SceneNames::kPlayLevel;
constexpr const char* kMenuScene = SceneNames::kMainMenu;
// Simulated seconds a headless play run with --screenshot goes on after the level has ended, so the
// picture shows the result panel with its figures counted up.
constexpr double kResultPanelSeconds = 15.0;

int Fail(const std::string& line, int code) {
  std::fprintf(stderr, "jibstack: %s\n", line.c_str());
  return code;
}

// The content an installed binary carries (<prefix>/bin/jibstack with <prefix>/share/jibstack/content)
// comes first, so an installed game never plays a build tree's content; then the build tree's.
fs::path DefaultContentDir(const char* argv0) {
  const fs::path built = JIB_DEFAULT_CONTENT_DIR;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::canonical(fs::path(argv0), ec);
  if (!ec) {
    const fs::path installed = exe.parent_path().parent_path() / "share" / "jibstack" / "content";
    if (fs::is_directory(installed)) return installed;
  }
  if (fs::is_directory(built)) return built;
  if (!ec)
    for (const fs::path& candidate : {exe.parent_path() / "content", exe.parent_path().parent_path() / "content"})
      if (fs::is_directory(candidate)) return candidate;
  return built;
}

// The window's icon among the content's pictures (made from the launcher icon's SVG at build).
constexpr const char* kWindowIcon = "Icons/jibstack";

int DumpPrefs(const fs::path& path) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (fs::exists(path)) {
    host::PrefsStore store(path);
    for (const auto& [key, value] : store.All()) {
      if (const auto* i = std::get_if<std::int32_t>(&value)) out[key] = *i;
      else out[key] = std::get<std::string>(value);
    }
  }
  // Stored bytes need not be UTF-8; show them rather than fail.
  std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
  return 0;
}

int CheckContent(const fs::path& content) {
  AddGameContentRules();
  AddSceneryContentRules();
  AddFeedbackContentRules();
  AddZoneContentRules();
  std::vector<host::ContentError> errors = host::CheckAllContent(content);
  for (host::ContentError& e : CheckLevelCatalogue(content)) errors.push_back(std::move(e));
  for (host::ContentError& e : CheckGameFiles(content)) errors.push_back(std::move(e));
  for (const host::ContentError& e : errors) std::printf("%s\n", e.ToString().c_str());
  if (errors.empty()) {
    std::printf("content OK: %s\n", content.string().c_str());
    return 0;
  }
  std::printf("%zu content error(s)\n", errors.size());
  return 1;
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

// Where the game window is on the desktop, for the web view kept over it.
Tavrel::Lumbrix::GameWindowFrame CurrentGameWindowFrame() {
  Tavrel::Lumbrix::GameWindowFrame f;
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  if (!w) return f;
  SDL_GetWindowPosition(w, &f.x, &f.y);
  SDL_GetWindowSize(w, &f.width, &f.height);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) f.x11Window = info.info.x11.window;
  return f;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A headless run that talks to the platform gives it up to kDeliverySeconds of wall time, at the
// end, to take the batches the run's last moments queued (the last level's badges and data); what
// is still queued then stays in the outbox for the next run.
constexpr double kDeliverySeconds = 10.0;

void DeliverQueuedBatches(host::Runtime& runtime, const PlatformEventSender* sender) {
  if (!sender || sender->settings().url.empty()) return;
  const double until = WallSeconds() + kDeliverySeconds;
  while ((sender->delivering() || !sender->outbox().Pending().empty()) && WallSeconds() < until) {
    runtime.Tick(kHeadlessFrame);  // the sender is polled after every frame
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::size_t left = sender->outbox().Pending().size();
  if (left > 0) host::log::Info("{} platform batch(es) left in the outbox for the next run", left);
}

}  // namespace

int main(int argc, char** argv) {
  const double processStart = WallSeconds();
  const std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = ParseOptions(args);
  if (!parsed.error.empty()) return Fail(parsed.error, 2);
  const bool autoplayAll = parsed.options.autoplay == "all";
  if (!parsed.options.autoplay.empty()) {
    if (!parsed.options.level.empty()) return Fail("--autoplay: names its own level; leave out --level", 2);
    if (!parsed.options.scene.empty()) return Fail("--autoplay: chooses its own scene; leave out --scene", 2);
    // "all" goes through the game from the main menu; a name plays that level alone.
    if (autoplayAll) parsed.options.scene = kMenuScene;
    else parsed.options.level = parsed.options.autoplay;
  }
  const Options& opt = parsed.options;
  if (opt.help) {
    std::printf("%s", UsageText().c_str());
    return 0;
  }
  if (opt.version) {
    std::printf("jibstack %s\n", JIB_VERSION);
    return 0;
  }

  const fs::path content = opt.contentDir.empty() ? DefaultContentDir(argv[0]) : opt.contentDir;
  if (!fs::is_directory(content)) return Fail("--content: no such folder '" + content.string() + "'", 2);
  const fs::path prefsPath = opt.prefsPath.empty() ? host::DefaultPrefsPath() : opt.prefsPath;

  if (opt.dumpPrefs) return DumpPrefs(prefsPath);

  RegisterGameTypes();
  SetDeveloperMode(opt.developer);
  host::SetRenderQuality(host::ParseRenderQuality(opt.quality));
  host::Resources::SetRoot(content);
  if (opt.checkContent) return CheckContent(content);
  // The rank titles and wages: the result panel pays from them, whichever scene the run starts in.
  PlayerData::LoadStrings();

  // A window where there is a display, the headless simulation where there is none.
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  const bool window = !opt.headless && display;
  if (!opt.headless && !display) host::log::Warning("No display found; running headless (see --headless)");
  // A player at the window is told in a box they dismiss; driven runs (autopilot, input
  // timelines, bounded frames) have nobody to dismiss it, and the log says the same.
  const bool playerAtWindow = window && opt.autoplay.empty() && opt.inputFile.empty() && !opt.frames;

  // One game per profile, decided before anything of the profile is opened.
  const ProfileLock profile = ProfileLock::Acquire(prefsPath);
  if (profile.state() == ProfileLock::State::HeldElsewhere) {
    const PlayerNotice busy = ProfileInUseNotice(profile, prefsPath);
    if (playerAtWindow) ShowPlayerNotice(busy);
    return Fail(busy.text, 1);
  }
  if (profile.state() == ProfileLock::State::Unavailable)
    host::log::Warning("The profile lock {} cannot be taken ({}); another game on this profile would not be stopped",
                       profile.path().string(), profile.error());

  // The platform's sign-in and ad services hand over what these files hold.
  std::string userData, adRecords;
  for (const auto& [flag, path, text] : {std::tuple{"--user-data", &opt.userData, &userData}, std::tuple{"--ads", &opt.ads, &adRecords}}) {
    if (path->empty()) continue;
    std::string why;
    if (!ReadOptionFile(flag, *path, *text, why)) return Fail(std::string(flag) + ": " + why, 2);
  }

  InputTimeline timeline;
  if (!opt.inputFile.empty()) {
    std::string error;
    if (!InputTimeline::Load(opt.inputFile.string(), timeline, error)) return Fail("--input: " + error, 2);
  }
  std::FILE* traceOut = stdout;
  if (!opt.traceOut.empty()) {
    traceOut = std::fopen(opt.traceOut.c_str(), "w");
    if (!traceOut) return Fail("--trace-out: cannot write '" + opt.traceOut.string() + "'", 2);
  }

  if (window) host::AudioSystem::SetDefaultMode(host::AudioBackend::Device);
  if (!window && opt.screenshot.empty()) host::Resources::SetPicturePixels(false);  // nothing is drawn
  host::InstallPrefs(std::make_unique<host::PrefsStore>(prefsPath));
  if (opt.resetSettings) host::log::Info("--reset-settings: {} stored setting(s) removed", PlayerSettings::Reset());
  if (playerAtWindow) ShowPlayerNotice(StoreNotice(host::Prefs()));
  Tavrel::Lumbrix::GenerateUUID::Init();
  // Pages open in a real browser view over the game window.
  if (window) Tavrel::Lumbrix::DesktopWebView::Install(CurrentGameWindowFrame);
  int code = 0;
  {
    host::Runtime runtime;
    PlayerSettings::Apply(runtime);
    // A headless run lays its screens out, projects its markers and takes its picture at one size.
    if (!window) host::Screen::SetSize(opt.width, opt.height);
    const std::shared_ptr<PlatformEventSender> sender =
        InstallPlatformServices(runtime, opt, prefsPath.parent_path());
    if (playerAtWindow && sender)
      ShowPlayerNotice(OutboxNotice(host::Prefs(), sender->outbox().persistent(),
                                    prefsPath.parent_path() / kPlatformOutboxFile));
    MenuServices menuServices(runtime, userData, adRecords);
    if (!host::InstallContentScenes(runtime)) return Fail("no usable build list under '" + content.string() + "'", 1);
    // --level plays in the play scene; naming another scene with it is a contradiction.
    const std::string sceneName = opt.scene.empty() && !opt.level.empty() ? std::string(kPlayScene) : opt.scene;
    if (!opt.level.empty()) {
      if (sceneName != kPlayScene) return Fail("--level: levels are played in the scene '" + std::string(kPlayScene) + "'", 2);
      if (!PlausibleLevelName(opt.level) || !host::Resources::LoadTemplate("Levels/" + opt.level))
        return Fail("--level: no level named '" + opt.level + "' (expected a template Levels/" + opt.level + ")", 2);
      GlobalData::currentLevel() = opt.level;
      GlobalData::SetNextLevel();
    }
    // Straight into a level: the stored rank, earnings and platform record, as the menu loads them.
    if (sceneName == kPlayScene) ProgressRecorder::LoadStoredProgress();
    bool known = sceneName.empty();
    for (const host::SceneEntry& e : runtime.buildList()) known = known || e.name == sceneName;
    if (!known) return Fail("--scene: no scene named '" + sceneName + "' in the build list", 2);
    const bool loaded = sceneName.empty() ? runtime.LoadSceneNow(0) : runtime.LoadSceneNow(sceneName);
    if (!loaded)
      return Fail("the scene '" + (sceneName.empty() ? runtime.buildList().front().name : sceneName) + "' did not load", 1);
    const bool playing = runtime.activeScene().name() == kPlayScene;

    timeline.SetClickHandler([](const std::string& objectName) { return host::EventSystem::Current().Click(objectName); });
    std::unique_ptr<Autopilot> autopilot;
    if (!opt.autoplay.empty() && !autoplayAll) autopilot = std::make_unique<Autopilot>(runtime);
    std::unique_ptr<AutoplayRun> run;
    if (autoplayAll)
      run = std::make_unique<AutoplayRun>(runtime, [&runtime](const LevelController& lc, std::int64_t frames) {
        PrintLevelReport(runtime, &lc, frames);
      });
    const double wallStart = WallSeconds();
    std::unique_ptr<Trace> trace;
    std::int64_t playedFrames = 0;
    if (!opt.trace.empty()) trace = std::make_unique<Trace>(runtime, opt.trace, traceOut);

    if (window) {
      host::WindowOptions w;
      w.maxFrames = opt.frames.value_or(0);
      w.width = opt.width;
      w.height = opt.height;
      w.iconPicture = kWindowIcon;
      FirstLaunchHelp firstHelp;
      bool menuTimed = false;
      code = host::RunWindow(w, runtime, [&](host::WindowControl& c) {
        Tavrel::Lumbrix::DesktopWebView::PumpEvents();
        menuServices.Step();
        if (!menuTimed && MenuTakesTouches(c.runtime)) {
          menuTimed = true;
          host::log::Info("The main menu takes touches {:.3f} s after start (frame {})", WallSeconds() - processStart, c.frame);
        }
        if (autopilot) autopilot->Step();
        if (run && !run->Step()) c.quit = true;
        const bool playScene = c.runtime.Find("ControlSticks") != nullptr;
        firstHelp.Step(c.showHelp, c.helpDrawn, playScene, c.realDeltaTime);
        // Only the play scenes have control sticks: an object "ControlSticks" whose group's
        // opacity they take (the play screen fades them when a level ends). The pause screen
        // puts them away.
        const host::Object* sticks = playScene ? c.runtime.Find("ControlSticks") : nullptr;
        const host::CanvasGroup* group = sticks ? sticks->GetComponent<host::CanvasGroup>() : nullptr;
        const PauseMenu* pause = c.runtime.FindObjectOfType<PauseMenu>();
        c.onScreenSticks = sticks != nullptr;
        c.sticksOpacity = pause && pause->paused ? 0.0f : group ? group->alpha : 1.0f;
        timeline.Apply(c.runtime, c.runtime.time().realtimeSinceStartup + c.realDeltaTime);
      });
    } else {
      // A play run is bounded by --seconds of frames (and --frames when given), and ends early once
      // the level's outcome is decided and the timeline is played out (with --screenshot, once the
      // result panel has had time to fill in).
      const double panelSeconds = opt.screenshot.empty() ? 0.0 : kResultPanelSeconds;
      const std::int64_t secondsFrames = opt.seconds * 60;
      std::int64_t frames = opt.frames.value_or(playing ? secondsFrames : kDefaultHeadlessFrames);
      if (playing && frames > secondsFrames) frames = secondsFrames;
      // The whole game: --seconds bounds each level.
      if (run) frames = opt.frames.value_or(secondsFrames * static_cast<std::int64_t>(GlobalData::allLevels().size()));
      std::int64_t ran = 0;
      double endedAt = -1.0;
      for (; ran < frames; ++ran) {
        menuServices.Step();
        if (autopilot) autopilot->Step();
        if (run && !run->Step()) break;
        timeline.Apply(runtime, runtime.time().realtimeSinceStartup + kHeadlessFrame);
        runtime.Tick(kHeadlessFrame);
        if (!playing) continue;
        const LevelController* lc = runtime.FindObjectOfType<LevelController>();
        if (endedAt < 0.0 && lc && lc->outcome()) endedAt = runtime.time().unscaledTime;
        if (endedAt >= 0.0 && runtime.time().unscaledTime - endedAt >= panelSeconds && timeline.finished()) {
          ++ran;
          break;
        }
      }
      host::log::Info("Ran {} frames of '{}' ({:.2f} s simulated)", ran, runtime.activeScene().name(),
                      runtime.time().time);
      playedFrames = ran;
      DeliverQueuedBatches(runtime, sender.get());
    }
    trace.reset();
    if (run) {
      PrintRunSummary(*run, WallSeconds() - wallStart);
      if (!run->reachedTheEnd()) code = 1;
    } else if (playing) {
      PrintLevelReport(runtime, runtime.FindObjectOfType<LevelController>(),
                       window ? static_cast<std::int64_t>(runtime.time().frameCount) : playedFrames);
    }
    if (code == 0 && !opt.screenshot.empty() && !host::RenderScreenshot(runtime, opt.screenshot, opt.width, opt.height))
      code = 1;
  }
  if (traceOut != stdout) std::fclose(traceOut);
  ResetGameState();
  return code;
}
