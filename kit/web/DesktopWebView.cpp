#include "kit/web/DesktopWebView.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Screen.h"
#include "kit/web/EmbeddedWebView.h"
#include "kit/web/WebAddress.h"

// Last: X11's headers define macros (Bool, None, Status) that would clash with ours.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace Tavrel::Lumbrix {

namespace {

// The name pages post to: window.webkit.messageHandlers.lumbrix.postMessage(text).
constexpr const char* kMessageHandler = "lumbrix";
// Bounds on what one frame does and keeps: a busy page cannot stall the game or grow the queue.
constexpr int kMaxIterationsPerFrame = 200;
constexpr std::size_t kMaxPendingEvents = 256;

struct DesktopState {
  DesktopWebView::FrameSource frameSource;
  bool gtkStarted = false;
  bool gtkFailed = false;
  std::vector<DesktopWebView::Impl*> views;
};

DesktopState& State() {
  static DesktopState state;
  return state;
}

bool StartGtk() {
  DesktopState& s = State();
  if (s.gtkStarted) return true;
  if (s.gtkFailed) return false;
  // The game window is an X11 window (SDL's default); a GTK window on the same server can be
  // placed over it in the same coordinates.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(nullptr, nullptr)) {
    s.gtkFailed = true;
    host::log::Error("The web view could not start GTK (no usable display); pages are not shown");
    return false;
  }
  s.gtkStarted = true;
  return true;
}

// Schemes a page may navigate its frames to besides http and https: in-page documents only.
bool InPageScheme(std::string_view uri) {
  return uri.starts_with("about:") || uri.starts_with("data:") || uri.starts_with("blob:");
}

}  // namespace

struct DesktopWebView::Impl {
  std::string userAgent;
  bool transparent = false;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebViewMargins margins;
  bool visible = false;
  bool failed = false;  // the load in progress failed: its finish is not a page
  bool overflowLogged = false;
  std::vector<WebViewEvent> pending;
  int placed[4] = {-1, -1, -1, -1};  // x, y, width, height last given to the window

  ~Impl();
  bool Ensure();
  void Place();
  void Push(WebViewEvent::Kind kind, std::string text);

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static void OnScriptMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }  // closed by the panel only
};

DesktopWebView::Impl::~Impl() {
  std::erase(State().views, this);
  if (view) g_signal_handlers_disconnect_by_data(view, this);
  if (content) g_signal_handlers_disconnect_by_data(content, this);
  if (window) gtk_widget_destroy(window);
  if (content) g_object_unref(content);
}

void DesktopWebView::Impl::Push(WebViewEvent::Kind kind, std::string text) {
  if (pending.size() >= kMaxPendingEvents) {
    if (!overflowLogged) host::log::Warning("The web view's page reports faster than the game reads them; dropping some");
    overflowLogged = true;
    return;
  }
  pending.push_back({kind, std::move(text)});
}

bool DesktopWebView::Impl::Ensure() {
  if (window) return true;
  if (!StartGtk()) return false;

  content = webkit_user_content_manager_new();
  g_signal_connect(content, (std::string("script-message-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(&Impl::OnScriptMessage), this);
  webkit_user_content_manager_register_script_message_handler(content, kMessageHandler);
  view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
  if (!userAgent.empty()) webkit_settings_set_user_agent(webkit_web_view_get_settings(view), userAgent.c_str());
  if (transparent) {
    const GdkRGBA clear{0.0, 0.0, 0.0, 0.0};
    webkit_web_view_set_background_color(view, &clear);
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(&Impl::OnLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(&Impl::OnLoadFailed), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&Impl::OnDecidePolicy), this);

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_title(w, "Web page");
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_skip_taskbar_hint(w, TRUE);
  gtk_window_set_skip_pager_hint(w, TRUE);
  g_signal_connect(window, "delete-event", G_CALLBACK(&Impl::OnDelete), this);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_realize(window);

  const GameWindowFrame frame = State().frameSource ? State().frameSource() : GameWindowFrame{};
  GdkDisplay* display = gdk_display_get_default();
  GdkWindow* parent = nullptr;
  if (frame.x11Window != 0 && GDK_IS_X11_DISPLAY(display))
    parent = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(frame.x11Window));
  if (parent) {
    gdk_window_set_transient_for(gtk_widget_get_window(window), parent);
    g_object_unref(parent);
  } else {
    gtk_window_set_keep_above(w, TRUE);
  }
  return true;
}

void DesktopWebView::Impl::Place() {
  if (!window) return;
  GameWindowFrame f = State().frameSource ? State().frameSource() : GameWindowFrame{};
  if (f.width <= 0 || f.height <= 0) f = {0, 0, host::Screen::width(), host::Screen::height(), f.x11Window};
  // Margins are screen pixels (the drawable); the window may count in other units.
  const double sx = static_cast<double>(f.width) / std::max(1, host::Screen::width());
  const double sy = static_cast<double>(f.height) / std::max(1, host::Screen::height());
  const int left = static_cast<int>(std::lround(margins.left * sx));
  const int top = static_cast<int>(std::lround(margins.top * sy));
  const int right = static_cast<int>(std::lround(margins.right * sx));
  const int bottom = static_cast<int>(std::lround(margins.bottom * sy));
  const int want[4] = {f.x + left, f.y + top, std::max(1, f.width - left - right), std::max(1, f.height - top - bottom)};
  if (std::equal(want, want + 4, placed)) return;
  std::copy(want, want + 4, placed);
  gtk_window_move(GTK_WINDOW(window), want[0], want[1]);
  gtk_window_resize(GTK_WINDOW(window), want[2], want[3]);
}

void DesktopWebView::Impl::OnLoadChanged(WebKitWebView* v, WebKitLoadEvent event, gpointer self) {
  auto* impl = static_cast<Impl*>(self);
  const char* uri = webkit_web_view_get_uri(v);
  const std::string address = uri ? uri : "";
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      impl->failed = false;
      impl->Push(WebViewEvent::Kind::Started, address);
      break;
    case WEBKIT_LOAD_COMMITTED: {
      WebKitWebResource* resource = webkit_web_view_get_main_resource(v);
      WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
      const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
      if (status >= 400) impl->Push(WebViewEvent::Kind::HttpError, "HTTP " + std::to_string(status));
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      if (!impl->failed) impl->Push(WebViewEvent::Kind::Loaded, address);
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
  }
}

gboolean DesktopWebView::Impl::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  auto* impl = static_cast<Impl*>(self);
  impl->failed = true;  // the finish that follows is not a page
  // A load abandoned for the next one is no error of the page.
  if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    impl->Push(WebViewEvent::Kind::Error, std::string(error ? error->message : "load failed") + " (" +
                                              host::log::Address(uri ? uri : "") + ")");
  return TRUE;  // no built-in error page: the panel keeps the view hidden
}

gboolean DesktopWebView::Impl::OnDecidePolicy(WebKitWebView* v, WebKitPolicyDecision* decision,
                                              WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
      return FALSE;
    host::log::Warning("The web view does not download files; a reply it cannot show was ignored");
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = target ? target : "";
  if (WebAddress::IsWebAddress(uri)) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // One view, no pop-ups: a link meant for a new window opens in place.
      webkit_policy_decision_ignore(decision);
      webkit_web_view_load_uri(v, uri.c_str());
      return TRUE;
    }
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && InPageScheme(uri)) return FALSE;
  host::log::Warning("The web view did not follow '{}': only http and https addresses are loaded",
                     host::log::Address(uri));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void DesktopWebView::Impl::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* text = value ? jsc_value_to_string(value) : nullptr;
  static_cast<Impl*>(self)->Push(WebViewEvent::Kind::Message, text ? text : "");
  g_free(text);
}

void DesktopWebView::Install(FrameSource frameOfGameWindow) {
  State().frameSource = std::move(frameOfGameWindow);
  EmbeddedWebView::SetBackendFactory([](const EmbeddedWebView::Settings& s) -> std::unique_ptr<WebViewBackend> {
    return std::make_unique<DesktopWebView>(s.userAgent, s.transparent);
  });
}

void DesktopWebView::PumpEvents() {
  if (!State().gtkStarted) return;
  for (int i = 0; i < kMaxIterationsPerFrame && g_main_context_pending(nullptr); ++i)
    g_main_context_iteration(nullptr, FALSE);
  for (Impl* impl : State().views)
    if (impl->visible) impl->Place();
}

bool DesktopWebView::gtkStarted() { return State().gtkStarted; }

DesktopWebView::DesktopWebView(std::string userAgent, bool transparent) : impl_(std::make_unique<Impl>()) {
  impl_->userAgent = std::move(userAgent);
  impl_->transparent = transparent;
  State().views.push_back(impl_.get());
}

DesktopWebView::~DesktopWebView() = default;

void DesktopWebView::Load(const std::string& url) {
  if (!impl_->Ensure()) {
    impl_->Push(WebViewEvent::Kind::Error, "no display for the web view (" + url + ")");
    return;
  }
  impl_->failed = false;
  webkit_web_view_load_uri(impl_->view, url.c_str());
}

void DesktopWebView::SetMargins(const WebViewMargins& margins) {
  impl_->margins = margins;
  if (impl_->visible) impl_->Place();
}

void DesktopWebView::SetVisibility(bool visible) {
  impl_->visible = visible;
  if (!impl_->window && (!visible || !impl_->Ensure())) return;
  if (visible) {
    impl_->Place();
    gtk_widget_show(impl_->window);
  } else {
    gtk_widget_hide(impl_->window);
  }
}

void DesktopWebView::Poll(std::vector<WebViewEvent>& out) {
  if (impl_->pending.empty()) return;
  for (WebViewEvent& e : impl_->pending) out.push_back(std::move(e));
  impl_->pending.clear();
  impl_->overflowLogged = false;
}

}  // namespace Tavrel::Lumbrix
