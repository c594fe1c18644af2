#pragma once
// HeadlessWebView: the web view of runs without a display. It fetches each page with the host's
// web download and reports the outcome as a browser view would: a page that arrives is loaded
// (after an HTTP error status the server's error page still loads, with an HTTP error report
// first); a page that cannot be fetched is a load error. Nothing is drawn; the last page's body
// is kept for whoever wants to look at it.

#include <memory>
#include <string>

#include "engine/net/WebDownload.h"
#include "kit/web/WebViewBackend.h"

namespace Tavrel::Lumbrix {

class HeadlessWebView : public WebViewBackend {
 public:
  explicit HeadlessWebView(host::WebDownloadLimits limits = {});
  ~HeadlessWebView() override;

  void Load(const std::string& url) override;
  void SetMargins(const WebViewMargins& margins) override { margins_ = margins; }
  void SetVisibility(bool visible) override { visible_ = visible; }
  void Poll(std::vector<WebViewEvent>& out) override;

  bool loading() const { return download_ != nullptr; }
  const std::string& pageBody() const { return body_; }

 private:
  host::WebDownloadLimits limits_;
  std::unique_ptr<host::WebDownload> download_;
  std::string url_;
  std::string body_;
  bool startReported_ = true;
  WebViewMargins margins_;
  bool visible_ = false;
};

}  // namespace Tavrel::Lumbrix
