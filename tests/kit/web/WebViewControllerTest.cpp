// The in-app web panel on a real runtime: its margins, the load-then-show sequence against a
// loopback HTTP server, closing, the browser button and the orientation calls it makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Text.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "kit/web/DeviceOrientation.h"
#include "kit/web/EmbeddedWebView.h"
#include "kit/web/SystemBrowser.h"
#include "kit/web/WebViewController.h"
#include "tests/kit/web/LoopbackServer.h"
#include "tests/support/HostileTexts.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogLevel;
using host::Vec2;
using Tavrel::Lumbrix::DeviceOrientation;
using Tavrel::Lumbrix::EmbeddedWebView;
using Tavrel::Lumbrix::SystemBrowser;
using Tavrel::Lumbrix::TweenAlpha_LX;
using Tavrel::Lumbrix::WebViewController;
using Tavrel::Lumbrix::WebViewMargins;
using Direction = Tavrel::Lumbrix::AnimationOrTween_LX::Direction;

// Two layers are checked here: a table feeds the margin arithmetic directly, and a fixture builds
// the canvas, header, safe area and tween that the controller reads, then drives it as buttons and
// callers would. The references must be wired before the first Tick, since the controller makes
// its view in that frame. Loads finish only while frames run, so the tests wait for the handlers'
// log lines and then look at the view, the panel, the recorded orientation calls or the recorded
// launches.
struct MarginCase {
  float headerHeight;  // canvas units
  float scaleFactor;
  float pixelHeight;
  float safeAreaTop;   // upper anchor's y
  int top;
};
constexpr MarginCase kMargins[] = {
    // header  scale  pixels  safe top   top margin
    {33.3f,    1.5f,  1080.0f, 1.0f,     49},   // 49.95 truncated; a full safe area adds 0
    {0.0f,     1.5f,  1080.0f, 0.75f,    270},  // the strip above the safe area
    {33.3f,    1.5f,  1080.0f, 0.75f,    319},
    {20.6f,    1.0f,  100.0f,  0.995f,   20},   // 20.6 + 0.5 would make 21 if summed first
    {60.0f,    0.5f,  1080.0f, 0.95f,    84},   // a notch: 30 + 54
    {33.3f,    0.0f,  0.0f,    0.75f,    0},
};

// The margin is the header height times the scale plus the share of the screen above the safe
// area. For the third row, 33.3 x 1.5 = 49.95 gives 49 and (1 - 0.75) x 1080 gives 270, together
// 319.
TEST(WebViewMargins, EachTermOfTheTopMarginIsTruncatedOnItsOwn) {
  for (const MarginCase& c : kMargins)
    EXPECT_EQ(WebViewController::TopMargin(c.headerHeight, c.scaleFactor, c.pixelHeight, c.safeAreaTop), c.top)
        << c.headerHeight << " x " << c.scaleFactor << ", " << c.pixelHeight << " at " << c.safeAreaTop;
}

// The calls are kept statically and pile up until ClearCalls, so a test that wants only its latest
// step must clear them first. As text, a whole sequence can be compared with its order.
std::vector<std::string> OrientationCalls() {
  std::vector<std::string> out;
  for (const DeviceOrientation::Call& c : DeviceOrientation::calls()) out.push_back(DeviceOrientation::Describe(c));
  return out;
}

// The panel as a scene would hold it: a canvas at scale 1.5, a faded-out panel with its header
// bar (33.3 units high) and title, and a safe area whose top is at 0.75 of the screen.
class WebPanelTest : public jibtest::GameTest {
 protected:
  WebPanelTest() {
    host::Screen::SetSize(1920, 1080);
    host::Object* canvasObject = Make("WebCanvas");
    host::RectTransform::Ensure(*canvasObject);
    canvas = canvasObject->AddComponent<host::Canvas>();
    // With a constant pixel size the factor stays 1.5 whatever the screen measures, so the
    // header's part of the margin remains 49 when a test resizes the screen.
    canvas->scaleMode = host::Canvas::ScaleMode::ConstantPixelSize;
    canvas->SetScaleFactor(1.5f);

    panel = Make("WebPanel", &canvasObject->transform());
    host::RectTransform::Ensure(*panel);
    group = panel->AddComponent<host::CanvasGroup>();
    group->alpha = 0.0f;
    tween = panel->AddComponent<TweenAlpha_LX>();
    tween->from = 0.0f;
    tween->to = 1.0f;
    tween->duration = 0.25f;
    // The tween starts disabled, so finding it enabled later shows that opening the panel started
    // it.
    tween->SetEnabled(false);

    host::Object* headerObject = Make("Header", &panel->transform());
    host::RectTransform& header = host::RectTransform::Ensure(*headerObject);
    header.SetSizeDelta(Vec2(600.0f, 33.3f));
    host::Object* titleObject = Make("Title", &headerObject->transform());
    host::RectTransform::Ensure(*titleObject);
    title = titleObject->AddComponent<host::Text>();
    title->text = "Title";

    host::Object* safeObject = Make("SafeArea", &canvasObject->transform());
    host::RectTransform& safe = host::RectTransform::Ensure(*safeObject);
    safe.SetAnchorMin(Vec2(0.0f, 0.0f));
    // The upper anchor at 0.75 leaves a quarter of the height above the safe area, 270 of 1080
    // pixels.
    safe.SetAnchorMax(Vec2(1.0f, 0.75f));

    controller = panel->AddComponent<WebViewController>();
    controller->panelTween = tween;
    controller->pageTitle = title;
    controller->header = &header;
    controller->safeArea = &safe;
    controller->webViewCanvas = canvas;

    SystemBrowser::SetLauncher([this](const std::vector<std::string>& argv) {
      launches.push_back(argv);
      return true;
    });
    Tick();  // the controller starts and makes its view
    // The view sits on an object in the kept scene, so this pointer stays usable after the panel's
    // own scene has been replaced.
    view = controller->webView.get();
    // Drops whatever was recorded up to here, so each test compares only the calls it causes.
    DeviceOrientation::ClearCalls();
  }

  // Both levels are searched because loaded pages and script messages are logged as Info and load
  // errors as Warning.
  bool Logged(const std::string& fragment) const {
    return log.HasFragment(LogLevel::Info, fragment) || log.HasFragment(LogLevel::Warning, fragment);
  }
  // The log is checked before the first frame, so a fragment that is already there returns true at
  // once. Waiting for a second line with the same text needs a log.Clear() first.
  bool RunUntilLogged(const std::string& fragment) {
    return jibtest::RunUntil([this] { Tick(); }, [&] { return Logged(fragment); });
  }

  jibtest::LoopbackServer server;
  host::LogCapture log;
  host::Canvas* canvas = nullptr;
  host::Object* panel = nullptr;
  host::CanvasGroup* group = nullptr;
  TweenAlpha_LX* tween = nullptr;
  host::Text* title = nullptr;
  WebViewController* controller = nullptr;
  EmbeddedWebView* view = nullptr;
  std::vector<std::vector<std::string>> launches;
};

TEST_F(WebPanelTest, StartMakesAHiddenViewOnAnObjectThatOutlivesTheScene) {
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->gameObject().name, WebViewController::kWebViewObjectName);
  EXPECT_EQ(view->gameObject().scene(), &rt().keptScene());
  EXPECT_TRUE(view->initialised());
  EXPECT_FALSE(view->GetVisibility());
  const EmbeddedWebView::Settings& s = view->settings();
  EXPECT_FALSE(s.transparent);
  EXPECT_EQ(s.userAgent, "");
  EXPECT_FALSE(s.newerBrowserEngine);
  EXPECT_TRUE(s.onMessage && s.onError && s.onLoaded);
  EXPECT_FALSE(s.onHttpError) << "HTTP errors are not subscribed to";
  EXPECT_FALSE(s.onStarted);

  // The panel goes with its scene; a page that loads afterwards is only logged.
  const host::Ref<WebViewController> panelController(controller);
  // The load begins while the panel still exists and reports after it is gone, so the handler has
  // to work without its controller.
  view->LoadURL(server.Url("/page.html"));
  rt().NewEmptyScene("Next");
  // The reference turns false once the controller is destroyed, which proves it is gone before the
  // report is awaited.
  ASSERT_FALSE(panelController);
  ASSERT_TRUE(RunUntilLogged("CallOnLoaded[" + server.Url("/page.html") + "]"));
  EXPECT_FALSE(view->GetVisibility());
}

TEST_F(WebPanelTest, MarginsComeFromTheHeaderTheCanvasAndTheSafeArea) {
  EXPECT_EQ(view->margins(), (WebViewMargins{0, 49 + 270, 0, 0}));
  // Opening measures again: a smaller screen has a smaller strip above the safe area.
  host::Screen::SetSize(1280, 720);
  // The strip is now 0.25 x 720 = 180 pixels instead of 270, while the header still adds 49, so
  // the top margin falls from 319 to 229.
  controller->OpenURL(server.Url("/page.html"), "Safety");
  EXPECT_EQ(view->margins(), (WebViewMargins{0, 49 + 180, 0, 0}));
}

TEST_F(WebPanelTest, OpeningFadesThePanelInAndShowsTheViewOnceThePageHasLoaded) {
  const std::string url = server.Url("/page one/site map.html");
  const std::string encoded = server.Url("/page%20one/site%20map.html");
  controller->OpenURL(url, "Site safety");

  EXPECT_EQ(title->text, "Site safety");
  EXPECT_EQ(controller->currentURL, encoded);
  EXPECT_EQ(view->url(), encoded);
  EXPECT_FALSE(controller->closedWebview);
  EXPECT_TRUE(tween->enabled());
  EXPECT_EQ(tween->direction(), Direction::Forward);
  EXPECT_FALSE(view->GetVisibility()) << "the view waits for its page";

  ASSERT_TRUE(RunUntilLogged("CallOnLoaded[" + encoded + "]"));
  EXPECT_TRUE(view->GetVisibility());
  // The server keeps targets as sent, so this also shows that the spaces were encoded just once; a
  // second pass would have turned %20 into %2520.
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/page%20one/site%20map.html"}));
  // Thirty frames outlast the tween's 0.25 seconds, so the panel has reached its final alpha.
  Tick(30);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);

  // Another page while one is shown keeps the view up.
  controller->OpenURL(server.Url("/page.html?next"), "Next");
  // No frame has run since the second OpenURL, so this checks that the call itself does not hide
  // the view.
  EXPECT_TRUE(view->GetVisibility());
}

TEST_F(WebPanelTest, ClosingBeforeThePageHasLoadedKeepsTheViewHidden) {
  const std::string url = server.Url("/page.html");
  controller->OpenURL(url, "Safety");
  panel->SendMessage("CloseWebButton_OnClick");  // as the close button does

  EXPECT_TRUE(controller->closedWebview);
  EXPECT_EQ(controller->currentURL, "");
  EXPECT_EQ(tween->direction(), Direction::Reverse);
  // Closing does not cancel the load, and its report still arrives. Checking the visibility before
  // that would pass even if the report went on to show the view.
  ASSERT_TRUE(RunUntilLogged("CallOnLoaded[" + url + "]"));
  EXPECT_FALSE(view->GetVisibility()) << "the late report only logs";
  Tick(30);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(WebPanelTest, AServerThatCannotBeReachedIsLoggedAndTheViewStaysHidden) {
  const std::string url = jibtest::UnreachableUrl();
  controller->OpenURL(url, "Offline");
  ASSERT_TRUE(jibtest::RunUntil([this] { Tick(); }, [this] { return log.HasFragment(LogLevel::Warning, "CallOnError["); }));
  // Gives a loaded report that wrongly followed the error time to appear in the log.
  Tick(3);
  EXPECT_FALSE(view->GetVisibility());
  EXPECT_FALSE(Logged("CallOnLoaded["));
  EXPECT_EQ(controller->currentURL, url) << "the panel stays as it was";
  EXPECT_FALSE(controller->closedWebview);
}

TEST_F(WebPanelTest, AServersErrorPageIsShownLikeAnyOtherPage) {
  const std::string url = server.Url("/missing");
  controller->OpenURL(url, "Missing");
  // The 404 answer carries a body that loads as a page, and with no HTTP error callback subscribed
  // the loaded report is the one that reaches the panel.
  ASSERT_TRUE(RunUntilLogged("CallOnLoaded[" + url + "]"));
  EXPECT_TRUE(view->GetVisibility());
  EXPECT_FALSE(log.HasFragment(LogLevel::Warning, "CallOnError["));
}

TEST_F(WebPanelTest, ScriptMessagesAndErrorsAreLoggedByTheSharedHandlers) {
  // The handlers are called straight from the settings, so neither a page nor a frame is needed
  // and the lines are in the log when the calls return.
  view->settings().onMessage("{\"ready\":true}");
  view->settings().onError("connection refused");
  EXPECT_TRUE(log.Has(LogLevel::Info, "CallFromJS[{\"ready\":true}]"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "CallOnError[connection refused]"));
  EXPECT_FALSE(view->GetVisibility());
}

TEST_F(WebPanelTest, WhatAPageSendsIsLoggedEscapedAndCutShort) {
  for (const jibtest::HostileText& c : jibtest::HostileTexts()) {
    // Clearing for each text makes sure a match comes from this text and not from an earlier one.
    log.Clear();
    view->settings().onMessage(c.text);
    view->settings().onError(c.text);
    EXPECT_TRUE(log.Has(LogLevel::Info, "CallFromJS[" + c.shown + "]")) << c.shown;
    EXPECT_TRUE(log.Has(LogLevel::Warning, "CallOnError[" + c.shown + "]")) << c.shown;
  }
}

TEST_F(WebPanelTest, ALoadedAddressIsLoggedWithoutItsCredentialsQueryOrFragment) {
  const std::string url = server.Url("/page.html");
  const std::string secret = "http://player:secret@" + url.substr(7) + "?token=abc#top";
  controller->OpenURL(secret, "Page");
  // Waiting for the bare prefix lets a wrongly shortened address fail in the exact comparison
  // below, with the line already logged, instead of using up all the frames.
  ASSERT_TRUE(RunUntilLogged("CallOnLoaded["));
  EXPECT_TRUE(log.Has(LogLevel::Info, "CallOnLoaded[" + url + "]"));
  // Every captured line is searched, because the private parts could also slip out through a
  // message other than the loaded one.
  for (const host::LogLine& line : log.Lines()) {
    EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("token"), std::string::npos) << line.text;
  }
  EXPECT_EQ(controller->currentURL, secret) << "the panel itself keeps the whole address";
}

TEST_F(WebPanelTest, OpeningAndClosingDriveTheOrientationOfALandscapeGame) {
  controller->OpenURL(server.Url("/page.html"), "Safety");
  EXPECT_EQ(OrientationCalls(), (std::vector<std::string>{"autorotateToLandscapeLeft=true",
                                                          "autorotateToLandscapeRight=true",
                                                          "orientation=AutoRotation"}));
  DeviceOrientation::ClearCalls();
  controller->CloseWebButton_OnClick();
  // No frame runs between the close and this check, so both orientation values are set inside the
  // call: LandscapeLeft first, then AutoRotation, which is the one that stays.
  EXPECT_EQ(OrientationCalls(), (std::vector<std::string>{"autorotateToLandscapeLeft=true",
                                                          "autorotateToLandscapeRight=true",
                                                          "orientation=LandscapeLeft", "orientation=AutoRotation"}));
  EXPECT_EQ(DeviceOrientation::orientation(), DeviceOrientation::Orientation::AutoRotation);
}

TEST_F(WebPanelTest, AGameThatIsNotHorizontalLeavesTheOrientationAlone) {
  controller->gameIsHorizontal = false;
  controller->OpenURL(server.Url("/page.html"), "Safety");
  controller->CloseWebButton_OnClick();
  EXPECT_TRUE(OrientationCalls().empty());
}

TEST_F(WebPanelTest, DelayedAutoRotationWaitsOneSecondOfGameTime) {
  controller->StartRoutine(controller->delayAllowAutoRotate());
  host::Time::SetTimeScale(0.0f);
  // 120 frames would be more than enough if the wait followed real frames, so the empty list shows
  // that it counts scaled time.
  Tick(120);
  EXPECT_TRUE(OrientationCalls().empty()) << "paused game time holds it";
  host::Time::SetTimeScale(1.0f);
  // The one-second mark has to fall after these 54 frames and within the next 10, which bounds the
  // delay from both sides.
  Tick(54);
  EXPECT_TRUE(OrientationCalls().empty());
  Tick(10);
  EXPECT_EQ(OrientationCalls(), (std::vector<std::string>{"orientation=AutoRotation"}));
}

TEST_F(WebPanelTest, TheBrowserButtonHandsTheCurrentPageToTheSystemBrowser) {
  controller->OpenURL("https://example.com/crane manual", "Manual");
  // OpenURL sets currentURL at once, so the button works before the page has loaded. The address
  // goes out with its space already encoded, as the panel stored it.
  panel->SendMessage("OpenURLInBrowser");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", "https://example.com/crane%20manual"}));

  // After a close the address is "", which is no address to open.
  controller->CloseWebButton_OnClick();
  log.Clear();
  controller->OpenURLInBrowser();
  EXPECT_EQ(launches.size(), 1u);
  EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "only http and https addresses are opened"));
}

TEST_F(WebPanelTest, AnAddressThatIsNotHttpOrHttpsIsRefusedAndChangesNothing) {
  for (const char* url : {"file:///etc/passwd", "javascript:alert(document.cookie)", "intent://scan", ""}) {
    log.Clear();
    controller->OpenURL(url, "Nope");
    EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "only http and https addresses are shown")) << url;
  }
  // Ten frames let a load that had wrongly begun reach the server or a callback before the checks.
  // Title, address, tween and orientation must all be as the fixture left them, so the refusal has
  // to come before any change.
  Tick(10);
  EXPECT_EQ(title->text, "Title");
  EXPECT_EQ(controller->currentURL, "");
  EXPECT_EQ(view->url(), "");
  EXPECT_FALSE(tween->enabled());
  EXPECT_TRUE(OrientationCalls().empty());
  EXPECT_TRUE(server.targets().empty());
  EXPECT_FALSE(view->GetVisibility());
}

}  // namespace
