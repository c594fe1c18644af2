#pragma once
// WebViewBackend: what draws and loads the pages of an EmbeddedWebView. The desktop build puts a
// real browser view over the game window (DesktopWebView); runs without a display fetch the page
// with the host's web download and show nothing (HeadlessWebView), so the same callbacks fire in
// both. The view checks every address before it reaches a backend.

#include <string>
#include <vector>

namespace Tavrel::Lumbrix {

// Something a backend observed, handed to the view's callbacks on the next frame.
struct WebViewEvent {
  enum class Kind {
    Started,    // a load began (text: the address)
    Loaded,     // a page finished loading (text: its address)
    Error,      // a load failed and shows nothing (text: why)
    HttpError,  // the server answered with an error status; its page still loads (text: "HTTP 404")
    Message,    // the page sent a script message (text: the message)
  };
  Kind kind = Kind::Loaded;
  std::string text;
};

// Pixels of the screen left uncovered on each side.
struct WebViewMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const WebViewMargins&, const WebViewMargins&) = default;
};

class WebViewBackend {
 public:
  virtual ~WebViewBackend() = default;

  // Starts loading an http or https address, abandoning a load in progress.
  virtual void Load(const std::string& url) = 0;
  virtual void SetMargins(const WebViewMargins& margins) = 0;
  virtual void SetVisibility(bool visible) = 0;
  // Called once per frame: advances the backend and appends what happened since the last call.
  virtual void Poll(std::vector<WebViewEvent>& out) = 0;
};

}  // namespace Tavrel::Lumbrix
