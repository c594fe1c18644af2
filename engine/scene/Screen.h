#pragma once
// Screen: the pixel size of what is being drawn to, process-wide. The window front end sets it on
// every resize (the GL drawable size, so pixels, not window units), the screenshot path for the
// picture it renders; headless runs keep the default 1280 x 720 so projections stay meaningful.

namespace host {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  static int width();
  static int height();
  // Both must be positive; anything else is logged and ignored.
  static void SetSize(int width, int height);
  // Back to the default size (tests, between runs).
  static void Reset();

  // Whether the player wants the game full screen; the window front end follows it from its next
  // frame (and its full-screen key flips it). Headless runs keep it and show nothing.
  static bool fullScreen();
  static void SetFullScreen(bool on);
};

}  // namespace host
