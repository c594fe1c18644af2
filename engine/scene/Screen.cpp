/*
 * Keeps the drawing size and full-screen flag in file-local variables behind static accessors;
 * setters only store values.
 */
#include "engine/scene/Screen.h"

#include "engine/core/Log.h"

namespace host {
namespace {
int gWidth = Screen::kDefaultWidth;
int gHeight = Screen::kDefaultHeight;
bool gFullScreen = false;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }

void Screen::SetSize(int width, int height) {
  // Checked before either write, so 1920 x 0 keeps the old width too.
  if (width <= 0 || height <= 0) {
    log::Warning("Screen size {} x {} ignored: both sides must be positive", width, height);
    return;
  }
  gWidth = width;
  gHeight = height;
}

// Also clears the full-screen flag.
void Screen::Reset() {
  gWidth = kDefaultWidth;
  gHeight = kDefaultHeight;
  gFullScreen = false;
}

bool Screen::fullScreen() { return gFullScreen; }
void Screen::SetFullScreen(bool on) { gFullScreen = on; }

}  // namespace host
