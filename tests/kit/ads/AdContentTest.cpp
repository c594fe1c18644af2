// The menu's ad templates as authored: the manager, the tray ad and the enlarged window come up
// wired to each other, take the sample records, and answer taps through the UI's own hit testing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "kit/ads/AdRecord.h"
#include "kit/ads/DynamicAdManager.h"
#include "kit/ads/LXAdPopup.h"
#include "kit/ads/LumbrixLayerAd.h"
#include "kit/ui/SimplePanel.h"
#include "kit/web/OpenURL.h"
#include "kit/web/SystemBrowser.h"
#include "tests/kit/ads/AdFixture.h"
#include "tests/support/GameFixture.h"

namespace {

using namespace Tavrel::Lumbrix;

std::string SampleRecords() {
  std::ifstream in(jibtest::ContentDir() / "Ads" / "sample-ads.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AdSampleRecords, AreWellFormedAndPointOnlyAtLoopback) {
  const AdRecordBatch batch = ParseAdRecords(SampleRecords());
  EXPECT_TRUE(batch.problems.empty());
  ASSERT_GE(batch.records.size(), 1u);
  EXPECT_EQ(AdRecordText(batch.records[0], kAdIdMember), "menu-tray");  // the menu's tray ad
  for (const nlohmann::json& record : batch.records)
    for (const char* member : {kAdSponsorUrlMember, kAdMainPictureMember, kAdSecondaryPictureMember}) {
      const std::string address = AdRecordText(record, member);
      if (address.empty() || address == " ") continue;
      EXPECT_EQ(address.rfind("http://127.0.0.1", 0), 0u) << address;
    }
}

class MenuAdsContentTest : public jibtest::GameTest {
 protected:
  MenuAdsContentTest() {
    host::Resources::SetRoot(jibtest::ContentDir());
    SystemBrowser::SetLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv.back());
      return true;
    });
    const host::Object* menuAds = host::Resources::LoadTemplate("Prefabs/Ads/MenuAds");
    EXPECT_NE(menuAds, nullptr);
    if (menuAds) rt().Instantiate(*menuAds);
    Tick();
    manager = DynamicAdManager::instance.get();
  }

  std::vector<std::string> launched;
  DynamicAdManager* manager = nullptr;
};

TEST_F(MenuAdsContentTest, TheManagerKnowsTheTrayAndTheWindowAndTheTrayTakesItsRecord) {
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->mainMenuAds.size(), 1u);
  LumbrixLayerAd* tray = manager->mainMenuAds[0].get();
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->gameObject().name, "TrayAd");
  ASSERT_TRUE(manager->adWindow);
  EXPECT_EQ(manager->adWindow->gameObject().name, "AdWindow");
  EXPECT_EQ(manager->adIds, (std::vector<std::string>{"menu-tray"}));
  EXPECT_FALSE(tray->gameObject().activeSelf());  // no picture until a record brings one
  ASSERT_TRUE(tray->panel);
  EXPECT_TRUE(manager->adWindow->popupPanel && manager->adWindow->zoomImage && manager->adWindow->descLabel &&
              manager->adWindow->openURL);

  EXPECT_EQ(manager->ProcessReturnText(SampleRecords()), 2);
  EXPECT_EQ(tray->loadedText, "Tower Crane Rentals: lifting the city since 1962");
  EXPECT_EQ(manager->adData.size(), 2u);
  // Nothing listens at the sample's picture addresses here: the downloads are simply dropped
  // with the scene.
}

TEST_F(MenuAdsContentTest, TheTrayAndTheWindowAnswerTaps) {
  ASSERT_NE(manager, nullptr);
  LumbrixLayerAd* tray = manager->mainMenuAds[0].get();
  LXAdPopup* window = manager->adWindow.get();
  manager->ProcessReturnData(adtest::Record("menu-tray", "Cranes", "http://127.0.0.1:1/cranes", " ", " "));
  tray->SetMainTexture(adtest::MakePicture(32, 16, "tray"));
  manager->ShowMainMenuAds(0.0f);
  Tick(30);  // the tray slides open
  ASSERT_TRUE(tray->panel->showing);

  host::EventSystem& ui = host::EventSystem::Current();
  // The picture opens the enlarged window; once it has faded in its buttons take taps.
  ASSERT_TRUE(ui.Click("Picture"));
  EXPECT_TRUE(window->popupPanel->showing);
  EXPECT_EQ(window->descLabel->text, "Cranes");
  Tick(30);
  auto* group = window->gameObject().GetComponent<host::CanvasGroup>();
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  ASSERT_TRUE(ui.Click("VisitButton"));
  EXPECT_EQ(launched, (std::vector<std::string>{"http://127.0.0.1:1/cranes"}));
  ASSERT_TRUE(ui.Click("CloseButton"));
  EXPECT_FALSE(window->popupPanel->showing);
  Tick(30);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocksRaycasts);  // a faded window lets taps through to the menu

  // The tray button shuts the tray and opens it again.
  ASSERT_TRUE(ui.Click("TrayButton"));
  EXPECT_FALSE(tray->panel->showing);
  Tick(30);
  ASSERT_TRUE(ui.Click("TrayButton"));
  EXPECT_TRUE(tray->panel->showing);
}

}  // namespace
