#pragma once
// EmbeddedWebView: a browser view drawn over the game, covering the screen less its margins. It
// is created hidden by Init, loads one address at a time and reports script messages, load
// errors, HTTP errors, load starts and finished loads through the callbacks given to Init, each
// with one string. Callbacks run in the view's Update, inside the frame, never from inside a
// backend.
//
// Only http and https addresses are loaded; anything else is refused with a log line and nothing
// is reported. Which backend draws the pages is process-wide: the headless one unless the window
// front end installed another (see DesktopWebView::Install).

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "kit/web/WebViewBackend.h"

namespace Tavrel::Lumbrix {

class EmbeddedWebView : public host::Component {
  HOST_COMPONENT(EmbeddedWebView)

 public:
  using Callback = std::function<void(const std::string&)>;

  // The initialise arguments. An empty callback is not subscribed.
  struct Settings {
    Callback onMessage;
    bool transparent = false;
    std::string userAgent;  // "" keeps the view's own
    Callback onError;
    Callback onHttpError;
    Callback onLoaded;
    bool newerBrowserEngine = false;  // a phone platform's switch; no desktop meaning
    Callback onStarted;
  };

  using BackendFactory = std::function<std::unique_ptr<WebViewBackend>(const Settings&)>;

  ~EmbeddedWebView() override;

  // Makes the backend; the view is hidden afterwards. A second Init replaces the first.
  void Init(Settings settings);
  bool initialised() const { return backend_ != nullptr; }
  const Settings& settings() const { return settings_; }

  void SetMargins(int left, int top, int right, int bottom);
  WebViewMargins margins() const { return margins_; }
  // Shows or hides the view at once.
  void SetVisibility(bool visible);
  bool GetVisibility() const { return visible_; }
  // Starts loading url; a finished load is reported through onLoaded.
  void LoadURL(const std::string& url);
  // The address last handed to the backend ("" before any).
  const std::string& url() const { return url_; }

  void Update() override;
  void OnDestroy() override;

  // The backend every later Init makes; none puts back the headless one.
  static void SetBackendFactory(BackendFactory factory);
  static void ResetBackendFactory();

 private:
  void Dispatch(const WebViewEvent& e);

  Settings settings_;
  std::unique_ptr<WebViewBackend> backend_;
  WebViewMargins margins_;
  bool visible_ = false;
  std::string url_;
  std::vector<WebViewEvent> events_;  // reused every frame
};

}  // namespace Tavrel::Lumbrix
