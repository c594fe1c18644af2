#pragma once
// The boundary between the game and its desktop browser view. The view (WebKitGTK in a GTK
// window) is built as a module of its own, jibstack-webview.so beside the binary, so the binary
// links none of WebKitGTK, JavaScriptCore or GTK and loads them only when a page is first opened
// (see DesktopWebView). The two sides speak plain C through the tables below: the module keeps
// no copy of the engine, so it logs, reports and asks about addresses through the host's table.
//
// Threads: main thread only, on both sides.

extern "C" {

// Raised whenever either table changes; a module built for another value is refused.
#define JIB_WEBVIEW_ABI 1

// What a view reports; the numbers are those of WebViewEvent::Kind.
enum JibWebViewEventKind {
  JIB_WEBVIEW_STARTED = 0,     // text: the address
  JIB_WEBVIEW_LOADED = 1,      // text: the address
  JIB_WEBVIEW_ERROR = 2,       // text: why (null: abandoned for the next load); address: what failed
  JIB_WEBVIEW_HTTP_ERROR = 3,  // text: "HTTP <status>"
  JIB_WEBVIEW_MESSAGE = 4,     // text: the script message
};

// What the view does with a navigation it was asked to decide.
enum JibWebViewNavigation {
  JIB_WEBVIEW_FOLLOW = 0,         // let it happen
  JIB_WEBVIEW_REFUSE = 1,         // ignore it
  JIB_WEBVIEW_LOAD_IN_PLACE = 2,  // ignore it, and load its address in this view instead
};

struct JibWebViewHost {
  // A log line (error != 0: an error, else a warning). The text is the module's own words.
  void (*log)(int error, const char* text);
  // Something a view observed; owner is what was given to create. address may be null.
  void (*report)(void* owner, int kind, const char* text, const char* address);
  // A page asks to go to uri, in its own frame (newWindow == 0) or a new window: a JibWebViewNavigation.
  int (*navigate)(const char* uri, int newWindow);
};

struct JibWebViewModule {
  int abi;  // JIB_WEBVIEW_ABI of the module's build
  // Starts GTK once, with the host's table (kept for the module's lifetime). 0: no usable display.
  int (*start)(const JibWebViewHost* host);
  // A hidden view in a window of its own, made transient for the X11 window x11Parent (0: kept
  // above all). userAgent "" keeps the view's own. Null when it cannot be made.
  void* (*create)(void* owner, const char* userAgent, int transparent, unsigned long x11Parent);
  void (*destroy)(void* view);
  void (*load)(void* view, const char* url);
  // The view's window in desktop coordinates.
  void (*place)(void* view, int x, int y, int width, int height);
  void (*show)(void* view, int visible);
  // GTK's pending work without blocking, at most maxIterations main-loop iterations.
  void (*pump)(int maxIterations);
};

// The module's one exported symbol.
typedef const JibWebViewModule* (*JibWebViewEntry)(void);
#define JIB_WEBVIEW_ENTRY "jib_webview_module"
}
