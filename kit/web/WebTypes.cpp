// Component types of the in-app web view, and their process-wide state.
#include "engine/core/TypeInfo.h"
#include "kit/web/DeviceOrientation.h"
#include "kit/web/EmbeddedWebView.h"
#include "kit/web/OpenURL.h"
#include "kit/web/SystemBrowser.h"
#include "kit/web/VisitWeblink.h"
#include "kit/web/WebViewController.h"

namespace Tavrel::Lumbrix {

void RegisterWebTypes() {
  host::RegisterType<EmbeddedWebView>();
  host::RegisterType<WebViewController>();
  host::RegisterType<OpenURL>();
  host::RegisterType<::VisitWeblink>();
}

// Back to headless pages: the window front end installs its desktop view after this.
void ResetWebState() {
  EmbeddedWebView::ResetBackendFactory();
  DeviceOrientation::Reset();
  SystemBrowser::ResetLauncher();
}

}  // namespace Tavrel::Lumbrix
