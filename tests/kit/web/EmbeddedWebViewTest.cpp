// The embedded web view without a display: pages fetched from a real HTTP server on loopback,
// reported through the callbacks given to Init, inside the frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "kit/web/EmbeddedWebView.h"
#include "tests/kit/web/LoopbackServer.h"
#include "tests/support/GameFixture.h"

namespace {

using host::LogLevel;
using Tavrel::Lumbrix::EmbeddedWebView;

// Every callback given to Init appends one string to a shared list, so a test can compare the
// order and the number of reports in a single vector comparison. LoadURL only begins a load; the
// reports arrive while Tick runs frames, so a test loads, calls RunUntilFinished and then
// compares. The loopback server answers from its own thread and keeps the request targets, which
// shows what was really fetched.
class EmbeddedWebViewTest : public jibtest::GameTest {
 protected:
  EmbeddedWebViewTest() {
    view = Make("View")->AddComponent<EmbeddedWebView>();
    EmbeddedWebView::Settings s;
    s.onStarted = [this](const std::string& t) { reports.push_back("started " + t); };
    s.onLoaded = [this](const std::string& t) { reports.push_back("loaded " + t); };
    // The error text is dropped, so a test depends on a failure being reported and not on its
    // wording.
    s.onError = [this](const std::string&) { reports.push_back("error"); };
    s.onHttpError = [this](const std::string& t) { reports.push_back("http error " + t); };
    s.onMessage = [this](const std::string& t) { reports.push_back("message " + t); };
    view->Init(std::move(s));
  }
  // An "http error" entry does not end the wait, because the server's error page still produces a
  // "loaded" report after it. Stopping there would compare the list one entry too early.
  bool Finished() const {
    for (const std::string& r : reports)
      if (r.starts_with("loaded") || r == "error") return true;
    return false;
  }
  bool RunUntilFinished() {
    return jibtest::RunUntil([this] { Tick(); }, [this] { return Finished(); });
  }

  jibtest::LoopbackServer server;
  EmbeddedWebView* view = nullptr;
  std::vector<std::string> reports;
};

TEST_F(EmbeddedWebViewTest, APageThatArrivesIsReportedLoadedWithItsAddress) {
  const std::string url = server.Url("/page.html");
  EXPECT_FALSE(view->GetVisibility());
  view->LoadURL(url);
  EXPECT_TRUE(reports.empty()) << "reports reach the callbacks in the frame, not inside LoadURL";
  ASSERT_TRUE(RunUntilFinished());
  EXPECT_EQ(reports, (std::vector<std::string>{"started " + url, "loaded " + url}));
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/page.html"}));
  EXPECT_FALSE(view->GetVisibility()) << "loading alone never shows the view";
}

TEST_F(EmbeddedWebViewTest, AnErrorStatusIsAnHttpErrorAndItsPageStillLoads) {
  const std::string url = server.Url("/missing");
  view->LoadURL(url);
  ASSERT_TRUE(RunUntilFinished());
  EXPECT_EQ(reports, (std::vector<std::string>{"started " + url, "http error HTTP 404", "loaded " + url}));
}

TEST_F(EmbeddedWebViewTest, AnUnreachableServerIsALoadError) {
  const std::string url = jibtest::UnreachableUrl();
  view->LoadURL(url);
  ASSERT_TRUE(RunUntilFinished());
  EXPECT_EQ(reports, (std::vector<std::string>{"started " + url, "error"}));
}

TEST_F(EmbeddedWebViewTest, ANewLoadAbandonsTheOneInProgress) {
  view->LoadURL(server.Url("/missing"));
  view->LoadURL(server.Url("/page.html?second"));
  ASSERT_TRUE(RunUntilFinished());
  // Three more frames give a late report from the abandoned load a chance to arrive, and the exact
  // comparison below would then fail on it.
  Tick(3);
  EXPECT_EQ(reports, (std::vector<std::string>{"started " + server.Url("/page.html?second"),
                                               "loaded " + server.Url("/page.html?second")}));
}

TEST_F(EmbeddedWebViewTest, OtherSchemesAreRefusedWithALogLineAndNothingIsFetched) {
  host::LogCapture log;
  for (const char* url : {"file:///etc/hostname", "javascript:alert(1)", "ftp://127.0.0.1/", ""}) {
    log.Clear();
    view->LoadURL(url);
    EXPECT_TRUE(log.HasFragment(LogLevel::Warning, "only http and https addresses are loaded")) << url;
  }
  // Reports come only with frames, so the empty list means something only after a few have run.
  Tick(5);
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(view->url(), "");
}

}  // namespace
