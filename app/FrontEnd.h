#pragma once
// A front end runs the application's frames: the window (WindowFrontEnd) draws each and ticks
// with the real frame time, the headless runner (HeadlessFrontEnd) ticks fixed frames with no
// window. Both do the same for every frame: feed their devices, call App::Frame, tick the runtime
// with the frame's time, so a level plays the same frame for frame on either.

#include <cstdint>

#include "app/Options.h"

class App;

// One frame as the front end and the application share it.
struct AppFrame {
  std::int64_t frame = 0;  // frames run before this one
  // Real seconds this frame is ticked with; the app may replace it (a replay ticks the frame
  // times it was recorded with).
  float deltaTime = 0.0f;
  // The window's controls help: wanted (F1, or the first-launch help), and whether it was on
  // screen last frame. Headless has none.
  bool showHelp = false;
  bool helpDrawn = false;
  // Set by the app: the scene offers the on-screen sticks, and how solid they are drawn (0..1).
  bool onScreenSticks = false;
  float sticksOpacity = 1.0f;
  bool quit = false;  // set by the app: end the run before this frame is ticked
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Runs frames until the app asks to quit or the front end's own bound; returns the exit code.
  virtual int Run(App& app) = 0;
  // Frames ticked by the app's frame hook so far.
  virtual std::int64_t framesRun() const = 0;
  virtual bool hasWindow() const = 0;
};

// The headless runner: at most maxFrames frames of kFrameSeconds.
class HeadlessFrontEnd final : public FrontEnd {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;
  static constexpr std::int64_t kDefaultFrames = 600;
  explicit HeadlessFrontEnd(std::int64_t maxFrames) : maxFrames_(maxFrames) {}
  // The bound of a run: a play run (playing) by --seconds of frames and --frames when given, the
  // whole game (wholeGame) by --seconds for each level, anything else by --frames or
  // kDefaultFrames. A play run may end earlier (App.h).
  static std::int64_t FramesFor(const Options& options, bool playing, bool wholeGame);
  int Run(App& app) override;
  std::int64_t framesRun() const override { return ran_; }
  bool hasWindow() const override { return false; }

 private:
  std::int64_t maxFrames_;
  std::int64_t ran_ = 0;
};
