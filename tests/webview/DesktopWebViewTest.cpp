// The desktop web view through its loadable module: nothing of WebKit or GTK is mapped until a
// page is opened; the shipped panel then shows a loopback page in a real browser view and hears
// its script; a missing or foreign module, or no display, is a load error of the page. Each
// group runs in a process of its own (what a module maps stays mapped); the page needs a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/scene/Screen.h"
#include "kit/web/DesktopWebView.h"
#include "kit/web/EmbeddedWebView.h"
#include "kit/web/WebViewController.h"
#include "tests/kit/web/LoopbackServer.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogLevel;
using Tavrel::Lumbrix::DesktopWebView;
using Tavrel::Lumbrix::EmbeddedWebView;
using Tavrel::Lumbrix::GameWindowFrame;
using Tavrel::Lumbrix::WebViewController;

// The libraries the browser view brings; none belongs in a process that has shown no page.
bool MapsBrowserLibraries() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    for (std::string_view name : {"libwebkit2gtk", "libjavascriptcoregtk", "libgtk-3", "jibstack-webview"})
      if (line.find(name) != std::string::npos) return true;
  return false;
}

void InstallDesktop(const std::filesystem::path& module) {
  DesktopWebView::Install([] { return GameWindowFrame{0, 0, 1280, 720, 0}; }, module);
}

class DesktopWebViewTest : public jibtest::GameTest {
 protected:
  DesktopWebViewTest() : previousRoot(host::Resources::Root()) {
    host::Resources::SetRoot(jibtest::ContentDir());
    host::Screen::SetSize(1280, 720);
  }
  ~DesktopWebViewTest() override {
    host::Resources::SetRoot(previousRoot);
    EmbeddedWebView::SetBackendFactory(nullptr);
  }

  // A frame of the window loop: the view's GTK work, then the runtime.
  void Frame() {
    DesktopWebView::PumpEvents();
    Tick();
  }

  // A view with every report recorded, as a panel makes it.
  EmbeddedWebView* MakeView() {
    EmbeddedWebView* view = rt().CreateObject("View")->AddComponent<EmbeddedWebView>();
    EmbeddedWebView::Settings s;
    s.onError = [this](const std::string& why) { errors.push_back(why); };
    s.onLoaded = [this](const std::string& url) { loaded.push_back(url); };
    view->Init(std::move(s));
    return view;
  }

  std::filesystem::path previousRoot;
  std::vector<std::string> errors;
  std::vector<std::string> loaded;
};

TEST_F(DesktopWebViewTest, TheShippedPanelShowsAPageAndHearsItsScriptLoadingTheBrowserOnlyThen) {
  InstallDesktop(JIB_WEBVIEW_MODULE);
  host::LogCapture log;
  jibtest::LoopbackServer server;
  const host::Object* panel = host::Resources::LoadTemplate("Prefabs/Kit/WebViewPanel");
  ASSERT_NE(panel, nullptr);
  WebViewController* controller = rt().Instantiate(*panel)->GetComponent<WebViewController>();
  ASSERT_NE(controller, nullptr);
  for (int i = 0; i < 10; ++i) Frame();
  ASSERT_TRUE(controller->webView);
  EXPECT_FALSE(DesktopWebView::gtkStarted()) << "a panel that has shown nothing starts no browser";
  EXPECT_FALSE(MapsBrowserLibraries());

  const std::string url = server.Url("/message.html");
  controller->OpenURL(url, "Site safety");
  const std::string heard = std::string("CallFromJS[") + jibtest::LoopbackServer::kMessage + "]";
  ASSERT_TRUE(jibtest::RunUntil([this] { Frame(); },
                                [&] { return controller->webView->GetVisibility() && log.Has(LogLevel::Info, heard); },
                                30000))
      << "the page did not load in the browser view";
  EXPECT_TRUE(log.Has(LogLevel::Info, "CallOnLoaded[" + url + "]"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(DesktopWebView::gtkStarted());
  EXPECT_TRUE(MapsBrowserLibraries());
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/message.html"}));

  controller->CloseWebButton_OnClick();
  EXPECT_FALSE(controller->webView->GetVisibility());
  Frame();
}

// A module that cannot be used: the page reports a load error, the browser is never started, and
// a later install may name a good one.
TEST_F(DesktopWebViewTest, AModuleThatCannotBeUsedIsALoadErrorOfThePage) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("jib-webview-modules-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path text = dir / "notes.so";
  std::ofstream(text) << "not a library\n";
  struct Case {
    std::filesystem::path module;
    const char* logged;
  };
  const Case cases[] = {
      {dir / "absent.so", "The web view could not be loaded"},
      {text, "The web view could not be loaded"},
      {JIB_OTHER_BUILD_MODULE, "is no web view of this build"},
      {JIB_NO_ENTRY_MODULE, "is no web view of this build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module.string());
    errors.clear();
    host::LogCapture log;
    InstallDesktop(c.module);
    EmbeddedWebView* view = MakeView();
    view->LoadURL("http://127.0.0.1:9/page.html");
    view->SetVisibility(true);
    Frame();
    EXPECT_EQ(errors, (std::vector<std::string>{"no web view in this installation (http://127.0.0.1:9/page.html)"}));
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, c.logged));
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one failure is logged once";
    EXPECT_FALSE(DesktopWebView::gtkStarted());
    view->SetVisibility(false);
    rt().Destroy(&view->gameObject());
    Tick();
  }
  EXPECT_FALSE(MapsBrowserLibraries());
  std::filesystem::remove_all(dir);
}

TEST_F(DesktopWebViewTest, WithoutADisplayThePageIsALoadError) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  InstallDesktop(JIB_WEBVIEW_MODULE);
  host::LogCapture log;
  EmbeddedWebView* view = MakeView();
  view->LoadURL("http://127.0.0.1:9/page.html");
  view->LoadURL("http://127.0.0.1:9/again.html");
  Frame();
  EXPECT_EQ(errors, (std::vector<std::string>{"no display for the web view (http://127.0.0.1:9/page.html)",
                                              "no display for the web view (http://127.0.0.1:9/again.html)"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_FALSE(DesktopWebView::gtkStarted());
  EXPECT_TRUE(loaded.empty());
}

}  // namespace
