/*
 * Sits between a web page backend and the callbacks given to Init. Init picks the backend, LoadURL
 * passes it checked addresses, and Update polls it once and turns the events it appended into
 * callback calls. Margins and visibility are also kept here, so they can be read back without
 * asking the backend. Init must come before LoadURL, while margins may be set earlier.
 */
#include "kit/web/EmbeddedWebView.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "kit/web/HeadlessWebView.h"
#include "kit/web/WebAddress.h"

namespace Tavrel::Lumbrix {

namespace {

// An empty function means no front end installed a view, and MakeBackend then goes straight to the
// headless one.
EmbeddedWebView::BackendFactory& Factory() {
  static EmbeddedWebView::BackendFactory factory;
  return factory;
}

std::unique_ptr<WebViewBackend> MakeBackend(const EmbeddedWebView::Settings& settings) {
  if (Factory()) {
    // A factory may return null; the view then falls back to the headless backend, so backend_ is
    // non-null after Init.
    if (auto backend = Factory()(settings)) return backend;
    host::log::Warning("The installed web view could not be made; pages load without a view");
  }
  return std::make_unique<HeadlessWebView>();
}

}  // namespace

HOST_DEFINE_TYPE(EmbeddedWebView, "EmbeddedWebView")

EmbeddedWebView::~EmbeddedWebView() = default;

void EmbeddedWebView::Init(Settings settings) {
  settings_ = std::move(settings);
  backend_ = MakeBackend(settings_);
  visible_ = false;
  // Visibility is reset on every Init, but margins_ carries over, so margins set before Init or
  // under an earlier backend reach the new one.
  backend_->SetVisibility(false);
  backend_->SetMargins(margins_);
}

void EmbeddedWebView::SetMargins(int left, int top, int right, int bottom) {
  margins_ = {left, top, right, bottom};
  if (backend_) backend_->SetMargins(margins_);
}

void EmbeddedWebView::SetVisibility(bool visible) {
  visible_ = visible;
  if (backend_) backend_->SetVisibility(visible);
}

void EmbeddedWebView::LoadURL(const std::string& url) {
  if (!backend_) {
    // The address goes through the log helper here and is not stored, so url() still names the
    // last one handed to a backend.
    host::log::Error("Web view '{}': LoadURL before Init; '{}' not loaded", gameObject().name, host::log::Address(url));
    return;
  }
  if (!WebAddress::IsWebAddress(url)) {
    host::log::Warning("Web view '{}': not loading '{}': only http and https addresses are loaded",
                       gameObject().name, host::log::Address(url));
    return;
  }
  url_ = url;
  backend_->Load(url);
}

void EmbeddedWebView::Update() {
  if (!backend_) return;
  backend_->Poll(events_);
  if (events_.empty()) return;
  // A callback may load again, hide the view or even Init it anew: work on a batch of our own.
  std::vector<WebViewEvent> batch;
  // The swap leaves events_ empty before the first callback runs, so the loop never walks a vector
  // that a callback could change.
  batch.swap(events_);
  for (const WebViewEvent& e : batch) Dispatch(e);
}

void EmbeddedWebView::Dispatch(const WebViewEvent& e) {
  const Callback* cb = nullptr;
  switch (e.kind) {
    case WebViewEvent::Kind::Started: cb = &settings_.onStarted; break;
    case WebViewEvent::Kind::Loaded: cb = &settings_.onLoaded; break;
    case WebViewEvent::Kind::Error: cb = &settings_.onError; break;
    case WebViewEvent::Kind::HttpError: cb = &settings_.onHttpError; break;
    case WebViewEvent::Kind::Message: cb = &settings_.onMessage; break;
  }
  // An unsubscribed kind has an empty function, which would throw if called; its event is dropped
  // here.
  if (!cb || !*cb) return;
  const Callback call = *cb;  // Init inside the call replaces settings_
  call(e.text);
}

// Dropping the backend makes Update return at once and initialised() report false.
void EmbeddedWebView::OnDestroy() { backend_.reset(); }

void EmbeddedWebView::SetBackendFactory(BackendFactory factory) { Factory() = std::move(factory); }

void EmbeddedWebView::ResetBackendFactory() { Factory() = nullptr; }

}  // namespace Tavrel::Lumbrix
