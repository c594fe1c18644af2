/*
 * Connects the game's web view interface to a browser module loaded at run time. Install stores
 * where the game window is and makes this class the backend; the first Load or show then loads the
 * module, starts GTK and creates the view, in that order. PumpEvents lets GTK work, during which
 * the module calls back into the host table here, and those reports wait in each view's queue
 * until Poll takes them. Module, GTK status and the list of views are shared by the whole process.
 */
#include "kit/web/DesktopWebView.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Screen.h"
#include "kit/web/DesktopWebViewModule.h"
#include "kit/web/EmbeddedWebView.h"
#include "kit/web/WebAddress.h"

namespace Tavrel::Lumbrix {

namespace {

constexpr const char* kModuleFile = "jibstack-webview.so";
// Bounds on what one frame does and keeps: a busy page cannot stall the game or grow the queue.
constexpr int kMaxIterationsPerFrame = 200;
constexpr std::size_t kMaxPendingEvents = 256;

// Shared by all views. The pointers in `views` own nothing: the DesktopWebView constructor adds
// each one and ~Impl removes it.
struct DesktopState {
  DesktopWebView::FrameSource frameSource;
  std::filesystem::path modulePath;
  const JibWebViewModule* module = nullptr;
  bool moduleFailed = false;
  bool gtkStarted = false;
  bool gtkFailed = false;
  std::vector<DesktopWebView::Impl*> views;
};

// A local static is built on first use, so callers do not depend on the order in which globals are
// initialised.
DesktopState& State() {
  static DesktopState state;
  return state;
}

// Schemes a page may navigate its frames to besides http and https: in-page documents only.
bool InPageScheme(std::string_view uri) {
  return uri.starts_with("about:") || uri.starts_with("data:") || uri.starts_with("blob:");
}

void HostLog(int error, const char* text) {
  if (error) host::log::Error("{}", text ? text : "");
  else host::log::Warning("{}", text ? text : "");
}

void HostReport(void* owner, int kind, const char* text, const char* address);

int HostNavigate(const char* target, int newWindow) {
  const std::string_view uri = target ? target : "";
  // One view, no pop-ups: a link meant for a new window opens in place.
  if (WebAddress::IsWebAddress(uri)) return newWindow ? JIB_WEBVIEW_LOAD_IN_PLACE : JIB_WEBVIEW_FOLLOW;
  // In-page documents are followed only within the page's own frames: "about:blank" in a frame is
  // followed, but the same address meant for a new window is refused.
  if (!newWindow && InPageScheme(uri)) return JIB_WEBVIEW_FOLLOW;
  host::log::Warning("The web view did not follow '{}': only http and https addresses are loaded", host::log::Address(uri));
  return JIB_WEBVIEW_REFUSE;
}

const JibWebViewHost kHost{&HostLog, &HostReport, &HostNavigate};

// The browser module, loaded on first use and kept for the process: GTK cannot be unloaded.
const JibWebViewModule* Module() {
  DesktopState& s = State();
  if (s.module || s.moduleFailed) return s.module;
  // Marked as failed in advance, so every early return below leaves it that way and later calls
  // give up without another dlopen. Success clears the mark, and so does Install while no module
  // is loaded.
  s.moduleFailed = true;
  const std::filesystem::path path = s.modulePath.empty() ? DesktopWebView::DefaultModulePath() : s.modulePath;
  // RTLD_NOW resolves the module's functions at once, so a missing one shows up here as a load
  // failure and not in the middle of a frame. RTLD_LOCAL keeps its symbols out of the lookup of
  // other libraries.
  void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    host::log::Error("The web view could not be loaded ({}); pages are not shown",
                     path.empty() ? "the executable's folder is unknown" : why ? why : path.string());
    return nullptr;
  }
  void* entry = dlsym(library, JIB_WEBVIEW_ENTRY);
  const JibWebViewModule* module =
      entry ? reinterpret_cast<JibWebViewEntry>(reinterpret_cast<std::uintptr_t>(entry))() : nullptr;
  // The abi number is compared before any function in the table is used, because a different
  // number means the layout may differ.
  if (!module || module->abi != JIB_WEBVIEW_ABI) {
    host::log::Error("'{}' is no web view of this build; pages are not shown", path.string());
    dlclose(library);
    return nullptr;
  }
  s.module = module;
  s.moduleFailed = false;
  return module;
}

// Both outcomes are remembered, so GTK is started at most once per process. The module keeps the
// pointer to kHost, which works because kHost is a constant with static lifetime.
bool StartGtk(const JibWebViewModule& module) {
  DesktopState& s = State();
  if (s.gtkStarted) return true;
  if (s.gtkFailed) return false;
  s.gtkStarted = module.start(&kHost) != 0;
  s.gtkFailed = !s.gtkStarted;
  return s.gtkStarted;
}

}  // namespace

struct DesktopWebView::Impl {
  std::string userAgent;
  bool transparent = false;
  void* view = nullptr;  // the module's view, made by Ensure
  WebViewMargins margins;
  bool visible = false;
  bool failed = false;  // the load in progress failed: its finish is not a page
  bool overflowLogged = false;
  std::vector<WebViewEvent> pending;
  // The width and height wanted are at least 1, so -1 matches no real rectangle and the first
  // Place goes through.
  int placed[4] = {-1, -1, -1, -1};  // x, y, width, height last given to the window

  ~Impl();
  // Makes the module's view; on failure says why in a few words.
  bool Ensure(std::string& why);
  void Place();
  void Push(WebViewEvent::Kind kind, std::string text);
  void Report(int kind, const char* text, const char* address);
};

namespace {

void HostReport(void* owner, int kind, const char* text, const char* address) {
  static_cast<DesktopWebView::Impl*>(owner)->Report(kind, text, address);
}

}  // namespace

DesktopWebView::Impl::~Impl() {
  // Leaves the list first, so PumpEvents cannot reach a dead view. A non-null `view` implies a
  // loaded module, as only Ensure sets it.
  std::erase(State().views, this);
  if (view) State().module->destroy(view);
}

void DesktopWebView::Impl::Push(WebViewEvent::Kind kind, std::string text) {
  // When the queue is full the newest event is dropped and the 256 already waiting stay in order.
  // The warning is given once until Poll has emptied the queue.
  if (pending.size() >= kMaxPendingEvents) {
    if (!overflowLogged) host::log::Warning("The web view's page reports faster than the game reads them; dropping some");
    overflowLogged = true;
    return;
  }
  pending.push_back({kind, std::move(text)});
}

// Turns a module report into a queued event. After an error the `failed` flag swallows the LOADED
// that follows, until the next STARTED or Load clears it. An error with null text sets the flag
// but queues nothing.
void DesktopWebView::Impl::Report(int kind, const char* text, const char* address) {
  const std::string said = text ? text : "";
  switch (kind) {
    case JIB_WEBVIEW_STARTED:
      failed = false;
      Push(WebViewEvent::Kind::Started, said);
      break;
    case JIB_WEBVIEW_LOADED:
      if (!failed) Push(WebViewEvent::Kind::Loaded, said);
      break;
    case JIB_WEBVIEW_ERROR:
      failed = true;  // the finish that follows is not a page
      if (text) Push(WebViewEvent::Kind::Error, said + " (" + host::log::Address(address ? address : "") + ")");
      break;
    case JIB_WEBVIEW_HTTP_ERROR:
      Push(WebViewEvent::Kind::HttpError, said);
      break;
    case JIB_WEBVIEW_MESSAGE:
      Push(WebViewEvent::Kind::Message, said);
      break;
    default:
      break;
  }
}

// Safe to repeat: an existing view returns at once. Module and GTK failures are remembered
// elsewhere, whereas a failed create is tried again on the next call. The window's X11 id is read
// only here, at creation.
bool DesktopWebView::Impl::Ensure(std::string& why) {
  if (view) return true;
  const JibWebViewModule* module = Module();
  if (!module) {
    why = "no web view in this installation";
    return false;
  }
  if (!StartGtk(*module)) {
    why = "no display for the web view";
    return false;
  }
  const GameWindowFrame frame = State().frameSource ? State().frameSource() : GameWindowFrame{};
  view = module->create(this, userAgent.c_str(), transparent ? 1 : 0, frame.x11Window);
  if (!view) why = "the web view could not be made";
  return view != nullptr;
}

// Example: a 1280x720 window at (100, 50) with a 2560x1440 screen gives a scale of 0.5. Margins of
// 200 left and right and 100 top and bottom become 100 and 50, so the view goes to (200, 100) with
// size 1080x620.
void DesktopWebView::Impl::Place() {
  if (!view) return;
  GameWindowFrame f = State().frameSource ? State().frameSource() : GameWindowFrame{};
  if (f.width <= 0 || f.height <= 0) f = {0, 0, host::Screen::width(), host::Screen::height(), f.x11Window};
  // Margins are screen pixels (the drawable); the window may count in other units.
  const double sx = static_cast<double>(f.width) / std::max(1, host::Screen::width());
  const double sy = static_cast<double>(f.height) / std::max(1, host::Screen::height());
  const int left = static_cast<int>(std::lround(margins.left * sx));
  const int top = static_cast<int>(std::lround(margins.top * sy));
  const int right = static_cast<int>(std::lround(margins.right * sx));
  const int bottom = static_cast<int>(std::lround(margins.bottom * sy));
  // Margins that use up the whole window leave a size of 1, never zero or less.
  const int want[4] = {f.x + left, f.y + top, std::max(1, f.width - left - right), std::max(1, f.height - top - bottom)};
  // PumpEvents comes here every frame, so an unchanged rectangle is not sent to the window again.
  if (std::equal(want, want + 4, placed)) return;
  std::copy(want, want + 4, placed);
  State().module->place(view, want[0], want[1], want[2], want[3]);
}

void DesktopWebView::Install(FrameSource frameOfGameWindow, std::filesystem::path module) {
  DesktopState& s = State();
  s.frameSource = std::move(frameOfGameWindow);
  // Until a module is loaded, another install looks again (it may name another module).
  if (!s.module) {
    s.modulePath = std::move(module);
    s.moduleFailed = false;
  }
  EmbeddedWebView::SetBackendFactory([](const EmbeddedWebView::Settings& settings) -> std::unique_ptr<WebViewBackend> {
    return std::make_unique<DesktopWebView>(settings.userAgent, settings.transparent);
  });
}

void DesktopWebView::PumpEvents() {
  if (!State().gtkStarted) return;
  // A started GTK implies a loaded module. Reports made during the pump are only queued, so no
  // game callback runs inside it and the list stays unchanged for the loop below.
  State().module->pump(kMaxIterationsPerFrame);
  for (Impl* impl : State().views)
    if (impl->visible) impl->Place();
}

bool DesktopWebView::gtkStarted() { return State().gtkStarted; }

std::filesystem::path DesktopWebView::DefaultModulePath() {
  std::error_code ec;
  // The error_code overload reports failure without throwing; Module turns the resulting empty
  // path into a logged error.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path() / kModuleFile;
}

DesktopWebView::DesktopWebView(std::string userAgent, bool transparent) : impl_(std::make_unique<Impl>()) {
  impl_->userAgent = std::move(userAgent);
  impl_->transparent = transparent;
  State().views.push_back(impl_.get());
}

DesktopWebView::~DesktopWebView() = default;

void DesktopWebView::Load(const std::string& url) {
  std::string why;
  if (!impl_->Ensure(why)) {
    // The failure takes the same queue as a page's own errors, so the caller learns of it through
    // Poll.
    impl_->Push(WebViewEvent::Kind::Error, why + " (" + url + ")");
    return;
  }
  impl_->failed = false;
  State().module->load(impl_->view, url.c_str());
}

void DesktopWebView::SetMargins(const WebViewMargins& margins) {
  impl_->margins = margins;
  // A hidden view only stores its margins; SetVisibility places it before it is shown.
  if (impl_->visible) impl_->Place();
}

void DesktopWebView::SetVisibility(bool visible) {
  impl_->visible = visible;
  std::string why;
  // Hiding a view that was never made must not load the module, so it ends here. The wish is
  // already stored in `visible`.
  if (!impl_->view && (!visible || !impl_->Ensure(why))) return;
  // Placed before it is shown, so the window does not appear at an outdated position first.
  if (visible) impl_->Place();
  State().module->show(impl_->view, visible ? 1 : 0);
}

void DesktopWebView::Poll(std::vector<WebViewEvent>& out) {
  if (impl_->pending.empty()) return;
  // Events are appended in the order they came, and whatever `out` already holds is kept.
  for (WebViewEvent& e : impl_->pending) out.push_back(std::move(e));
  impl_->pending.clear();
  impl_->overflowLogged = false;
}

}  // namespace Tavrel::Lumbrix
