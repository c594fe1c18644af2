#include "engine/net/WebDownload.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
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

// libcurl, loaded the first time a request is made rather than linked: it and the TLS, Kerberos
// and LDAP libraries it brings are a quarter of the libraries a run would map at start, and most
// runs make no request. Its soname is that of the ABI the headers describe.
constexpr const char* kCurlLibrary = "libcurl.so.4";

struct CurlApi {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_free) free = nullptr;
  CURLM* multi = nullptr;  // one multi handle for the process
};

template <class Fn>
bool Resolve(void* library, const char* name, Fn& fn) {
  void* symbol = dlsym(library, name);
  fn = reinterpret_cast<Fn>(reinterpret_cast<std::uintptr_t>(symbol));
  return symbol != nullptr;
}

CurlApi* LoadCurl() {
  void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    log::Error("Web requests are not made: {} could not be loaded ({})", kCurlLibrary, why ? why : "no reason given");
    return nullptr;
  }
  auto* api = new CurlApi;  // kept for the process, like the library
  const bool resolved =
      Resolve(library, "curl_global_init", api->global_init) && Resolve(library, "curl_multi_init", api->multi_init) &&
      Resolve(library, "curl_multi_add_handle", api->multi_add_handle) &&
      Resolve(library, "curl_multi_remove_handle", api->multi_remove_handle) &&
      Resolve(library, "curl_multi_perform", api->multi_perform) &&
      Resolve(library, "curl_multi_info_read", api->multi_info_read) &&
      Resolve(library, "curl_easy_init", api->easy_init) && Resolve(library, "curl_easy_cleanup", api->easy_cleanup) &&
      Resolve(library, "curl_easy_setopt", api->easy_setopt) && Resolve(library, "curl_easy_getinfo", api->easy_getinfo) &&
      Resolve(library, "curl_easy_strerror", api->easy_strerror) &&
      Resolve(library, "curl_slist_append", api->slist_append) &&
      Resolve(library, "curl_slist_free_all", api->slist_free_all) && Resolve(library, "curl_url", api->url) &&
      Resolve(library, "curl_url_set", api->url_set) && Resolve(library, "curl_url_get", api->url_get) &&
      Resolve(library, "curl_url_cleanup", api->url_cleanup) && Resolve(library, "curl_free", api->free);
  if (!resolved || api->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK || !(api->multi = api->multi_init())) {
    log::Error("Web requests are not made: {} could not be started", kCurlLibrary);
    delete api;
    return nullptr;
  }
  return api;
}

// Null when libcurl cannot be used; tried once.
CurlApi* Curl() {
  static CurlApi* api = LoadCurl();
  return api;
}

// The live downloads; leaked on purpose so a download destroyed during static destruction (one
// owned by a process-wide service) never meets a torn-down list.
std::vector<WebDownload*>& Live() {
  static auto* live = new std::vector<WebDownload*>;
  return *live;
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
  CurlApi* curl = Curl();
  if (!curl) return "libcurl could not be loaded";
  CURLU* u = curl->url();
  if (!u) return "libcurl could not parse the address";
  std::string why;
  char* scheme = nullptr;
  char* hostName = nullptr;
  if (curl->url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    why = "not an absolute web address";
  } else if (curl->url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) {
    why = "the address names no scheme";
  } else if (!IsHttpScheme(scheme)) {
    why = "only http and https are fetched";
  } else if (curl->url_get(u, CURLUPART_HOST, &hostName, 0) != CURLUE_OK || !hostName || !*hostName) {
    why = "the address names no host";
  }
  curl->free(hostName);
  curl->free(scheme);
  curl->url_cleanup(u);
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

  // Made only once libcurl is loaded.
  ~Transfer() {
    CurlApi& curl = *Curl();
    if (inMulti) curl.multi_remove_handle(curl.multi, easy);
    if (easy) curl.easy_cleanup(easy);
    curl.slist_free_all(headers);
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
  auto& live = Live();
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

  CurlApi& curl = *Curl();  // CheckAddress has loaded it
  transfer_ = std::make_unique<Transfer>();
  Transfer& t = *transfer_;
  t.easy = curl.easy_init();
  if (!t.easy) return Fail("libcurl could not make a transfer");

  const long timeoutMs = static_cast<long>(std::min(limits_.timeoutSeconds * 1000.0, 24.0 * 3600.0 * 1000.0));
  CURL* e = t.easy;
  bool ok = true;
  auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
  set(curl.easy_setopt(e, CURLOPT_URL, url_.c_str()));
  set(curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
  set(curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
  set(curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl.easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects));
  set(curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  set(curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs));
  set(curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, kMaxConnectMs)));
  set(curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBytes)));
  set(curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write));
  set(curl.easy_setopt(e, CURLOPT_WRITEDATA, this));
  set(curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer));
  set(curl.easy_setopt(e, CURLOPT_PRIVATE, this));
  if (postBody) {
    t.postBody = std::move(*postBody);
    t.headers = curl.slist_append(t.headers, ("Content-Type: " + contentType).c_str());
    // No "Expect: 100-continue" round trip before larger bodies.
    t.headers = curl.slist_append(t.headers, "Expect:");
    for (const auto& [name, value] : headers) t.headers = curl.slist_append(t.headers, (name + ": " + value).c_str());
    set(curl.easy_setopt(e, CURLOPT_POST, 1L));
    set(curl.easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody.data()));
    set(curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size())));
    set(curl.easy_setopt(e, CURLOPT_HTTPHEADER, t.headers));
  }
  if (!ok) return Fail("libcurl refused the transfer's settings");
  if (curl.multi_add_handle(curl.multi, e) != CURLM_OK) return Fail("libcurl could not start the transfer");
  t.inMulti = true;
  Live().push_back(this);

  // The frame loop polls from here on; callers only look at done().
  if (Runtime* runtime = Runtime::Current()) InstallFramePoll(*runtime);
}

void WebDownload::Finish(int curlCode) {
  const auto code = static_cast<CURLcode>(curlCode);
  CurlApi& curl = *Curl();
  curl.easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &status_);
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
    why = transfer_->errorBuffer[0] ? std::string(transfer_->errorBuffer) : std::string(curl.easy_strerror(code));
  }
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  transfer_.reset();  // frees the connection's handle now, not when the caller drops us
  if (!why.empty()) return Fail(std::move(why));
  done_ = true;
}

void WebDownload::Poll() { PollAll(); }

void WebDownload::PollAll() {
  if (Live().empty()) return;  // so also before libcurl was loaded
  CurlApi& curl = *Curl();
  int running = 0;
  curl.multi_perform(curl.multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl.multi_info_read(curl.multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    char* data = nullptr;
    curl.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &data);
    auto* owner = reinterpret_cast<WebDownload*>(data);
    HOST_ASSERT(owner, "a finished transfer without its download");
    owner->Finish(static_cast<int>(msg->data.result));
  }
}

std::size_t WebDownload::liveCount() { return Live().size(); }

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
