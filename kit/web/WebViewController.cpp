/*
 * Runs the in-app web panel: its start makes a web view, OpenURL loads a page into it, and the
 * loaded callback reveals it. The view is revealed by the callback and not by OpenURL, so the
 * panel can fade in while the page is still loading. closedWebview links the two ends: a close
 * sets it, and a load finishing later then leaves the view hidden. Margins are recomputed at start
 * and on each open. OpenURL needs the view that StartUp makes.
 */
#include "kit/web/WebViewController.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "kit/web/DeviceOrientation.h"
#include "kit/web/SystemBrowser.h"
#include "kit/web/WebAddress.h"

namespace Tavrel::Lumbrix {

namespace {

using Orientation = DeviceOrientation::Orientation;

// The two handlers every controller shares: they hold no state, so one of each serves all views.
const EmbeddedWebView::Callback& ScriptMessageHandler() {
  static const EmbeddedWebView::Callback handler = [](const std::string& message) {
    host::log::Info("CallFromJS[{}]", host::log::Excerpt(message));
  };
  return handler;
}

const EmbeddedWebView::Callback& ErrorHandler() {
  // An error is only logged; it does not reveal the view, so after a failed first load the panel
  // has no page over it.
  static const EmbeddedWebView::Callback handler = [](const std::string& error) {
    host::log::Warning("CallOnError[{}]", host::log::Excerpt(error));
  };
  return handler;
}

}  // namespace

HOST_DEFINE_TYPE(WebViewController, "WebViewController")

void WebViewController::Describe(host::TypeBuilder<WebViewController>& b) {
  b.Field("panelTween", &WebViewController::panelTween)
      .Field("pageTitle", &WebViewController::pageTitle)
      .Field("header", &WebViewController::header)
      .Field("safeArea", &WebViewController::safeArea)
      .Field("webViewCanvas", &WebViewController::webViewCanvas)
      .Field("gameIsHorizontal", &WebViewController::gameIsHorizontal)
      .Field("closedWebview", &WebViewController::closedWebview)
      .Field("currentURL", &WebViewController::currentURL)
      .Message("CloseWebButton_OnClick", &WebViewController::CloseWebButton_OnClick)
      .Message("OpenURLInBrowser", &WebViewController::OpenURLInBrowser);
}

void WebViewController::Start() { StartRoutine(StartUp()); }

// Creates the view, then marks its holder to survive scene loads, then runs Init, and only then
// sets the margins. There is no wait in between, so the body runs to its end once it is resumed.
host::Routine WebViewController::StartUp() {
  // The view lives on an object of its own, kept across scene loads; this panel stays with its
  // scene, so the loaded handler holds it weakly.
  host::Runtime& rt = host::RT();
  host::Object* holder = rt.CreateObject(kWebViewObjectName);
  webView = holder->AddComponent<EmbeddedWebView>();
  rt.DontDestroyOnLoad(holder);

  EmbeddedWebView::Settings settings;
  settings.onMessage = ScriptMessageHandler();
  settings.transparent = false;
  settings.userAgent = "";
  settings.onError = ErrorHandler();
  // No HTTP error callback is needed to show such a page: a Loaded event follows the HTTP error,
  // and that reveals the view.
  settings.onHttpError = nullptr;
  const host::Ref<WebViewController> self(this);
  settings.onLoaded = [self](const std::string& url) {
    // Once the panel is gone with its scene, a late load is logged and nothing is shown.
    if (WebViewController* controller = self.get()) controller->OnPageLoaded(url);
    else host::log::Info("CallOnLoaded[{}]", host::log::Address(url));
  };
  settings.newerBrowserEngine = false;
  settings.onStarted = nullptr;
  webView->Init(std::move(settings));
  SetMargins();
  co_return;
}

void WebViewController::OnPageLoaded(const std::string& url) {
  host::log::Info("CallOnLoaded[{}]", host::log::Address(url));
  // The closedWebview test covers closing during a load: closing does not cancel the load, so its
  // Loaded event can still arrive. A view already visible is left alone.
  if (webView && !webView->GetVisibility() && !closedWebview) webView->SetVisibility(true);
}

void WebViewController::OpenURL(const std::string& url, const std::string& title) {
  // Encoding comes before the check, so the string that is checked is the very one loaded and kept
  // in currentURL.
  const std::string encoded = WebAddress::EncodeSpaces(url);
  if (!WebAddress::IsWebAddress(encoded)) {
    host::log::Warning("Web panel '{}': not showing '{}': only http and https addresses are shown",
                       gameObject().name, host::log::Address(url));
    return;
  }
  // Both early returns come before any change, so a refused open leaves the title, the page and
  // the closed flag as they were.
  if (!webView) {
    host::log::Error("Web panel '{}': OpenURL('{}') before the panel started; its web view is made then",
                     gameObject().name, host::log::Address(url));
    return;
  }
  if (pageTitle) pageTitle->text = title;
  else host::log::Warning("Web panel '{}': no pageTitle label to show '{}'", gameObject().name, host::log::Excerpt(title));
  webView->LoadURL(encoded);
  currentURL = encoded;
  if (panelTween) panelTween->PlayForward();
  else host::log::Warning("Web panel '{}': no panelTween to fade the panel in", gameObject().name);
  // Clearing the flag after LoadURL is early enough: callbacks run in the view's Update, so the
  // loaded handler cannot run in between.
  closedWebview = false;
  if (gameIsHorizontal) {
    AllowLandscapeRotation();
    DeviceOrientation::SetOrientation(Orientation::AutoRotation);
  }
  // A rotation or a new canvas size since the start changes the pixel rectangle.
  SetMargins();
}

void WebViewController::CloseWebButton_OnClick() {
  // Hiding is immediate while the panel fades, so the page does not stay on top of a fading panel.
  if (webView) webView->SetVisibility(false);
  if (panelTween) panelTween->PlayReverse();
  closedWebview = true;
  // Clearing this leaves OpenURLInBrowser with no page to hand over until the next open.
  currentURL.clear();
  if (gameIsHorizontal) {
    // Both landscape directions are allowed before the orientation is set to AutoRotation, so the
    // switches are already in place when rotation resumes.
    AllowLandscapeRotation();
    // Snap back to the game's own orientation, then let the device turn it again.
    DeviceOrientation::SetOrientation(Orientation::LandscapeLeft);
    DeviceOrientation::SetOrientation(Orientation::AutoRotation);
  }
}

// Sends the encoded address, the same one the panel loaded.
void WebViewController::OpenURLInBrowser() { (void)SystemBrowser::OpenURL(currentURL); }

host::Routine WebViewController::delayAllowAutoRotate() {
  co_yield host::WaitForSeconds(1.0f);
  DeviceOrientation::SetOrientation(Orientation::AutoRotation);
}

void WebViewController::AllowLandscapeRotation() {
  DeviceOrientation::SetAutorotateToLandscapeLeft(true);
  DeviceOrientation::SetAutorotateToLandscapeRight(true);
}

int WebViewController::TopMargin(float headerHeight, float scaleFactor, float pixelHeight, float safeAreaTop) {
  // Each part is truncated on its own before the two are added.
  const int headerPart = static_cast<int>(headerHeight * scaleFactor);
  // safeAreaTop is a fraction of the screen height measured from the bottom, so 1 gives no gap.
  // With header 100.5, scale 1.5, height 1080 and top 0.9375, the parts are 150.75 and 67.5, cut
  // to 150 and 67, giving 217; adding first would give 218.
  const int safeAreaGap = static_cast<int>(pixelHeight - safeAreaTop * pixelHeight);
  return headerPart + safeAreaGap;
}

// Each missing reference gets a neutral value: no header adds 0, no canvas means scale 1 and no
// gap, and no safe area counts as reaching the top. A header 80 high without a canvas thus gives a
// top margin of 80.
WebViewMargins WebViewController::ComputeMargins() const {
  const float headerHeight = header ? header->rect().height : 0.0f;
  const float scale = webViewCanvas ? webViewCanvas->scaleFactor() : 1.0f;
  const float pixelHeight = webViewCanvas ? webViewCanvas->pixelRect().height : 0.0f;
  const float safeTop = safeArea ? safeArea->anchorMax().y : 1.0f;
  return {0, TopMargin(headerHeight, scale, pixelHeight, safeTop), 0, 0};
}

void WebViewController::SetMargins() {
  // Without a view there is nothing to place; an unset layout reference only warns, and the
  // margins are still applied with ComputeMargins' fallbacks.
  if (!webView) return;
  if (!header || !safeArea || !webViewCanvas)
    host::log::Warning("Web panel '{}': header, safeArea or webViewCanvas not set; the page may sit under the header",
                       gameObject().name);
  const WebViewMargins m = ComputeMargins();
  webView->SetMargins(m.left, m.top, m.right, m.bottom);
}

}  // namespace Tavrel::Lumbrix
