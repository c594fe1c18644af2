// The shipped web panel template: its references resolve, its header sets the view's top margin
// and its two buttons reach the controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Text.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "kit/web/EmbeddedWebView.h"
#include "kit/web/SystemBrowser.h"
#include "kit/web/WebViewController.h"
#include "tests/kit/web/LoopbackServer.h"
#include "tests/support/GameFixture.h"

namespace {

using Tavrel::Lumbrix::SystemBrowser;
using Tavrel::Lumbrix::WebViewController;
using Tavrel::Lumbrix::WebViewMargins;

// Fixture that points the resource root at the shipped content and swaps the browser launcher for
// a recorder, so a test can load the real template and read back the command line a button press
// would have run.
class WebViewPanelContentTest : public jibtest::GameTest {
 protected:
  // The old root is read in the initialiser list, before the body replaces it, so the destructor
  // can put it back for later tests.
  WebViewPanelContentTest() : previousRoot(host::Resources::Root()) {
    host::Resources::SetRoot(jibtest::ContentDir());
    SystemBrowser::SetLauncher([this](const std::vector<std::string>& argv) {
      launches.push_back(argv);
      // Reports success to the caller, though no process is started.
      return true;
    });
  }
  ~WebViewPanelContentTest() override { host::Resources::SetRoot(previousRoot); }

  // Returns null when the template can't be loaded. The one tick lets the new panel run a frame
  // before its controller is inspected.
  WebViewController* Instantiate() {
    const host::Object* panel = host::Resources::LoadTemplate("Prefabs/Kit/WebViewPanel");
    if (!panel) return nullptr;
    host::Object* made = rt().Instantiate(*panel);
    Tick();
    return made->GetComponent<WebViewController>();
  }
  // Null covers both a missing object and one without a Button, so callers check the result before
  // pressing.
  host::Button* FindButton(const char* name) {
    host::Object* o = rt().Find(name);
    return o ? o->GetComponent<host::Button>() : nullptr;
  }

  std::filesystem::path previousRoot;
  std::vector<std::vector<std::string>> launches;
};

TEST_F(WebViewPanelContentTest, TheTemplateWiresTheControllerAndItsButtons) {
  // Set before the panel is made, as the expected top margin depends on this height: 96 * 720 /
  // 1080 = 64.
  host::Screen::SetSize(1280, 720);
  jibtest::LoopbackServer server;
  WebViewController* controller = Instantiate();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->panelTween && controller->pageTitle && controller->header && controller->safeArea &&
              controller->webViewCanvas && controller->webView);
  // A 96-unit header on a 720-pixel screen laid out for 1080: 64 pixels; the safe area is whole.
  EXPECT_EQ(controller->webView->margins(), (WebViewMargins{0, 64, 0, 0}));

  const std::string url = server.Url("/page.html");
  controller->OpenURL(url, "Site safety");
  EXPECT_EQ(controller->pageTitle->text, "Site safety");
  // The view isn't expected to show at once, so frames are ticked until it does.
  ASSERT_TRUE(jibtest::RunUntil([this] { Tick(); }, [&] { return controller->webView->GetVisibility(); }));

  host::Button* browser = FindButton("BrowserButton");
  host::Button* close = FindButton("CloseButton");
  ASSERT_TRUE(browser && close);
  Tick(30);  // the panel has faded in and its buttons take touches
  browser->Press();
  // Comparing the whole list also proves that nothing was launched before the press and that it
  // launched just once.
  EXPECT_EQ(launches, (std::vector<std::vector<std::string>>{{"xdg-open", url}}));
  // No tick follows, so both effects must happen within the press itself.
  close->Press();
  EXPECT_TRUE(controller->closedWebview);
  EXPECT_FALSE(controller->webView->GetVisibility());
}

}  // namespace
