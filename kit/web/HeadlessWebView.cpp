/*
 * Turns a web download into browser-style events. Load starts the download and Poll, called each
 * frame, reports Started once and then the outcome, after which the view is idle until the next
 * Load.
 */
#include "kit/web/HeadlessWebView.h"

#include <utility>

namespace Tavrel::Lumbrix {

HeadlessWebView::HeadlessWebView(host::WebDownloadLimits limits) : limits_(limits) {}

HeadlessWebView::~HeadlessWebView() = default;

void HeadlessWebView::Load(const std::string& url) {
  // Dropping the previous request cancels it, as a browser abandons a page for the next one.
  download_ = host::WebDownload::Start(url, limits_);
  url_ = url;
  // Started is reported by the next Poll, not from here, so callbacks stay out of Load.
  startReported_ = false;
}

void HeadlessWebView::Poll(std::vector<WebViewEvent>& out) {
  if (!download_) return;
  if (!startReported_) {
    out.push_back({WebViewEvent::Kind::Started, url_});
    startReported_ = true;
  }
  download_->Poll();
  if (!download_->done()) return;
  // Moving the download out makes loading() false and later polls return early, so an outcome is
  // reported once.
  const std::unique_ptr<host::WebDownload> finished = std::move(download_);
  // The status is tested before the error text: a 404 gives "HTTP 404" and then Loaded, never
  // Error.
  if (finished->status() >= 400) {
    out.push_back({WebViewEvent::Kind::HttpError, "HTTP " + std::to_string(finished->status())});
    body_ = finished->body();
    out.push_back({WebViewEvent::Kind::Loaded, url_});
  } else if (!finished->error().empty()) {
    out.push_back({WebViewEvent::Kind::Error, finished->error()});
  } else {
    body_ = finished->body();
    out.push_back({WebViewEvent::Kind::Loaded, url_});
  }
}

}  // namespace Tavrel::Lumbrix
