// jibstack: the game's executable. Window mode, the headless runner, and the content and store
// tools share one binary and one simulation: main reads the command line and wires the
// application (App.h) to its front end.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "app/App.h"
#include "app/FrontEnd.h"
#include "app/InputTimeline.h"
#include "app/Options.h"
#include "app/PlayerNotice.h"
#include "app/ProfileLock.h"
#include "app/WindowFrontEnd.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/RenderQuality.h"
#include "game/CraneController.h"
#include "game/FeedbackContentRules.h"
#include "game/GameContentRules.h"
#include "game/GameState.h"
#include "game/PlayerData.h"
#include "game/PlayerSettings.h"
#include "game/SceneNames.h"
#include "game/ZoneContentRules.h"
#include "game/scenery/SceneryContentRules.h"
#include "kit/account/GenerateUUID.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMenuScene = SceneNames::kMainMenu;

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

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
  Options& opt = parsed.options;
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

  App::Setup setup;
  // The platform's sign-in and ad services hand over what these files hold.
  for (const auto& [flag, path, text] : {std::tuple{"--user-data", &opt.userData, &setup.userData}, std::tuple{"--ads", &opt.ads, &setup.adRecords}}) {
    if (path->empty()) continue;
    std::string why;
    if (!ReadOptionFile(flag, *path, *text, why)) return Fail(std::string(flag) + ": " + why, 2);
  }

  if (!opt.inputFile.empty()) {
    std::string error;
    if (!InputTimeline::Load(opt.inputFile.string(), setup.timeline, error)) return Fail("--input: " + error, 2);
    if (std::string why = TakeReplayLevel(opt, setup.timeline.header()); !why.empty()) return Fail(why, 2);
  }
  std::FILE* traceOut = stdout;
  if (!opt.traceOut.empty()) {
    traceOut = std::fopen(opt.traceOut.c_str(), "w");
    if (!traceOut) return Fail("--trace-out: cannot write '" + opt.traceOut.string() + "'", 2);
  }

  if (window) host::AudioSystem::SetDefaultMode(host::AudioBackend::Device);
  host::InstallPrefs(std::make_unique<host::PrefsStore>(prefsPath));
  if (opt.resetSettings) host::log::Info("--reset-settings: {} stored setting(s) removed", PlayerSettings::Reset());
  if (playerAtWindow) ShowPlayerNotice(StoreNotice(host::Prefs()));
  Tavrel::Lumbrix::GenerateUUID::Init();
  // Pages open in a real browser view over the game window.
  if (window) WindowFrontEnd::InstallWebView();
  int code = 0;
  {
    setup.options = opt;
    setup.prefsPath = prefsPath;
    setup.traceOut = traceOut;
    setup.window = window;
    setup.playerAtWindow = playerAtWindow;
    setup.processStart = processStart;
    App app(std::move(setup));
    code = app.Start();
    if (code == 0) {
      if (window) {
        host::WindowOptions w;
        w.maxFrames = opt.frames.value_or(0);
        w.width = opt.width;
        w.height = opt.height;
        w.iconPicture = kWindowIcon;
        w.stickAxes = CraneController::DeviceAxes();
        WindowFrontEnd frontEnd(std::move(w));
        code = app.Run(frontEnd);
      } else {
        HeadlessFrontEnd frontEnd(HeadlessFrontEnd::FramesFor(opt, app.playing(), autoplayAll));
        code = app.Run(frontEnd);
      }
    }
  }
  if (traceOut != stdout) std::fclose(traceOut);
  ResetGameState();
  return code;
}
