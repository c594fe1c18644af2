#pragma once
// WebDownload: one HTTP(S) request (GET or POST) run without blocking on a process-wide libcurl
// multi handle. Every live request advances whenever any request is polled. A request started while
// a runtime exists hooks WebDownload::PollAll() into that runtime's after-frame hooks (once per
// runtime), so callers only look at done() and read the result; without a runtime, call PollAll().
//
// Safety: only http and https, also for every redirect hop; TLS peer and host verification stay on;
// the body is capped at limits.maxBytes (also for bodies that do not announce their length) and the
// whole request at limits.timeoutSeconds; no shell, no files. A request refused before it starts
// (not an address WebAddressProblem accepts, libcurl failure) is done at once with error() set.
// Every failure logs one warning naming the address as log::Address shows it (no credentials,
// query or fragment, which may carry a token; cut short).
//
// libcurl itself is loaded by the first request that reaches it, so a run that makes none never
// maps it or the libraries it brings; when it cannot be loaded every request fails that way.
//
// Threads: main thread only (libcurl multi handles are not shared across threads).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/Resources.h"

namespace host {

class Runtime;

struct WebDownloadLimits {
  std::size_t maxBytes = std::size_t{8} << 20;  // reply body cap, bytes
  double timeoutSeconds = 20;                    // whole request, connect included
  int maxPictureSide = 2048;                     // DecodePicture refuses larger sides, px
};

class WebDownload {
 public:
  // A GET of url. Never null.
  static std::unique_ptr<WebDownload> Start(std::string url, WebDownloadLimits limits = {});
  // Extra request headers, name and value. A name that is no HTTP token or a value holding a line
  // break or NUL refuses the request (it would forge headers).
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // A POST of body (sent as is, with the given Content-Type and headers) to url. Never null.
  static std::unique_ptr<WebDownload> StartPost(std::string url, std::string body, std::string contentType,
                                                WebDownloadLimits limits = {}, const Headers& headers = {});

  // Advances every live request (not just this one) without blocking.
  static void PollAll();
  // Hooks PollAll into runtime's after-frame hooks (once per runtime; later calls return the same
  // hook). Start does this for the current runtime; the hook goes with the runtime. Returns its id.
  static int InstallFramePoll(Runtime& runtime);
  // Live (unfinished) requests in this process.
  static std::size_t liveCount();

  ~WebDownload();  // a request dropped before it finishes is cancelled
  WebDownload(const WebDownload&) = delete;
  WebDownload& operator=(const WebDownload&) = delete;

  // Same as PollAll(): kept so a caller that owns one request can drive it alone.
  void Poll();
  bool done() const { return done_; }
  // Empty on success: a transfer that completed with an HTTP status below 400. Otherwise why it
  // failed ("HTTP 404", "timed out after 2 s", "reply larger than 1024 bytes", ...).
  const std::string& error() const { return error_; }
  // HTTP status of the last response (0 before one arrived or when none did).
  long status() const { return status_; }
  // Reply body received so far (complete once done() without error). Error replies keep their body.
  const std::string& body() const { return body_; }
  const std::string& url() const { return url_; }

  // The body decoded as a picture (PNG or JPEG) with the engine's bounded decoder, refused when
  // a side exceeds limits.maxPictureSide. None (and a log line) before success or when it cannot.
  std::optional<Picture> DecodePicture() const;

  // For the multi-handle driver (WebDownload.cpp); not for callers.
  struct Transfer;

 private:
  WebDownload(std::string url, WebDownloadLimits limits);
  void Begin(std::string* postBody, const std::string& contentType, const Headers& headers);
  void Fail(std::string why);
  void Finish(int curlCode);

  std::string url_;
  WebDownloadLimits limits_;
  std::unique_ptr<Transfer> transfer_;
  bool done_ = false;
  bool overflow_ = false;
  std::string error_;
  long status_ = 0;
  std::string body_;
};

}  // namespace host
