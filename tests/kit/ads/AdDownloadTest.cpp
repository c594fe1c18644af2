// Ad pictures fetched over real HTTP from a server on 127.0.0.1: a picture lands on its view, a
// failed download leaves none, the latest record's picture wins whatever order downloads end in,
// and nothing lands after a sign-out or once the manager is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/net/WebDownload.h"
#include "kit/ads/SiteSafetyDynamicAd.h"
#include "kit/ui/SimplePanel.h"
#include "kit/web/OpenURL.h"
#include "tests/kit/ads/AdFixture.h"
#include "tests/support/PictureServer.h"

namespace {

using adtest::MakePng;
using adtest::Record;
using host::LogCapture;
using host::LogLevel;
using namespace Tavrel::Lumbrix;

class AdDownloadTest : public adtest::AdSceneTest {
 protected:
  AdDownloadTest() {
    server.Serve("/tray.png", MakePng(12, 6, 200, 30, 10));
    server.Serve("/zoom.png", MakePng(20, 10, 10, 30, 200));
  }

  // Ticks frames until done holds; the pause gives the server thread its turn. The frame bound
  // is a safety net for a broken download, not a timing assumption.
  bool TickUntil(const std::function<bool()>& done, int maxFrames = 4000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  bool DownloadsEnd() {
    return TickUntil([] { return host::WebDownload::liveCount() == 0; });
  }

  adtest::PictureServer server;
};

TEST_F(AdDownloadTest, PicturesFromTheAdServiceLandOnTheTrayAndInTheEnlargedWindow) {
  // The enlarged picture is held back, so the two downloads end in a known order: each slot
  // changes when its own download ends, and the enlarged one shows its default until then.
  server.ServeGated(MakePng(20, 10, 10, 30, 200));
  auto* tray = AddTray("menu-tray", false);
  auto* window = AddAdWindow(true);
  Tick();
  ASSERT_FALSE(tray->gameObject().activeSelf());  // nothing to show yet

  manager->ProcessReturnData(Record("menu-tray", "Tower cranes for hire", server.Url("/sponsor").c_str(),
                                    server.Url("/tray.png").c_str(), server.Url("/gated.png").c_str()));
  EXPECT_EQ(tray->loadedText, "Tower cranes for hire");  // text at once, pictures later
  EXPECT_EQ(tray->loadedMainImage, nullptr);
  ASSERT_TRUE(TickUntil([&] { return tray->loadedMainImage != nullptr; }));

  EXPECT_EQ(tray->loadedMainImage->width, 12);
  EXPECT_EQ(tray->loadedMainImage->height, 6);
  ASSERT_EQ(tray->loadedMainImage->rgba.size(), 12u * 6u * 4u);
  EXPECT_EQ(tray->loadedMainImage->rgba[0], 200);
  EXPECT_EQ(tray->loadedMainImage->rgba[3], 255);
  EXPECT_EQ(tray->image->texture, tray->loadedMainImage);
  EXPECT_EQ(tray->loadedSecondaryImage, secondaryDefault) << "its download has not ended";

  server.OpenGate();
  ASSERT_TRUE(TickUntil([&] { return tray->loadedSecondaryImage != secondaryDefault; }));
  ASSERT_NE(tray->loadedSecondaryImage, nullptr);
  EXPECT_EQ(tray->loadedSecondaryImage->width, 20);

  // With its picture the tray opens on the menu; a tap on it shows the enlarged picture.
  manager->ShowMainMenuAds(0.0f);
  Tick();
  EXPECT_TRUE(tray->gameObject().activeSelf());
  EXPECT_TRUE(tray->panel->showing);
  tray->OnInteract();
  EXPECT_TRUE(window->popupPanel->showing);
  EXPECT_EQ(window->zoomImage->texture, tray->loadedSecondaryImage);
  EXPECT_EQ(window->descLabel->text, "Tower cranes for hire");
  EXPECT_EQ(window->openURL->URL, server.Url("/sponsor"));

  EXPECT_TRUE(DownloadsEnd());
  EXPECT_EQ(server.paths().size(), 2u);
}

TEST_F(AdDownloadTest, AFailedDownloadLeavesNoPictureAndAClosedTrayThenStaysShut) {
  struct Failure {
    const char* what;
    std::string url;
  };
  const Failure failures[] = {
      {"HTTP 404", server.Url("/missing.png")},
      {"not a picture", server.Url("/page.html")},
  };
  auto* tray = AddTray("menu-tray", true);
  Tick();
  ASSERT_TRUE(tray->gameObject().activeSelf());  // shown with its default picture, tray shut
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    tray->SetToDefaults();
    LogCapture log;
    manager->ProcessReturnData(Record("menu-tray", "t", "l", f.url.c_str()));
    ASSERT_TRUE(TickUntil([&] { return log.HasFragment(LogLevel::Info, "Problem downloading image: "); }));
    EXPECT_EQ(tray->loadedMainImage, nullptr);
    EXPECT_EQ(tray->image->texture, nullptr);
    EXPECT_EQ(tray->loadedSecondaryImage, secondaryDefault);  // no URL2: the default

    tray->TrayButton_OnTap();
    Tick();
    EXPECT_FALSE(tray->panel->showing);
  }
}

TEST_F(AdDownloadTest, PictureAddressesReachTheLogWithoutTheirSecrets) {
  AddTray("menu-tray", true);
  Tick();
  LogCapture log;
  const std::string page = server.Url("/page.html");
  const std::string secret = "http://ad:secret@" + page.substr(7) + "?sig=xyz#frag";
  manager->ProcessReturnData(Record("menu-tray", "t", "l", secret.c_str()));
  ASSERT_TRUE(TickUntil([&] { return log.HasFragment(LogLevel::Info, "Problem downloading image: "); }));
  EXPECT_TRUE(log.Has(LogLevel::Info, "Problem downloading image: " + page + " is not a picture that can be shown"));

  // An address the manager does not fetch is not passed over without a word either.
  manager->ProcessReturnData(Record("menu-tray", "t", "l", "ftp://ad:secret@ads.example/tray.png?sig=xyz"));
  EXPECT_TRUE(log.HasFragment(LogLevel::Info, "Ad picture 'ftp://ads.example/tray.png' is not fetched"));
  for (const host::LogLine& line : log.Lines()) {
    EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("sig="), std::string::npos) << line.text;
  }
}

TEST_F(AdDownloadTest, TheLatestRecordsPictureWinsWhenAnEarlierDownloadEndsLater) {
  server.ServeGated(MakePng(3, 3, 0, 0, 0));
  auto* view = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  manager->ProcessReturnData(Record("safety", "old", "l", server.Url("/gated.png").c_str()));
  ASSERT_TRUE(TickUntil([&] { return !server.paths().empty(); }));  // the slow one is under way
  manager->ProcessReturnData(Record("safety", "new", "l", server.Url("/tray.png").c_str()));
  ASSERT_TRUE(TickUntil([&] { return view->loadedMainImage && view->loadedMainImage->width == 12; }));

  server.OpenGate();
  ASSERT_TRUE(DownloadsEnd());
  Tick(3);
  EXPECT_EQ(view->loadedMainImage->width, 12);
  EXPECT_EQ(view->loadedText, "new");
}

TEST_F(AdDownloadTest, NothingLandsAfterSignOutOrOnceTheManagerIsGone) {
  server.ServeGated(MakePng(3, 3, 0, 0, 0));
  auto* view = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  manager->ProcessReturnData(Record("safety", "Sponsored", "l", server.Url("/gated.png").c_str()));
  ASSERT_TRUE(TickUntil([&] { return !server.paths().empty(); }));

  manager->LogOut();
  server.OpenGate();
  ASSERT_TRUE(DownloadsEnd());
  Tick(3);
  EXPECT_EQ(view->loadedMainImage, mainDefault);
  EXPECT_EQ(view->loadedText, defaultText);

  // A download in flight when the manager goes is dropped with it.
  manager->ProcessReturnData(Record("safety", "Sponsored", "l", server.Url("/zoom.png").c_str()));
  EXPECT_EQ(host::WebDownload::liveCount(), 1u);
  rt().Destroy(&manager->gameObject());
  Tick();
  EXPECT_EQ(host::WebDownload::liveCount(), 0u);
  Tick(20);
  EXPECT_EQ(view->loadedMainImage, mainDefault);
}

}  // namespace
