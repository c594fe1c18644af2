// jibstack: the game's executable. Window mode, the headless runner, and the content and store
// tools share one binary and one simulation.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/InputTimeline.h"
#include "app/Options.h"
#include "app/Trace.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Window.h"
#include "engine/ui/EventSystem.h"
#include "game/GameState.h"

namespace {

namespace fs = std::filesystem;

constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr std::int64_t kDefaultHeadlessFrames = 600;

int Fail(const std::string& line, int code) {
  std::fprintf(stderr, "jibstack: %s\n", line.c_str());
  return code;
}

fs::path DefaultContentDir(const char* argv0) {
  const fs::path built = JIB_DEFAULT_CONTENT_DIR;
  if (fs::is_directory(built)) return built;
  std::error_code ec;
  const fs::path exe = fs::canonical(fs::path(argv0), ec);
  for (const fs::path& candidate : {exe.parent_path() / "content", exe.parent_path().parent_path() / "content"})
    if (!ec && fs::is_directory(candidate)) return candidate;
  return built;
}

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
  const std::vector<host::ContentError> errors = host::CheckAllContent(content);
  for (const host::ContentError& e : errors) std::printf("%s\n", e.ToString().c_str());
  if (errors.empty()) {
    std::printf("content OK: %s\n", content.string().c_str());
    return 0;
  }
  std::printf("%zu content error(s)\n", errors.size());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParseResult parsed = ParseOptions(args);
  if (!parsed.error.empty()) return Fail(parsed.error, 2);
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
  host::Resources::SetRoot(content);
  if (opt.checkContent) return CheckContent(content);

  // A window where there is a display, the headless simulation where there is none.
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  const bool window = !opt.headless && display;
  if (!opt.headless && !display) host::log::Warning("No display found; running headless (see --headless)");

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
  host::InstallPrefs(std::make_unique<host::PrefsStore>(prefsPath));
  int code = 0;
  {
    host::Runtime runtime;
    if (!host::InstallContentScenes(runtime)) return Fail("no usable build list under '" + content.string() + "'", 1);
    bool known = opt.scene.empty();
    for (const host::SceneEntry& e : runtime.buildList()) known = known || e.name == opt.scene;
    if (!known) return Fail("--scene: no scene named '" + opt.scene + "' in the build list", 2);
    const bool loaded = opt.scene.empty() ? runtime.LoadSceneNow(0) : runtime.LoadSceneNow(opt.scene);
    if (!loaded)
      return Fail("the scene '" + (opt.scene.empty() ? runtime.buildList().front().name : opt.scene) + "' did not load", 1);

    timeline.SetClickHandler([](const std::string& objectName) { return host::EventSystem::Current().Click(objectName); });
    std::unique_ptr<Trace> trace;
    if (!opt.trace.empty()) trace = std::make_unique<Trace>(runtime, opt.trace, traceOut);

    if (window) {
      host::WindowOptions w;
      w.maxFrames = opt.frames.value_or(0);
      w.showHelp = true;
      code = host::RunWindow(w, runtime, [&](host::WindowControl& c) {
        timeline.Apply(c.runtime, c.runtime.time().realtimeSinceStartup + c.realDeltaTime);
      });
    } else {
      const std::int64_t frames = opt.frames.value_or(kDefaultHeadlessFrames);
      for (std::int64_t i = 0; i < frames; ++i) {
        timeline.Apply(runtime, runtime.time().realtimeSinceStartup + kHeadlessFrame);
        runtime.Tick(kHeadlessFrame);
      }
      host::log::Info("Ran {} frames of '{}' ({:.2f} s simulated)", frames, runtime.activeScene().name(),
                      runtime.time().time);
    }
    trace.reset();
    if (code == 0 && !opt.screenshot.empty() && !host::RenderScreenshot(runtime, opt.screenshot, 1280, 720)) code = 1;
  }
  if (traceOut != stdout) std::fclose(traceOut);
  ResetGameState();
  return code;
}
