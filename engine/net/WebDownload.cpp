#include "engine/net/WebDownload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/net/WebAddress.h"

namespace host {

namespace {

// Longest wait for the TCP/TLS connection; the whole request is bounded by the limits anyway.
constexpr long kMaxConnectMs = 10000;
// Redirect hops followed before giving up.
constexpr long kMaxRedirects = 5;
constexpr const char* kAllowedProtocols = "http,https";

// One multi handle for the process; leaked on purpose so a download destroyed during static
// destruction (one owned by a process-wide service) never meets a torn-down driver.
struct Driver {
  CURLM* multi = nullptr;
  std::vector<WebDownload*> live;

  Driver() {
    HOST_ASSERT(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK, "libcurl could not be initialised");
    multi = curl_multi_init();
    HOST_ASSERT(multi, "libcurl multi handle could not be made");
  }
};

Driver& D() {
  static Driver* driver = new Driver;
  return *driver;
}

// Schemes compare without case: "HTTP" is "http".
bool IsHttpScheme(std::string_view scheme) {
  std::string lower(scheme);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "http" || lower == "https";
}

// Empty when url is an absolute http or https address that names a host, both by the shared check
// and by libcurl's own reading of it (which is what the transfer uses); otherwise why it is refused.
std::string CheckAddress(const std::string& url) {
  if (std::string why = WebAddressProblem(url); !why.empty()) return why;
  CURLU* u = curl_url();
  if (!u) return "libcurl could not parse the address";
  std::string why;
  char* scheme = nullptr;
  char* hostName = nullptr;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    why = "not an absolute web address";
  } else if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) {
    why = "the address names no scheme";
  } else if (!IsHttpScheme(scheme)) {
    why = "only http and https are fetched";
  } else if (curl_url_get(u, CURLUPART_HOST, &hostName, 0) != CURLUE_OK || !hostName || !*hostName) {
    why = "the address names no host";
  }
  curl_free(hostName);
  curl_free(scheme);
  curl_url_cleanup(u);
  return why;
}

std::string FormatSeconds(double seconds) { return fmt::format("{:g} s", seconds); }

}  // namespace

struct WebDownload::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string postBody;  // must outlive the transfer: libcurl reads it in place
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool inMulti = false;

  ~Transfer() {
    if (inMulti) curl_multi_remove_handle(D().multi, easy);
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<WebDownload*>(user);
    const std::size_t n = size * count;
    if (self->body_.size() + n > self->limits_.maxBytes) {
      self->overflow_ = true;
      return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    self->body_.append(data, n);
    return n;
  }
};

WebDownload::WebDownload(std::string url, WebDownloadLimits limits) : url_(std::move(url)), limits_(limits) {}

WebDownload::~WebDownload() {
  auto& live = D().live;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  transfer_.reset();
}

std::unique_ptr<WebDownload> WebDownload::Start(std::string url, WebDownloadLimits limits) {
  std::unique_ptr<WebDownload> d(new WebDownload(std::move(url), limits));
  d->Begin(nullptr, {}, {});
  return d;
}

std::unique_ptr<WebDownload> WebDownload::StartPost(std::string url, std::string body, std::string contentType,
                                                    WebDownloadLimits limits, const Headers& headers) {
  std::unique_ptr<WebDownload> d(new WebDownload(std::move(url), limits));
  d->Begin(&body, contentType, headers);
  return d;
}

void WebDownload::Fail(std::string why) {
  done_ = true;
  error_ = std::move(why);
  log::Warning("Web request to {} failed: {}", log::Address(url_), log::Excerpt(error_));
}

void WebDownload::Begin(std::string* postBody, const std::string& contentType, const Headers& headers) {
  if (std::string why = CheckAddress(url_); !why.empty()) return Fail(std::move(why));
  if (!(limits_.timeoutSeconds > 0.0) || !std::isfinite(limits_.timeoutSeconds))
    return Fail(fmt::format("time limit {} refused: it must be a positive number of seconds", limits_.timeoutSeconds));
  if (postBody && contentType.find_first_of("\r\n") != std::string::npos)
    return Fail("content type holds a line break");
  for (const auto& [name, value] : headers) {
    const bool tokenName = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
      return std::isalnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (!tokenName) return Fail("a request header name is no HTTP token");
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return Fail("request header " + name + " holds a line break or NUL");
  }

  transfer_ = std::make_unique<Transfer>();
  Transfer& t = *transfer_;
  t.easy = curl_easy_init();
  if (!t.easy) return Fail("libcurl could not make a transfer");

  const long timeoutMs = static_cast<long>(std::min(limits_.timeoutSeconds * 1000.0, 24.0 * 3600.0 * 1000.0));
  CURL* e = t.easy;
  bool ok = true;
  auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
  set(curl_easy_setopt(e, CURLOPT_URL, url_.c_str()));
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
  set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
  set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs));
  set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, kMaxConnectMs)));
  set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes)));
  set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write));
  set(curl_easy_setopt(e, CURLOPT_WRITEDATA, this));
  set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer));
  set(curl_easy_setopt(e, CURLOPT_PRIVATE, this));
  if (postBody) {
    t.postBody = std::move(*postBody);
    t.headers = curl_slist_append(t.headers, ("Content-Type: " + contentType).c_str());
    // No "Expect: 100-continue" round trip before larger bodies.
    t.headers = curl_slist_append(t.headers, "Expect:");
    for (const auto& [name, value] : headers) t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    set(curl_easy_setopt(e, CURLOPT_POST, 1L));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody.data()));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size())));
    set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers));
  }
  if (!ok) return Fail("libcurl refused the transfer's settings");
  if (curl_multi_add_handle(D().multi, e) != CURLM_OK) return Fail("libcurl could not start the transfer");
  t.inMulti = true;
  D().live.push_back(this);

  // The frame loop polls from here on; callers only look at done().
  if (Runtime* runtime = Runtime::Current()) InstallFramePoll(*runtime);
}

void WebDownload::Finish(int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &status_);
  std::string why;
  if (code == CURLE_OK) {
    if (status_ >= 400) why = fmt::format("HTTP {}", status_);
  } else if (overflow_ || code == CURLE_FILESIZE_EXCEEDED) {
    why = fmt::format("reply larger than {} bytes", limits_.maxBytes);
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    why = "timed out after " + FormatSeconds(limits_.timeoutSeconds);
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
    why = "redirected to a refused address: only http and https are fetched";
  } else {
    why = transfer_->errorBuffer[0] ? std::string(transfer_->errorBuffer) : std::string(curl_easy_strerror(code));
  }
  auto& live = D().live;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  transfer_.reset();  // frees the connection's handle now, not when the caller drops us
  if (!why.empty()) return Fail(std::move(why));
  done_ = true;
}

void WebDownload::Poll() { PollAll(); }

void WebDownload::PollAll() {
  Driver& d = D();
  if (d.live.empty()) return;
  int running = 0;
  curl_multi_perform(d.multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(d.multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    char* data = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &data);
    auto* owner = reinterpret_cast<WebDownload*>(data);
    HOST_ASSERT(owner, "a finished transfer without its download");
    owner->Finish(static_cast<int>(msg->data.result));
  }
}

std::size_t WebDownload::liveCount() { return D().live.size(); }

namespace {

// Polls every live download once per frame of the runtime it belongs to; goes with the runtime.
class WebDownloadFramePoll {
 public:
  explicit WebDownloadFramePoll(Runtime& runtime)
      : runtime_(runtime), hook_(runtime.AddAfterFrame([] { WebDownload::PollAll(); })) {}
  ~WebDownloadFramePoll() { runtime_.RemoveAfterFrame(hook_); }
  WebDownloadFramePoll(const WebDownloadFramePoll&) = delete;
  WebDownloadFramePoll& operator=(const WebDownloadFramePoll&) = delete;
  int hook() const { return hook_; }

 private:
  Runtime& runtime_;
  int hook_;
};

}  // namespace

int WebDownload::InstallFramePoll(Runtime& runtime) { return runtime.Service<WebDownloadFramePoll>().hook(); }

std::optional<Picture> WebDownload::DecodePicture() const {
  if (!done_ || !error_.empty()) {
    log::Error("Picture from {} cannot be decoded: {}", log::Address(url_),
               done_ ? "the download failed (" + log::Excerpt(error_) + ")" : std::string("the download has not finished"));
    return std::nullopt;
  }
  // The content layer's decoder: the one picture decoder of the project, with its own bounds.
  std::string why;
  std::optional<Picture> picture = Resources::DecodePicture(body_, limits_.maxPictureSide, why);
  if (!picture) {
    log::Error("Picture from {} refused: {}", log::Address(url_), why);
    return std::nullopt;
  }
  picture->path = url_;
  return picture;
}

}  // namespace host
