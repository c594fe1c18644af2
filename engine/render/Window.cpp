#include "engine/render/Window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/GlWindow.h"
#include "engine/content/Resources.h"
#include "engine/render/InputDevices.h"
#include "engine/render/OverlayPlacement.h"
#include "engine/render/OverlayRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiFont.h"
#include "engine/render/UiRenderer.h"
#include "engine/scene/Screen.h"

namespace host {
namespace {

// SDL's subsystems for the length of one run.
class SdlSession {
 public:
  SdlSession() {
    SDL_SetMainReady();
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!ok_) {
      log::Error("Could not start SDL video: {} (with no display, run with SDL_VIDEODRIVER=offscreen)", SDL_GetError());
      return;
    }
  }
  // Gamepads come after the first frame is up: the pads already plugged in arrive as connection
  // events then, as any plugged in later do.
  void StartPads() {
    if (!ok_ || padsStarted_) return;
    padsStarted_ = true;
    pads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!pads_) log::Warning("Gamepads are unavailable: {}", SDL_GetError());
    else (void)InputDevices::LoadControllerMappings();  // it logs what it found
  }
  ~SdlSession() {
    if (pads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool padsStarted_ = false;
  bool pads_ = false;
};

// Smoothed frames per second for the read-out.
class FrameRate {
 public:
  void Add(float dt) {
    if (dt > 0.0f) average_ = average_ <= 0.0f ? dt : average_ + (dt - average_) * 0.05f;
  }
  float perSecond() const { return average_ > 0.0f ? 1.0f / average_ : 0.0f; }

 private:
  float average_ = 0.0f;
};

// The window's icon from a picture of the content folder (the desktop's launcher has its own).
void SetIcon(SDL_Window* window, const std::string& picture) {
  if (picture.empty()) return;
  const AssetRef<Picture> icon = Resources::LoadPicture(picture);
  if (!icon || icon->width <= 0 || icon->height <= 0) {
    log::Warning("The window icon '{}' could not be loaded; the window has the desktop's default icon", picture);
    return;
  }
  const std::vector<std::uint8_t>& rgba = icon->Pixels();
  if (rgba.size() != static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height) * 4) return;  // logged
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), icon->width,
                                                            icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface) {
    SDL_SetWindowIcon(window, surface);  // SDL copies the pixels
    SDL_FreeSurface(surface);
  }
  icon->ReleasePixels();
}

// The window's own actions in the game's binding table (F11, F1 and F3 when it has none of them).
constexpr std::string_view kFullScreenAction = "FullScreen";
constexpr std::string_view kHelpAction = "Help";
constexpr std::string_view kFrameRateAction = "FrameRate";

bool ActionPressed(const InputState& input, std::string_view action, Key fallback) {
  return input.FindAction(action) ? input.GetActionDown(action) : input.GetKeyDown(fallback);
}

// A touch screen (not a touchpad) means the player drives by touch from the first frame.
bool HasTouchScreen() {
  for (int i = 0; i < SDL_GetNumTouchDevices(); ++i)
    if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
  return false;
}

}  // namespace

int RunWindow(const WindowOptions& options, Runtime& runtime, const std::function<void(WindowControl&)>& perFrame) {
  UiFont::BakeAhead();  // meanwhile SDL and GL start
  SdlSession sdl;
  if (!sdl.ok()) return 1;
  GlWindow window;
  GlWindowSettings settings;
  settings.title = options.title;
  settings.width = std::max(options.width, 1);
  settings.height = std::max(options.height, 1);
  if (options.fullscreen) Screen::SetFullScreen(true);
  settings.fullscreen = Screen::fullScreen();
  if (!window.Open(settings)) return 1;
  SetIcon(window.window(), options.iconPicture);
  log::Info("Window {} x {} on the {} video driver, OpenGL {}", settings.width, settings.height,
            SDL_GetCurrentVideoDriver(), window.Describe());

  const bool vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!options.vsync) SDL_GL_SetSwapInterval(0);

  SceneRenderer scene;
  if (!scene.Init()) return 1;
  UiRenderer ui;
  if (!ui.Init()) log::Warning("Running without the UI canvases drawn");
  OverlayRenderer overlay;
  if (!overlay.Init(window.window(), window.context())) log::Warning("Running without the overlay");

  InputDevices devices;
  devices.SetStickAxes(options.stickAxes);
  if (HasTouchScreen()) devices.RevealSticks();
  std::vector<Rect> covered;  // what the overlay's panels keep clear of, this frame
  std::vector<InputAction> helpActions;  // the bindings helpLines were made for
  std::vector<std::string> helpLines;
  bool helpForPad = false;
  bool helpBuilt = false;
  WindowControl control{runtime};
  control.showHelp = options.showHelp;
  control.showFrameRate = options.showFrameRate;
  control.onScreenSticks = options.onScreenSticks;
  FrameRate rate;
  bool fullscreen = settings.fullscreen;
  const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  const double minFrameSeconds = !vsync && options.maxFramesPerSecond > 0 ? 1.0 / options.maxFramesPerSecond : 0.0;
  // Where a frame's work goes: the simulation tick, and drawing up to the end of the swap.
  double tickSeconds = 0.0;
  double drawSeconds = 0.0;

  while (!control.quit && (options.maxFrames <= 0 || control.frame < options.maxFrames)) {
    int width = 0, height = 0;
    window.DrawableSize(width, height);
    if (width > 0 && height > 0 && (width != Screen::width() || height != Screen::height())) Screen::SetSize(width, height);
    if (width > 0 && height > 0) devices.LayoutSticks(width, height);
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window.window(), &windowWidth, &windowHeight);
    if (windowWidth > 0 && windowHeight > 0)
      devices.SetPointerScale(Vec2(static_cast<float>(width) / static_cast<float>(windowWidth),
                                   static_cast<float>(height) / static_cast<float>(windowHeight)));
    const StickMode stickMode = runtime.input().stickMode();
    const bool sticksShown = control.onScreenSticks && stickMode != StickMode::Never && control.sticksOpacity >= 0.05f;
    devices.SetOnScreenSticks(sticksShown);

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      overlay.ProcessEvent(e);
      if (e.type == SDL_QUIT) control.quit = true;
      const bool lost = (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ||
                        e.type == SDL_APP_WILLENTERBACKGROUND;
      const bool gained = (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ||
                          e.type == SDL_APP_DIDENTERFOREGROUND;
      if (lost) {
        devices.ReleaseAll(runtime.input());
        runtime.input().QueueFocus(false);
      }
      if (gained) runtime.input().QueueFocus(true);
      // A pad's Back is its F1.
      if (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) control.showHelp = !control.showHelp;
      devices.HandleEvent(e, runtime.input());
    }
    if (control.quit) break;
    if (Screen::fullScreen() != fullscreen) {
      fullscreen = Screen::fullScreen();
      SDL_SetWindowFullscreen(window.window(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    devices.ApplyAxes(runtime.input());

    const Uint64 now = SDL_GetPerformanceCounter();
    const float measured = static_cast<float>(static_cast<double>(now - last) / ticksPerSecond);
    last = now;
    rate.Add(measured);
    control.realDeltaTime = std::clamp(measured, 0.0f, options.maxFrameSeconds);
    if (perFrame) perFrame(control);
    if (control.quit) break;
    const Uint64 tickStart = SDL_GetPerformanceCounter();
    runtime.Tick(control.realDeltaTime);
    // The window's own actions, read as the frame latched the keys (a timeline's too).
    const InputState& input = runtime.input();
    if (ActionPressed(input, kFullScreenAction, Key::F11)) Screen::SetFullScreen(!Screen::fullScreen());
    if (ActionPressed(input, kHelpAction, Key::F1)) control.showHelp = !control.showHelp;
    if (ActionPressed(input, kFrameRateAction, Key::F3)) control.showFrameRate = !control.showFrameRate;
    devices.PlayRumble(runtime.input());
    const Uint64 drawStart = SDL_GetPerformanceCounter();
    tickSeconds += static_cast<double>(drawStart - tickStart) / ticksPerSecond;

    // Drawn after the whole frame, so lines laid in after-frame hooks show this frame's state.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    scene.Draw(runtime, width, height);
    ui.Draw(width, height);
    overlay.BeginFrame(width, height, control.realDeltaTime);
    overlay.DrawQueued();
    // Always draws them without revealing them: back on auto, they wait for a touch again.
    const bool sticksDrawn = sticksShown && (stickMode == StickMode::Always || devices.sticksRevealed());
    if (sticksDrawn) overlay.DrawSticks(devices.sticks(), std::clamp(control.sticksOpacity, 0.0f, 1.0f));
    control.helpDrawn = false;
    if (control.showHelp || control.showFrameRate) {
      covered.clear();
      CollectVisibleUi(covered);
      if (sticksDrawn) CollectSticks(devices.sticks(), covered);
      if (control.showHelp) {
        // The help's lines are made again only when the bindings or the device change: the help
        // is up every frame it shows.
        const bool padHelp = runtime.input().usingGamepad();
        if (!helpBuilt || padHelp != helpForPad || helpActions != runtime.input().actions()) {
          helpActions = runtime.input().actions();
          helpLines = padHelp ? InputDevices::GamepadHelp(runtime.input()) : InputDevices::ControlsHelp(runtime.input());
          helpForPad = padHelp;
          helpBuilt = true;
        }
        const std::optional<Rect> help = overlay.DrawHelp(helpLines, covered);
        control.helpDrawn = help.has_value();
        if (help) covered.push_back(*help);
      }
      if (control.showFrameRate) overlay.DrawFrameRate(rate.perSecond(), scene.lastCounts(), covered);
    }
    overlay.EndFrame();
    SDL_GL_SwapWindow(window.window());
    sdl.StartPads();
    drawSeconds += static_cast<double>(SDL_GetPerformanceCounter() - drawStart) / ticksPerSecond;
    ++control.frame;

    if (minFrameSeconds > 0.0) {
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerSecond;
      if (spent < minFrameSeconds) SDL_Delay(static_cast<Uint32>((minFrameSeconds - spent) * 1000.0));
    }
  }
  if (control.frame > 0) {
    const double frames = static_cast<double>(control.frame);
    const double work = tickSeconds + drawSeconds;
    log::Info("Window: {} frames at {} x {}; per frame {:.2f} ms of work: tick {:.2f} ms, drawing {:.2f} ms ({:.0f}%)",
              control.frame, Screen::width(), Screen::height(), 1000.0 * work / frames, 1000.0 * tickSeconds / frames,
              1000.0 * drawSeconds / frames, work > 0 ? 100.0 * drawSeconds / work : 0.0);
  }
  return 0;
}

}  // namespace host
