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
#include "kit/badges/BadgeController.h"
#include "kit/ui/LXBadgePopup.h"
#include "tests/support/PrefsFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using Tavrel::Lumbrix::BadgeController;
using Tavrel::Lumbrix::EventManagerBase;

class MenuServicesTest : public jibtest::GameTest {
 protected:
  MenuServicesTest() {
    host::Resources::SetRoot(jibtest::ContentDir());
    host::InstallPrefs(std::make_unique<host::PrefsStore>(prefs_.StorePath()));
    EXPECT_TRUE(host::InstallContentScenes(rt()));
  }
  ~MenuServicesTest() override {
    runtime_.reset();
    host::InstallPrefs(nullptr);
  }
  void Frames(MenuServices& services, int n) {
    for (int i = 0; i < n; ++i) {
      services.Step();
      Tick();
    }
  }
  jibtest::PrefsFixture prefs_;
};

TEST_F(MenuServicesTest, QueuedBadgesAreShownOneAtATimeAndConfirmedByContinue) {
  ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
  MenuServices services(rt(), "", "");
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
  EXPECT_EQ(popup->currentBadge->title, "Apprentice");

  ASSERT_TRUE(host::EventSystem::Current().Click("ContinueButton"));
  Frames(services, 30);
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
  JibstackDataSchema::ParseEventReturnData(R"({"data":{"apprenticeLevelsCompletedChange":{"badge":{"title":"A"}}}})");
  Frames(services, 30);
  auto* popup = rt().FindObjectOfType<Tavrel::Lumbrix::UI::LXBadgePopup>();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->currentBadge) << "the menu does not wait for a badge that has come";
  EXPECT_EQ(popup->currentBadge->title, "Apprentice");
}

TEST_F(MenuServicesTest, AdRecordsReachTheAdManagerWhenTheMenuOpens) {
  ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
  MenuServices services(rt(), "", R"([{"adid": "menu-tray", "Text": "Hard hats on", "SponsorURL": "https://example.com/hats",
      "URL": " ", "URL2": " "}])");
  Frames(services, 3);
  auto* ads = Tavrel::Lumbrix::DynamicAdManager::instance.get();
  ASSERT_NE(ads, nullptr);
  EXPECT_EQ(ads->adData.count("menu-tray"), 1u) << "the record was taken";
}

}  // namespace
