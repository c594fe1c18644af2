#pragma once
// WebViewController: the panel that shows a page inside the app, under a header bar with the
// page's title, a close button and a button that hands the page to the system browser. The page
// itself is drawn by an EmbeddedWebView on an object of its own that survives scene loads; the
// view stays hidden until its page has loaded, and a close before that keeps it hidden.
//
// The game runs in landscape: while a page is shown the screen may follow the device between the
// two landscape orientations, and closing snaps it back to landscape-left first.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "kit/web/EmbeddedWebView.h"
#include "kit/web/WebViewBackend.h"

namespace host {
class Canvas;
class RectTransform;
class Text;
}  // namespace host

namespace Tavrel::Lumbrix {

class TweenAlpha_LX;

class WebViewController : public host::Component {
  HOST_COMPONENT(WebViewController)

 public:
  static void Describe(host::TypeBuilder<WebViewController>& b);

  // The name of the object each controller makes for its web view.
  static constexpr const char* kWebViewObjectName = "LumbrixWebView";

  host::Ref<EmbeddedWebView> webView;       // made when the controller starts
  host::Ref<TweenAlpha_LX> panelTween;      // forward fades the panel in, reverse out
  host::Ref<host::Text> pageTitle;
  host::Ref<host::RectTransform> header;    // its height is part of the top margin
  host::Ref<host::RectTransform> safeArea;  // only its upper anchor's y is read
  host::Ref<host::Canvas> webViewCanvas;    // scale factor and pixel rectangle
  bool gameIsHorizontal = true;             // opening and closing drive the screen orientation
  bool closedWebview = false;               // from a close until the next open
  std::string currentURL;                   // spaces encoded; "" after a close

  void Start() override;

  // Shows the panel and loads url (spaces encoded) with title in the header. Only http and https
  // addresses are shown; anything else is refused with a log line and changes nothing.
  void OpenURL(const std::string& url, const std::string& title);
  void CloseWebButton_OnClick();
  // Hands currentURL to the system browser.
  void OpenURLInBrowser();
  // Waits one second of game time, then lets the screen rotate again. Started by nothing here.
  host::Routine delayAllowAutoRotate();

  // The web view's margins: all 0 but the top, which is the header's height in pixels plus the
  // strip of screen above the safe area, each truncated toward zero on its own.
  WebViewMargins ComputeMargins() const;
  void SetMargins();
  static int TopMargin(float headerHeight, float scaleFactor, float pixelHeight, float safeAreaTop);

 private:
  host::Routine StartUp();
  void OnPageLoaded(const std::string& url);
  void AllowLandscapeRotation();
};

}  // namespace Tavrel::Lumbrix
