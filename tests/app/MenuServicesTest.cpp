// The badge presentation loop and the ad hand-over on the shipped main menu: badges from a real
// reply are shown one at a time in the kit's pop-up, the continue control confirms each and the
// next follows; ad records reach the ad manager once the menu's views have started.
#include <gtest/gtest.h>

#include <memory>

#include "app/MenuServices.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "game/JibstackDataSchema.h"
#include "kit/EventManagerBase.h"
#include "kit/ads/DynamicAdManager.h"
#include "kit/ads/LXAdPopup.h"
#include "kit/ads/LumbrixLayerAd.h"
#include "kit/ui/SimplePanel.h"
#include "kit/badges/BadgeController.h"
#include "kit/ui/LXBadgePopup.h"
#include "tests/support/PictureServer.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using Tavrel::Lumbrix::BadgeController;
using Tavrel::Lumbrix::EventManagerBase;

// Runs MenuServices against the loaded MainMenu scene, one simulated frame at a time. A test loads
// the scene, builds the services on the runtime, feeds badge replies or ad records, then pumps
// Frames and looks at the scene's objects. Badges arrive through static parse calls and come out
// in LXBadgePopup; ad records go in through the MenuServices constructor and are looked up in
// DynamicAdManager::instance. The scene has to be loaded first, because the popup, the tray and
// the ad window are found in it.
class MenuServicesTest : public jibtest::GameTest {
 protected:
  MenuServicesTest() {
    host::Resources::SetRoot(jibtest::ContentDir());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefs_.StorePath()));
    // EXPECT rather than ASSERT, since a constructor cannot use gtest's fatal assertions; a failed
    // install is recorded here and the test body still runs.
    EXPECT_TRUE(host::InstallContentScenes(rt()));
  }
  ~MenuServicesTest() override {
    // The runtime goes first, so scene objects are torn down while the prefs are still installed;
    // the base class would otherwise do it only after this body.
    runtime_.reset();
    host::InstallPrefs(nullptr);
  }
  // Services step before the tick, so whatever Step changes is in place when that same frame's
  // Tick runs.
  void Frames(MenuServices& services, int n) {
    for (int i = 0; i < n; ++i) {
      services.Step();
      Tick();
    }
  }
  // A member, so it is destroyed after the destructor body has uninstalled the store that uses its
  // path.
  jibtest::PrefsFixture prefs_;
};

TEST_F(MenuServicesTest, QueuedBadgesAreShownOneAtATimeAndConfirmedByContinue) {
  ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
  MenuServices services(rt(), "", "");
  // One reply carries two badges. Apprentice stands first in the text and also sorts first by key,
  // so the expected order holds for either way of walking the object.
  EventManagerBase::ParseEventReturnData(R"({"data": {
    "apprenticeLevelsCompletedChange": {"badge": {"title": "Apprentice", "description": "d", "title_sp": "Aprendiz",
        "description_sp": "d", "image": "Sprites/Badges/apprenticeLevelsCompleted"}},
    "gameMasteredChange": {"badge": {"title": "Gold", "description": "d", "title_sp": "Oro", "description_sp": "d",
        "image": "Sprites/Badges/gameMastered"}}}})");
  ASSERT_FALSE(EventManagerBase::WaitForBadgeData()) << "the reply has come";
  Frames(services, 30);
  auto* popup = rt().FindObjectOfType<Tavrel::Lumbrix::UI::LXBadgePopup>();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->currentBadge) << "the first badge is shown";
  // currentBadge doubles as the popup's state: set while a badge is up, empty after the last one
  // is confirmed.
  EXPECT_EQ(popup->currentBadge->title, "Apprentice");

  ASSERT_TRUE(host::EventSystem::Current().Click("ContinueButton"));
  Frames(services, 30);
  // The popup pointer found earlier is used again: the same popup object shows both badges.
  ASSERT_TRUE(popup->currentBadge) << "the second follows";
  EXPECT_EQ(popup->currentBadge->title, "Gold");
  ASSERT_TRUE(host::EventSystem::Current().Click("ContinueButton"));
  Frames(services, 30);
  EXPECT_FALSE(popup->currentBadge);
  EXPECT_FALSE(BadgeController::CheckForQueuedBadges()) << "both were confirmed";
}

TEST_F(MenuServicesTest, ABadgeTheGameDataReplyAnnouncedIsShownOnceItsReplyIsIn) {
  ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
  MenuServices services(rt(), "", "");
  // The badge batch's reply queues the badge; the game-data reply after it announces one too.
  EventManagerBase::ParseEventReturnData(R"({"data": {"apprenticeLevelsCompletedChange": {"badge": {
      "title": "Apprentice", "description": "d", "image": "Sprites/Badges/apprenticeLevelsCompleted"}}}})");
  // The same key again, this time with only the title "A". It must neither hold the popup back nor
  // replace the queued badge, so the title checked below is still "Apprentice".
  JibstackDataSchema::ParseEventReturnData(R"({"data":{"apprenticeLevelsCompletedChange":{"badge":{"title":"A"}}}})");
  Frames(services, 30);
  auto* popup = rt().FindObjectOfType<Tavrel::Lumbrix::UI::LXBadgePopup>();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->currentBadge) << "the menu does not wait for a badge that has come";
  EXPECT_EQ(popup->currentBadge->title, "Apprentice");
}

TEST_F(MenuServicesTest, AdRecordsReachTheAdManagerWhenTheMenuOpens) {
  ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
  // Both picture addresses are a single space, yet the record must still be stored under its adid.
  MenuServices services(rt(), "", R"([{"adid": "menu-tray", "Text": "Hard hats on", "SponsorURL": "https://example.com/hats",
      "URL": " ", "URL2": " "}])");
  Frames(services, 3);
  auto* ads = Tavrel::Lumbrix::DynamicAdManager::instance.get();
  ASSERT_NE(ads, nullptr);
  EXPECT_EQ(ads->adData.count("menu-tray"), 1u) << "the record was taken";
}

TEST_F(MenuServicesTest, TheTrayAdComesInOnceItsPictureHasArrivedAndATapEnlargesIt) {
  // Declared before the services, so the server is destroyed after them and can answer requests
  // for as long as they exist.
  adtest::PictureServer server;
  // The widths differ on purpose: 64 marks the tray picture and 128 the enlarged one, so the width
  // alone tells below which picture was loaded.
  server.Serve("/tray.png", adtest::MakePng(64, 32, 200, 90, 30));
  server.Serve("/tray-large.png", adtest::MakePng(128, 64, 30, 90, 200));
  const std::string records = R"([{"adid": "menu-tray", "Text": "Hard hats on", "SponsorURL": "https://example.com/hats",
      "URL": ")" + server.Url("/tray.png") + R"(", "URL2": ")" + server.Url("/tray-large.png") + R"("}])";
  ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
  MenuServices services(rt(), "", records);
  auto* ads = Tavrel::Lumbrix::DynamicAdManager::instance.get();
  ASSERT_NE(ads, nullptr);
  // The size is asserted before element 0 is bound to a reference. No frame has run yet, so the
  // tray must be listed as soon as the services are built.
  ASSERT_EQ(ads->mainMenuAds.size(), 1u);
  Tavrel::Lumbrix::LumbrixLayerAd& tray = *ads->mainMenuAds[0];
  Frames(services, 3);
  EXPECT_FALSE(tray.gameObject().activeSelf()) << "no picture yet: the tray stays off the menu";

  bool in = false;
  // Loading takes an unknown number of frames, so this polls for up to 600 and stops at the first
  // one where the tray is active and its panel is showing.
  for (int i = 0; i < 600 && !in; ++i) {
    Frames(services, 1);
    in = tray.gameObject().activeInHierarchy() && tray.panel && tray.panel->showing;
  }
  ASSERT_TRUE(in) << "the tray slides in once the picture has come";
  ASSERT_TRUE(tray.image && tray.image->texture);
  EXPECT_EQ(tray.image->texture->width, 64);

  Frames(services, 60);  // the tray has slid in
  ASSERT_TRUE(host::EventSystem::Current().Click("Picture"));
  Frames(services, 2);
  ASSERT_TRUE(ads->adWindow && ads->adWindow->popupPanel);
  EXPECT_TRUE(ads->adWindow->popupPanel->showing) << "a tap on the tray's picture opens the enlarged window";
  // Polls for the width of 128 and not merely for a texture, so another picture in the zoom image
  // does not end the wait early.
  for (int i = 0; i < 600 && !(ads->adWindow->zoomImage->texture && ads->adWindow->zoomImage->texture->width == 128); ++i)
    Frames(services, 1);
  ASSERT_TRUE(ads->adWindow->zoomImage->texture);
  EXPECT_EQ(ads->adWindow->zoomImage->texture->width, 128) << "with the large picture";
}

TEST_F(MenuServicesTest, ATrayAdWhosePictureCannotBeHadStaysHidden) {
  ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
  // Nothing listens on port 9 of the loopback address.
  MenuServices services(rt(), "", R"([{"adid": "menu-tray", "Text": "t", "SponsorURL": "", "URL": "http://127.0.0.1:9/x.png"}])");
  auto* ads = Tavrel::Lumbrix::DynamicAdManager::instance.get();
  ASSERT_NE(ads, nullptr);
  // A long run of frames gives the failed request time to come back before the tray is checked.
  Frames(services, 240);
  EXPECT_FALSE(ads->mainMenuAds[0]->gameObject().activeSelf());
}

}  // namespace
