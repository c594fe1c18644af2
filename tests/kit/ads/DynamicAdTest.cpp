// The ad manager and its views on a ticking runtime: how records are stored and applied, the
// search and update routines, sign-in and sign-out, the tray ad, the pop-up windows and the
// enlarged ad window. Pictures here need no download (blank or non-web addresses); fetching over
// HTTP is AdDownloadTest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/net/WebDownload.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "kit/ads/ExampleOfRendererBasedAd.h"
#include "kit/ads/SiteSafetyDynamicAd.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "kit/ui/SimplePanel.h"
#include "kit/web/OpenURL.h"
#include "tests/kit/ads/AdFixture.h"

namespace {

using adtest::MakePicture;
using adtest::Record;
using host::LogCapture;
using host::LogLevel;
using namespace Tavrel::Lumbrix;

class DynamicAdTest : public adtest::AdSceneTest {};

// ---- what a record does to a view ----

// A record member and what the view then uses: the member's text, or the default.
struct MemberCase {
  const char* what;
  const char* value;  // null: the member is left out
  bool keepsDefault;
};
constexpr MemberCase kMembers[] = {
    // what          value       keeps the default
    {"missing",      nullptr,    true},
    {"empty",        "",         true},
    {"one space",    " ",        true},
    {"two spaces",   "  ",       false},
    {"space around", " Cranes ", false},
    {"text",         "Cranes",   false},
};

TEST_F(DynamicAdTest, TextAndLinkKeepTheirDefaultsOnlyForBlankOrOneSpace) {
  auto* view = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  for (const MemberCase& c : kMembers) {
    SCOPED_TRACE(c.what);
    view->loadedText = "stale";
    view->loadedSponsorURL = "stale";
    manager->ProcessReturnData(Record("safety", c.value, c.value));
    EXPECT_EQ(view->loadedText, c.keepsDefault ? defaultText : std::string(c.value));
    EXPECT_EQ(view->loadedSponsorURL, c.keepsDefault ? defaultLink : std::string(c.value));
  }
}

TEST_F(DynamicAdTest, BlankPictureAddressesSelectTheDefaultsWithoutADownload) {
  auto* view = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  const auto other = MakePicture(8, 8, "other");
  for (const char* blank : {static_cast<const char*>(nullptr), "", " "}) {
    SCOPED_TRACE(blank ? blank : "missing");
    view->SetMainTexture(other);
    view->SetSecondaryTexture(other);
    manager->ProcessReturnData(Record("safety", "t", "l", blank, blank));
    // At once, with nothing started.
    EXPECT_EQ(view->loadedMainImage, mainDefault);
    EXPECT_EQ(view->loadedSecondaryImage, secondaryDefault);
    EXPECT_EQ(host::WebDownload::liveCount(), 0u);
  }
}

TEST_F(DynamicAdTest, AnAddressWithoutHttpFetchesNothingAndKeepsThePicture) {
  auto* view = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  const auto had = MakePicture(8, 8, "had");
  view->SetMainTexture(had);
  view->SetSecondaryTexture(had);
  LogCapture log;
  manager->ProcessReturnData(Record("safety", "t", "l", "ftp://127.0.0.1/a.png", "HTTP://127.0.0.1/b.png"));
  EXPECT_EQ(host::WebDownload::liveCount(), 0u);
  Tick(5);
  EXPECT_EQ(view->loadedMainImage, had);
  EXPECT_EQ(view->loadedSecondaryImage, had);
  EXPECT_FALSE(log.HasFragment(LogLevel::Info, "Problem downloading image: "));
  EXPECT_TRUE(log.Has(LogLevel::Info, "processing: safety"));
}

TEST_F(DynamicAdTest, OverridesTakeEffectThroughTheBaseOperations) {
  auto* popup = AddPopup("popup");
  auto* tray = AddTray("tray", true);
  auto* board = AddView<ExampleOfRendererBasedAd>("Billboard", "board");
  auto* boardRenderer = board->gameObject().AddComponent<host::MeshRenderer>();
  Tick();  // every view starts: its defaults on show
  EXPECT_EQ(popup->image->texture, mainDefault);
  EXPECT_EQ(tray->image->texture, mainDefault);
  EXPECT_EQ(board->renderer.get(), boardRenderer);
  EXPECT_EQ(boardRenderer->mainTexture, mainDefault);

  // The base's blank-address path calls the virtual setter: the derived views show the picture.
  const auto shown = MakePicture(3, 3, "shown");
  for (DynamicAd* view : std::vector<DynamicAd*>{popup, tray, board}) view->SetMainTexture(shown);
  EXPECT_EQ(popup->image->texture, shown);
  EXPECT_EQ(tray->image->texture, shown);
  EXPECT_EQ(boardRenderer->mainTexture, shown);
  Search();
  for (const char* id : {"popup", "tray", "board"}) manager->ProcessReturnData(Record(id, "t", "l", " "));
  EXPECT_EQ(popup->image->texture, mainDefault);
  EXPECT_EQ(tray->image->texture, mainDefault);
  EXPECT_EQ(boardRenderer->mainTexture, mainDefault);
}

// ---- ids, storage and the search ----

TEST_F(DynamicAdTest, TwoViewsWithOneIdBothGetTheRecordAndTheIdIsListedOnce) {
  auto* tray = AddTray("menu-tray", true);
  auto* first = AddView<SiteSafetyDynamicAd>("SafetyA", "shared");
  auto* second = AddPopup("shared");
  auto* other = AddView<SiteSafetyDynamicAd>("Other", "other");
  Tick();
  EXPECT_EQ(manager->adIds, (std::vector<std::string>{"menu-tray"}));  // the tray ads are known from the start
  Search();
  EXPECT_EQ(manager->adIds, (std::vector<std::string>{"menu-tray", "shared", "other"}));
  ASSERT_EQ(manager->ads.size(), 4u);
  EXPECT_EQ(manager->ads[0].get(), tray);  // the tray ads lead, then the views in the order found

  manager->ProcessReturnData(Record("shared", "Both of us", "http://127.0.0.1:1/both"));
  EXPECT_EQ(first->loadedText, "Both of us");
  EXPECT_EQ(second->loadedText, "Both of us");
  EXPECT_EQ(second->loadedSponsorURL, "http://127.0.0.1:1/both");
  EXPECT_EQ(other->loadedText, defaultText);
  EXPECT_EQ(tray->loadedText, defaultText);

  // A second search finds nothing twice.
  Search();
  EXPECT_EQ(manager->ads.size(), 4u);
  EXPECT_EQ(manager->adIds.size(), 3u);
}

TEST_F(DynamicAdTest, ARecordForAnIdNoViewHasIsKeptUntilASearchFindsOne) {
  Tick();
  manager->ProcessReturnData(Record("late", "Arrived early", "http://127.0.0.1:1/late"));
  ASSERT_EQ(manager->adData.count("late"), 1u);

  auto* view = AddView<SiteSafetyDynamicAd>("LateAd", "late");
  Tick();
  manager->UpdateFromSavedData();  // not found yet: nothing to hand it to
  EXPECT_EQ(view->loadedText, defaultText);

  Search();
  manager->UpdateAdData(false);
  Tick(2);
  EXPECT_EQ(view->loadedText, "Arrived early");
  EXPECT_EQ(view->loadedSponsorURL, "http://127.0.0.1:1/late");
  EXPECT_EQ(manager->adData.count("late"), 1u);  // a soft update keeps the records
}

TEST_F(DynamicAdTest, ALaterRecordForAnIdReplacesTheEarlierOne) {
  auto* view = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  manager->ProcessReturnData(Record("safety", "first"));
  manager->ProcessReturnData(Record("safety", "second"));
  ASSERT_EQ(manager->adData.size(), 1u);
  EXPECT_EQ(manager->adData["safety"]["Text"], "second");
  EXPECT_EQ(view->loadedText, "second");
}

TEST_F(DynamicAdTest, AHardUpdateStartedDuringASearchWaitsForItThenForgetsTheRecords) {
  auto* view = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  manager->ProcessReturnData(Record("safety", "Sponsored"));

  manager->SearchForAds();
  manager->UpdateAdData(true);
  int searchingFrames = 0;
  while (manager->findingAds && searchingFrames < 200) {
    EXPECT_EQ(manager->adData.size(), 1u) << "forgotten while the search ran, frame " << searchingFrames;
    Tick();
    ++searchingFrames;
  }
  EXPECT_GE(searchingFrames, 30);  // half a second of game time at 60 frames a second
  EXPECT_LT(searchingFrames, 200);
  Tick(2);
  EXPECT_TRUE(manager->adData.empty());
  // Forgetting records changes no view: it keeps what it shows until new records come.
  EXPECT_EQ(view->loadedText, "Sponsored");
}

TEST_F(DynamicAdTest, TheSearchFindsOnlyActiveEnabledViews) {
  auto* hidden = AddView<SiteSafetyDynamicAd>("Hidden", "hidden");
  hidden->gameObject().SetActive(false);
  auto* off = AddView<SiteSafetyDynamicAd>("Off", "off");
  off->SetEnabled(false);
  AddView<SiteSafetyDynamicAd>("Shown", "shown");
  Search();
  EXPECT_EQ(manager->adIds, (std::vector<std::string>{"shown"}));
}

TEST_F(DynamicAdTest, WhatIsNoRecordIsRefusedAndChangesNothing) {
  auto* view = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  LogCapture log;
  const nlohmann::json bad[] = {
      nlohmann::json::array({Record("safety", "in an array")}),
      nlohmann::json("safety"),
      nlohmann::json{{"adid", "safety"}, {"Text", 12}},
      nlohmann::json{{"adid", {{"id", "safety"}}}},
  };
  for (const nlohmann::json& node : bad) manager->ProcessReturnData(node);
  EXPECT_EQ(log.Count(LogLevel::Warning), 4);
  EXPECT_TRUE(manager->adData.empty());
  EXPECT_EQ(view->loadedText, defaultText);

  // Text from the service: the good records of a batch still land.
  log.Clear();
  const int accepted = manager->ProcessReturnText(R"([{"adid": "safety", "Text": "ok"}, {"adid": 3}, 7])");
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(view->loadedText, "ok");
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_EQ(manager->ProcessReturnText("{not json"), 0);
  EXPECT_EQ(view->loadedText, "ok");
}

// ---- sign-in and sign-out ----

TEST_F(DynamicAdTest, SignOutForgetsTheRecordsAndPutsEveryViewBackToItsDefaults) {
  auto* popup = AddPopup("popup");
  auto* board = AddView<ExampleOfRendererBasedAd>("Billboard", "board");
  auto* boardRenderer = board->gameObject().AddComponent<host::MeshRenderer>();
  auto* safety = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  const auto sponsored = MakePicture(5, 5, "sponsored");
  for (DynamicAd* view : std::vector<DynamicAd*>{popup, board, safety}) {
    manager->ProcessReturnData(Record(view->AdID, "Sponsored", "http://127.0.0.1:1/s"));
    view->SetMainTexture(sponsored);
    view->SetSecondaryTexture(sponsored);
  }

  LogCapture log;
  manager->LogOut();
  EXPECT_TRUE(log.Has(LogLevel::Warning, "User Logged Out"));
  EXPECT_TRUE(manager->adData.empty());
  for (DynamicAd* view : std::vector<DynamicAd*>{popup, board, safety}) {
    SCOPED_TRACE(view->AdID);
    EXPECT_EQ(view->loadedText, defaultText);
    EXPECT_EQ(view->loadedSponsorURL, defaultLink);
    EXPECT_EQ(view->loadedMainImage, mainDefault);
    EXPECT_EQ(view->loadedSecondaryImage, secondaryDefault);
  }
  EXPECT_EQ(popup->image->texture, mainDefault);  // through the views' own SetToDefaults
  EXPECT_EQ(boardRenderer->mainTexture, mainDefault);
}

TEST_F(DynamicAdTest, SignInIsAHardUpdateThatWaitsForARunningSearch) {
  auto* view = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Search();
  manager->ProcessReturnData(Record("safety", "Before sign-in"));

  LogCapture log;
  manager->SearchForAds();
  manager->LogIn();
  EXPECT_TRUE(log.Has(LogLevel::Warning, "User Logged In"));
  Tick(20);
  EXPECT_EQ(manager->adData.size(), 1u);  // still searching
  Tick(20);
  EXPECT_FALSE(manager->findingAds);
  EXPECT_TRUE(manager->adData.empty());
  EXPECT_EQ(view->loadedText, "Before sign-in");

  // The signed-in player's records then apply as usual.
  manager->ProcessReturnData(Record("safety", "After sign-in"));
  EXPECT_EQ(view->loadedText, "After sign-in");
  view->LogIn();  // a view has nothing of its own to do on sign-in
  EXPECT_EQ(view->loadedText, "After sign-in");
}

// ---- the main menu's tray ads ----

TEST_F(DynamicAdTest, ShowMainMenuAdsCountsRealTimeSoAPausedGameStillShowsThem) {
  auto* tray = AddTray("menu-tray", true);
  Tick();
  host::Time::SetTimeScale(0.0f);
  manager->ShowMainMenuAds(2.0f);
  Tick(110);  // 1.83 s of real time
  EXPECT_FALSE(tray->panel->showing);
  Tick(15);  // 2.08 s
  EXPECT_TRUE(tray->panel->showing);
  EXPECT_TRUE(tray->gameObject().activeSelf());
  EXPECT_EQ(tray->arrowImage->transform().localScale(), host::Vec3(1.0f, 1.0f, 1.0f));
}

TEST_F(DynamicAdTest, ATrayWithoutAPictureHidesAndRefusesToOpen) {
  auto* tray = AddTray("menu-tray", false);
  Tick();
  EXPECT_FALSE(tray->gameObject().activeSelf());  // no default picture: hidden from the start
  tray->TrayButton_OnTap();
  EXPECT_FALSE(tray->gameObject().activeSelf());
  manager->ShowMainMenuAds(0.0f);
  Tick();
  EXPECT_FALSE(tray->gameObject().activeSelf());

  // A picture arrives: the tray can open now, and the tray button toggles it.
  const auto arrived = MakePicture(6, 3, "arrived");
  tray->SetMainTexture(arrived);
  EXPECT_EQ(tray->image->texture, arrived);
  tray->TrayButton_OnTap();
  Tick();
  ASSERT_TRUE(tray->gameObject().activeSelf());
  ASSERT_TRUE(tray->panel);
  EXPECT_TRUE(tray->panel->showing);
  EXPECT_EQ(tray->arrowImage->transform().localScale(), host::Vec3(1.0f, 1.0f, 1.0f));
  Tick(30);
  EXPECT_FLOAT_EQ(tray->notificationIcon->value(), 0.0f);  // the notice faded out from its end

  tray->TrayButton_OnTap();
  EXPECT_FALSE(tray->panel->showing);
  EXPECT_EQ(tray->arrowImage->transform().localScale(), host::Vec3(-1.0f, 1.0f, 1.0f));
  Tick(30);
  EXPECT_FLOAT_EQ(tray->notificationIcon->value(), 1.0f);  // and back in when the tray shuts

  manager->HideMainMenuAds();
  EXPECT_FALSE(tray->gameObject().activeSelf());
}

TEST_F(DynamicAdTest, TappingATrayAdOpensItsSponsorLinkInTheBrowser) {
  auto* tray = AddTray("menu-tray", true);
  Search();
  manager->ProcessReturnData(Record("menu-tray", "Cranes", "http://127.0.0.1:1/cranes"));
  tray->OnTap();
  EXPECT_EQ(launched, (std::vector<std::string>{"http://127.0.0.1:1/cranes"}));
}

// ---- windows ----

TEST_F(DynamicAdTest, AnInteractionOpensTheEnlargedWindowWithTheViewsSecondaryPictureTextAndLink) {
  auto* window = AddAdWindow(true);
  auto* board = AddView<ExampleOfRendererBasedAd>("Billboard", "board");
  board->gameObject().AddComponent<host::MeshRenderer>();
  Search();
  manager->ProcessReturnData(Record("board", "Big cranes", "http://127.0.0.1:1/big"));
  const auto zoom = MakePicture(16, 9, "zoom");
  board->SetSecondaryTexture(zoom);

  LogCapture log;
  board->OnTap();
  EXPECT_TRUE(log.Has(LogLevel::Info, "CLick"));
  EXPECT_TRUE(window->popupPanel->showing);
  EXPECT_EQ(window->zoomImage->texture, zoom);
  EXPECT_EQ(window->descLabel->text, "Big cranes");
  EXPECT_EQ(window->openURL->URL, "http://127.0.0.1:1/big");
  window->VisitLink_OnClick();
  EXPECT_EQ(launched, (std::vector<std::string>{"http://127.0.0.1:1/big"}));
  window->Hide();
  EXPECT_FALSE(window->popupPanel->showing);

  // A press with the pointer does the same (delivered by name).
  board->gameObject().SendMessage("OnMouseDown");
  EXPECT_TRUE(window->popupPanel->showing);
}

TEST_F(DynamicAdTest, AWindowWithoutADescriptionLabelSkipsTheText) {
  auto* window = AddAdWindow(false);
  auto* safety = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Tick();
  safety->OnInteract();
  EXPECT_TRUE(window->popupPanel->showing);
  EXPECT_EQ(window->zoomImage->texture, secondaryDefault);
  EXPECT_EQ(window->openURL->URL, defaultLink);
}

TEST_F(DynamicAdTest, PopupWindowsShowHideAndVisitTheirSponsor) {
  auto* popup = AddPopup("popup");
  auto* second = AddPopup("second");
  popup->windowCloser->SetActive(true);
  Tick();
  EXPECT_FALSE(popup->windowCloser->activeSelf());  // switched off when the view starts
  EXPECT_FALSE(manager->FullScreenAdIsActive());

  second->ShowAd();
  EXPECT_TRUE(second->IsVisible());
  EXPECT_TRUE(manager->FullScreenAdIsActive());
  second->windowCloser->SetActive(true);
  manager->CloseFullscreenAds();
  EXPECT_FALSE(second->IsVisible());
  EXPECT_FALSE(second->windowCloser->activeSelf());
  EXPECT_FALSE(manager->FullScreenAdIsActive());

  Search();
  manager->ProcessReturnData(Record("popup", "Visit us", "http://127.0.0.1:1/visit"));
  popup->Visit_OnClick();
  EXPECT_EQ(popup->openUrl->pageTitle, "Visit us");
  EXPECT_EQ(popup->openUrl->URL, "http://127.0.0.1:1/visit");
  EXPECT_EQ(launched, (std::vector<std::string>{"http://127.0.0.1:1/visit"}));
}

TEST_F(DynamicAdTest, AFullScreenAdForAnUnknownIdIsReported) {
  AddPopup("known");
  Search();
  LogCapture log;
  manager->ShowFullScreenAd("known");
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  manager->ShowFullScreenAd("unknown");
  EXPECT_TRUE(log.Has(LogLevel::Warning, "No full-screen ad found for: unknown"));
}

// ---- the singleton ----

TEST_F(DynamicAdTest, TheFirstManagerStaysTheInstanceAndALaterOneRemovesItself) {
  EXPECT_EQ(DynamicAdManager::instance.get(), manager);
  host::Object* later = Make("SecondManager");
  later->AddComponent<DynamicAdManager>();
  host::Ref<host::Object> laterRef(later);
  Tick();
  EXPECT_FALSE(laterRef);
  EXPECT_EQ(DynamicAdManager::instance.get(), manager);

  rt().Destroy(&manager->gameObject());
  Tick();
  EXPECT_FALSE(DynamicAdManager::instance);
  // With no manager, a view's tap is refused with a warning instead of reaching a dead one.
  auto* safety = AddView<SiteSafetyDynamicAd>("SafetyAd", "safety");
  Tick();
  LogCapture log;
  safety->OnInteract();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
