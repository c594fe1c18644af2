#include "app/WindowFrontEnd.h"

#include "app/App.h"
#include "kit/web/DesktopWebView.h"

#include <SDL.h>
// Last: its X11 macros (None, Bool, Success) would break the headers above.
#include <SDL_syswm.h>

namespace {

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

}  // namespace

void WindowFrontEnd::InstallWebView() { Tavrel::Lumbrix::DesktopWebView::Install(CurrentGameWindowFrame); }

int WindowFrontEnd::Run(App& app) {
  ran_ = 0;
  AppFrame f;
  return host::RunWindow(options_, app.runtime(), [&](host::WindowControl& c) {
    f.frame = c.frame;
    f.deltaTime = c.realDeltaTime;
    f.showHelp = c.showHelp;
    f.helpDrawn = c.helpDrawn;
    app.Frame(f);
    c.realDeltaTime = f.deltaTime;
    c.showHelp = f.showHelp;
    c.onScreenSticks = f.onScreenSticks;
    c.sticksOpacity = f.sticksOpacity;
    c.quit = f.quit;
    if (!f.quit) ++ran_;
  });
}
