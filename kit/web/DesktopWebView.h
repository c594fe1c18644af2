#pragma once
// DesktopWebView: the web view of the desktop build, a WebKitGTK browser view in a borderless GTK
// window kept over the game window, covering it less the view's margins (screen pixels, scaled
// to window units). The browser view is a module of its own (jibstack-webview.so beside the
// binary, see DesktopWebViewModule.h), loaded and GTK started the first time a view loads a page
// or is shown, so headless runs, tests and the window's start never map WebKit or GTK. A missing
// or unusable module, or no usable display, is reported as a load error of the page.
//
// Threads: main thread only. GTK's work (page loads, drawing, input of the view) runs when the
// window loop calls PumpEvents once per frame; what the pages report is queued and reaches the
// view's callbacks in the next frame's Update.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "kit/web/WebViewBackend.h"

namespace Tavrel::Lumbrix {

// Where the game window is on the desktop, in window units (SDL_GetWindowPosition / Size).
struct GameWindowFrame {
  int x = 0;
  int y = 0;
  int width = 0;   // 0: unknown; the screen size at the origin is assumed
  int height = 0;
  // The game window's X11 id when there is one: the view's window is then made transient for it,
  // so the window manager keeps it over the game (and only over the game). 0: kept above all.
  unsigned long x11Window = 0;
};

class DesktopWebView : public WebViewBackend {
 public:
  using FrameSource = std::function<GameWindowFrame()>;

  // Every web view initialised from now on is a desktop view over the window frameOfGameWindow
  // describes (asked again every frame, so the view follows a moved or resized window). The
  // browser module is looked for at module, by default DefaultModulePath(); nothing is loaded yet.
  static void Install(FrameSource frameOfGameWindow, std::filesystem::path module = {});
  // Once per frame from the window loop: GTK's pending work without blocking, then every shown
  // view placed over the game window again. Nothing happens before GTK was started.
  static void PumpEvents();
  // True once GTK has been started by a view.
  static bool gtkStarted();
  // jibstack-webview.so in the folder of the running executable ("" when that is unknown).
  static std::filesystem::path DefaultModulePath();

  DesktopWebView(std::string userAgent, bool transparent);
  ~DesktopWebView() override;

  void Load(const std::string& url) override;
  void SetMargins(const WebViewMargins& margins) override;
  void SetVisibility(bool visible) override;
  void Poll(std::vector<WebViewEvent>& out) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace Tavrel::Lumbrix
