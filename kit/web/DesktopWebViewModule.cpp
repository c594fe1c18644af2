// The desktop browser view as a loadable module (jibstack-webview.so): a WebKitGTK view in a
// borderless GTK window. Everything the game decides (where the window goes, which addresses are
// followed, what is queued and logged) stays in the binary; this side only drives GTK and WebKit.
#include <string>

#include "kit/web/DesktopWebViewModule.h"

// Last: X11's headers define macros (Bool, None, Status) that would clash with ours.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

// The name pages post to: window.webkit.messageHandlers.lumbrix.postMessage(text).
constexpr const char* kMessageHandler = "lumbrix";

// Set by Start before any view can exist, since Create refuses until gStarted is true. The
// callbacks therefore use it without a null check.
const JibWebViewHost* gHost = nullptr;
bool gStarted = false;
bool gFailed = false;

// The address of this object is the data pointer of the signal handlers, so it must not move or be
// freed while they are connected.
struct View {
  void* owner = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* web = nullptr;
  WebKitUserContentManager* content = nullptr;

  void Report(int kind, const char* text, const char* address = nullptr) const {
    gHost->report(owner, kind, text, address);
  }
};

// A failed GTK start is final, while a null host is merely refused and may be followed by a proper
// call. A repeated start after success returns 1 and keeps the first host table. The backend
// preference must come before gtk_init_check, which opens the display.
int Start(const JibWebViewHost* host) {
  if (gStarted) return 1;
  if (gFailed || !host) return 0;
  gHost = host;
  // The game window is an X11 window (SDL's default); a GTK window on the same server can be
  // placed over it in the same coordinates.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(nullptr, nullptr)) {
    gFailed = true;
    gHost->log(1, "The web view could not start GTK (no usable display); pages are not shown");
    return 0;
  }
  gStarted = true;
  return 1;
}

void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer self) {
  auto* view = static_cast<View*>(self);
  const char* uri = webkit_web_view_get_uri(web);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      view->Report(JIB_WEBVIEW_STARTED, uri ? uri : "");
      break;
    case WEBKIT_LOAD_COMMITTED: {
      WebKitWebResource* resource = webkit_web_view_get_main_resource(web);
      WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
      // The response is known once the load is committed. A status of 404 is reported as "HTTP
      // 404", and the page goes on loading, so a finish may still follow. Without a response the
      // status counts as 0 and nothing is reported.
      const guint status = response ? webkit_uri_response_get_status_code(response) : 0;
      if (status >= 400) view->Report(JIB_WEBVIEW_HTTP_ERROR, ("HTTP " + std::to_string(status)).c_str());
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      view->Report(JIB_WEBVIEW_LOADED, uri ? uri : "");
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
  }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  // A load abandoned for the next one is no error of the page; the host still learns that the
  // finish that follows is not a page.
  const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  static_cast<View*>(self)->Report(JIB_WEBVIEW_ERROR, cancelled ? nullptr : error ? error->message : "load failed",
                                   uri ? uri : "");
  return TRUE;  // no built-in error page: the panel keeps the view hidden
}

// Returning TRUE tells WebKit that the decision was made here; FALSE leaves it to the default
// handling, which lets it proceed. Responses are dealt with first because only the other two
// decision types can be cast to a navigation decision.
gboolean OnDecidePolicy(WebKitWebView* web, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
      return FALSE;
    gHost->log(0, "The web view does not download files; a reply it cannot show was ignored");
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Copied because the address is needed again after the decision has been ignored, and the
  // original string belongs to the request.
  const std::string uri = target ? target : "";
  switch (gHost->navigate(uri.c_str(), type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? 1 : 0)) {
    case JIB_WEBVIEW_FOLLOW:
      return FALSE;
    case JIB_WEBVIEW_LOAD_IN_PLACE:
      webkit_policy_decision_ignore(decision);
      // This load asks for a decision of its own, now as an ordinary navigation, which the host
      // answers with FOLLOW for a web address, so it does not go round in circles.
      webkit_web_view_load_uri(web, uri.c_str());
      return TRUE;
    // Any answer other than the two above refuses, so an unexpected number cannot cause a
    // navigation.
    default:
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
}

void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // jsc_value_to_string returns a new string that must be freed here. That can happen right after
  // Report, since the host copies the text into its own string. g_free accepts null.
  gchar* text = value ? jsc_value_to_string(value) : nullptr;
  static_cast<View*>(self)->Report(JIB_WEBVIEW_MESSAGE, text ? text : "");
  g_free(text);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }  // closed by the panel only

void* Create(void* owner, const char* userAgent, int transparent, unsigned long x11Parent) {
  if (!gStarted) return nullptr;
  auto* view = new View{owner};
  view->content = webkit_user_content_manager_new();
  // Connected before the handler name is registered, so no message can arrive without a listener.
  // The part after "::" must be the registered name.
  g_signal_connect(view->content, (std::string("script-message-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(&OnScriptMessage), view);
  webkit_user_content_manager_register_script_message_handler(view->content, kMessageHandler);
  // The content manager can only be given to a web view at construction, so it has to be made
  // first.
  view->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(view->content));
  if (userAgent && *userAgent) webkit_settings_set_user_agent(webkit_web_view_get_settings(view->web), userAgent);
  if (transparent) {
    const GdkRGBA clear{0.0, 0.0, 0.0, 0.0};
    webkit_web_view_set_background_color(view->web, &clear);
  }
  g_signal_connect(view->web, "load-changed", G_CALLBACK(&OnLoadChanged), view);
  g_signal_connect(view->web, "load-failed", G_CALLBACK(&OnLoadFailed), view);
  g_signal_connect(view->web, "decide-policy", G_CALLBACK(&OnDecidePolicy), view);

  view->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(view->window);
  gtk_window_set_title(w, "Web page");
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_skip_taskbar_hint(w, TRUE);
  gtk_window_set_skip_pager_hint(w, TRUE);
  g_signal_connect(view->window, "delete-event", G_CALLBACK(&OnDelete), view);
  gtk_container_add(GTK_CONTAINER(view->window), GTK_WIDGET(view->web));
  gtk_widget_show(GTK_WIDGET(view->web));
  // Realizing creates the underlying GdkWindow without showing it; gtk_widget_get_window below
  // would return null otherwise.
  gtk_widget_realize(view->window);

  GdkDisplay* display = gdk_display_get_default();
  GdkWindow* parent = nullptr;
  // The X11 calls are valid only on an X11 display, and GTK may have fallen back to another
  // backend. In that case, or when the game's window cannot be wrapped, `parent` stays null and
  // the view is kept above all windows.
  if (x11Parent != 0 && GDK_IS_X11_DISPLAY(display))
    parent = gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(x11Parent));
  if (parent) {
    gdk_window_set_transient_for(gtk_widget_get_window(view->window), parent);
    // Releases only the wrapper made above, not the game's window itself.
    g_object_unref(parent);
  } else {
    gtk_window_set_keep_above(w, TRUE);
  }
  return view;
}

void Destroy(void* handle) {
  auto* view = static_cast<View*>(handle);
  if (!view) return;
  // Handlers go first, so that tearing down the window cannot call back with a View about to be
  // freed. Destroying the window takes the web view inside it along, and the reference from
  // webkit_user_content_manager_new is released after that.
  if (view->web) g_signal_handlers_disconnect_by_data(view->web, view);
  if (view->content) g_signal_handlers_disconnect_by_data(view->content, view);
  if (view->window) gtk_widget_destroy(view->window);
  if (view->content) g_object_unref(view->content);
  delete view;
}

void Load(void* handle, const char* url) { webkit_web_view_load_uri(static_cast<View*>(handle)->web, url); }

void Place(void* handle, int x, int y, int width, int height) {
  GtkWindow* w = GTK_WINDOW(static_cast<View*>(handle)->window);
  gtk_window_move(w, x, y);
  // GTK needs sizes above zero here; the host's Place guarantees at least 1 for both.
  gtk_window_resize(w, width, height);
}

void Show(void* handle, int visible) {
  GtkWidget* window = static_cast<View*>(handle)->window;
  if (visible) gtk_widget_show(window);
  else gtk_widget_hide(window);
}

void Pump(int maxIterations) {
  if (!gStarted) return;
  // Stops as soon as nothing is pending, and FALSE keeps an iteration from waiting. Work beyond
  // the limit stays pending for the next call.
  for (int i = 0; i < maxIterations && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

// Filled by position, so the order must match the fields of JibWebViewModule exactly.
const JibWebViewModule kModule{JIB_WEBVIEW_ABI, &Start, &Create, &Destroy, &Load, &Place, &Show, &Pump};

}  // namespace

// C linkage keeps the plain name that the host passes to dlsym, and default visibility exports it
// even if the build hides symbols. The table is a constant of the module, so the pointer holds
// while the module stays loaded.
extern "C" __attribute__((visibility("default"))) const JibWebViewModule* jib_webview_module() { return &kModule; }
