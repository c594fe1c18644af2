#pragma once
// The window front end: one resizable SDL2 window with an OpenGL 3.3 core context, running the
// runtime's frame loop and drawing every frame. Only app/ calls it.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/input/Input.h"

namespace host {

class Runtime;

struct WindowOptions {
  std::string title = "Jibstack";
  std::string iconPicture;  // a picture resource of the content folder for the window's icon; empty: none
  int width = 1280;  // 16:9 landscape by default
  int height = 720;
  bool fullscreen = false;  // desktop full screen at start (or when Screen::fullScreen() says so); F11 toggles
  bool vsync = true;        // without it (or when refused) frames are paced to maxFramesPerSecond
  int maxFramesPerSecond = 120;
  bool showHelp = false;       // the controls panel; F1 toggles (the keys are the binding table's "FullScreen", "Help", "FrameRate")
  bool showFrameRate = false;  // F3 toggles
  bool onScreenSticks = true;  // the touch/mouse sticks in the lower corners (drawn once touch is seen)
  StickAxes stickAxes;         // the axes the sticks and gamepads drive (the game names them)
  // The longest real frame time handed to the runtime: a stall (a dragged window, a debugger)
  // must not arrive as one huge step.
  float maxFrameSeconds = 0.25f;
  // Stop after this many frames (0: run until the window is closed). For smoke tests and demos.
  std::int64_t maxFrames = 0;
};

// What the per-frame hook sees; it may change the switches or ask to quit.
struct WindowControl {
  Runtime& runtime;
  std::int64_t frame = 0;       // frames run before this one
  // The real time this frame will be ticked with; perFrame may replace it (a replay being
  // watched ticks the frame times it was recorded with).
  float realDeltaTime = 0.0f;
  // The help and the read-out are wanted; each is drawn only where it covers no visible UI (see
  // OverlayPlacement.h), so a panel over the screen hides them.
  bool showHelp = false;
  bool showFrameRate = false;
  bool helpDrawn = false;  // the help was on screen in the last frame drawn (set by the window)
  // The scene offers the on-screen sticks (false: they are neither drawn nor take presses).
  bool onScreenSticks = true;
  // How solid the sticks are drawn, 0..1; under 0.05 they are gone and take no touches (the play
  // screen fades them out when a level ends). Set by perFrame for the next frame.
  float sticksOpacity = 1.0f;
  bool quit = false;
};

// Opens the window and runs until it is closed, control.quit is set or maxFrames have run.
// Each frame: SDL events (keys queued into the runtime's input, devices read; focus changes and
// going to the background queued as focus lost/gained) -> the sticks laid out for the drawable
// size -> the stick axes written -> perFrame(control) (it may overwrite axes, e.g. a replayed
// input timeline) -> runtime.Tick(real frame time) -> the scene from Camera::Foremost() and the
// overlay drawn -> swap. Screen follows the drawable size.
// Returns 0 after a normal run, 1 when no window or GL 3.3 context could be made (logged; with no
// display, run with SDL_VIDEODRIVER=offscreen).
int RunWindow(const WindowOptions& options, Runtime& runtime, const std::function<void(WindowControl&)>& perFrame = {});

}  // namespace host
