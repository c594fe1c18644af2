/*
 * Works out how many frames a windowless run may take, then runs them at a fixed length, the app's
 * hook before the runtime's tick.
 */
#include "app/App.h"
#include "app/FrontEnd.h"
#include "engine/core/Log.h"
#include "game/GlobalData.h"

std::int64_t HeadlessFrontEnd::FramesFor(const Options& opt, bool playing, bool wholeGame) {
  const std::int64_t secondsFrames = opt.seconds * 60;
  if (wholeGame) return opt.frames.value_or(secondsFrames * static_cast<std::int64_t>(GlobalData::allLevels().size()));
  std::int64_t frames = opt.frames.value_or(playing ? secondsFrames : kDefaultFrames);
  // A play run can be shortened by --frames but not lengthened: with 10 seconds, 900 frames become
  // 600.
  if (playing && frames > secondsFrames) frames = secondsFrames;
  return frames;
}

int HeadlessFrontEnd::Run(App& app) {
  host::Runtime& runtime = app.runtime();
  AppFrame f;
  for (ran_ = 0; ran_ < maxFrames_; ++ran_) {
    f.frame = ran_;
    f.deltaTime = kFrameSeconds;
    app.Frame(f);
    // Leaving here skips the increment, so ran_ counts ticked frames only.
    if (f.quit) break;
    runtime.Tick(f.deltaTime);
  }
  host::log::Info("Ran {} frames of '{}' ({:.2f} s simulated)", ran_, runtime.activeScene().name(), runtime.time().time);
  return 0;
}
