#include "app/App.h"
#include "app/FrontEnd.h"
#include "engine/core/Log.h"

int HeadlessFrontEnd::Run(App& app) {
  host::Runtime& runtime = app.runtime();
  AppFrame f;
  for (ran_ = 0; ran_ < maxFrames_; ++ran_) {
    f.frame = ran_;
    f.deltaTime = kFrameSeconds;
    app.Frame(f);
    if (f.quit) break;
    runtime.Tick(f.deltaTime);
  }
  host::log::Info("Ran {} frames of '{}' ({:.2f} s simulated)", ran_, runtime.activeScene().name(), runtime.time().time);
  return 0;
}
