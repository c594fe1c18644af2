/*
 * Builds ad scenes in memory for tests. The constructor makes the manager and replaces the system
 * browser with a recorder, so an opened link ends up in a list. The tray, pop-up and window
 * builders then assemble their objects by hand, wire the child components into the view's fields
 * and register the result with that one manager. Views start on a later tick, so a test has to
 * tick before it expects defaults on show.
 */
#include "tests/kit/ads/AdFixture.h"

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "kit/tweens/TweenPosition_LX.h"
#include "kit/ui/SimplePanel.h"
#include "kit/web/OpenURL.h"
#include "kit/web/SystemBrowser.h"

namespace adtest {

using namespace Tavrel::Lumbrix;

host::AssetRef<host::Picture> MakePicture(int width, int height, const char* name) {
  auto picture = std::make_shared<host::Picture>();
  picture->path = name;
  picture->width = width;
  picture->height = height;
  // Four bytes per pixel, all 0xFF: a 4 by 2 picture gets 32 bytes.
  picture->rgba.assign(static_cast<std::size_t>(width * height * 4), 0xFF);
  return picture;
}

nlohmann::json Record(const std::string& adid, const char* text, const char* link, const char* url,
                      const char* url2) {
  nlohmann::json r = {{"adid", adid}};
  // Only a null pointer drops the member; "" is still written, so tests can tell a missing member
  // from an empty one.
  if (text) r["Text"] = text;
  if (link) r["SponsorURL"] = link;
  if (url) r["URL"] = url;
  if (url2) r["URL2"] = url2;
  return r;
}

AdSceneTest::AdSceneTest() {
  manager = Make("DynamicAdManager")->AddComponent<DynamicAdManager>();
  SystemBrowser::SetLauncher([this](const std::vector<std::string>& argv) {
    // The last argument is the address; returning true reports the launch as done.
    launched.push_back(argv.back());
    return true;
  });
}

LumbrixLayerAd* AdSceneTest::AddTray(const std::string& adId, bool withDefaultPicture) {
  host::Object* root = Make("TrayAd");
  auto* slide = root->AddComponent<TweenPosition_LX>();
  slide->from = host::Vec3(320.0f, 0.0f, 0.0f);
  slide->to = host::Vec3(0.0f, 0.0f, 0.0f);
  slide->duration = 0.25f;
  // Off until needed, so the slide does not run by itself on the first tick.
  slide->SetEnabled(false);
  root->AddComponent<UI::SimplePanel>();
  auto* picture = Make("Picture", &root->transform())->AddComponent<host::RawImage>();
  auto* arrow = Make("Arrow", &root->transform())->AddComponent<host::Image>();
  host::Object* notice = Make("Notice", &root->transform());
  notice->AddComponent<host::Image>();
  auto* noticeFade = notice->AddComponent<TweenAlpha_LX>();
  noticeFade->from = 0.0f;
  noticeFade->to = 1.0f;
  noticeFade->duration = 0.2f;
  noticeFade->SetEnabled(false);

  auto* tray = root->AddComponent<LumbrixLayerAd>();
  tray->AdID = adId;
  // A null default makes the tray hide on start and refuse to open until SetMainTexture supplies a
  // picture.
  tray->defaultMainImage = withDefaultPicture ? mainDefault : nullptr;
  tray->defaultSecondaryImage = secondaryDefault;
  tray->defaultText = defaultText;
  tray->defaultSponsorURL = defaultLink;
  tray->image = picture;
  tray->arrowImage = arrow;
  tray->notificationIcon = noticeFade;
  // Being listed here makes the tray's id known to the manager before any search.
  manager->mainMenuAds.emplace_back(tray);
  return tray;
}

DynamicPopupAd* AdSceneTest::AddPopup(const std::string& adId) {
  auto* popup = AddView<DynamicPopupAd>("PopupAd", adId);
  host::Object& root = popup->gameObject();
  auto* fade = root.AddComponent<TweenAlpha_LX>();
  fade->from = 0.0f;
  fade->to = 1.0f;
  fade->SetEnabled(false);
  root.AddComponent<UI::SimplePanel>();
  popup->image = Make("Picture", &root.transform())->AddComponent<host::RawImage>();
  popup->openUrl = root.AddComponent<OpenURL>();
  popup->windowCloser = Make("Closer", &root.transform());
  manager->fullscreenWindows.emplace_back(popup);
  return popup;
}

LXAdPopup* AdSceneTest::AddAdWindow(bool withDescription) {
  host::Object* root = Make("AdWindow");
  auto* fade = root->AddComponent<TweenAlpha_LX>();
  fade->from = 0.0f;
  fade->to = 1.0f;
  fade->SetEnabled(false);
  auto* window = root->AddComponent<LXAdPopup>();
  window->popupPanel = root->AddComponent<UI::SimplePanel>();
  window->zoomImage = Make("ZoomImage", &root->transform())->AddComponent<host::RawImage>();
  // Without a description the field stays unset, which the window must tolerate when it opens.
  if (withDescription) window->descLabel = Make("Description", &root->transform())->AddComponent<host::Text>();
  window->openURL = root->AddComponent<OpenURL>();
  manager->adWindow = window;
  return window;
}

void AdSceneTest::Search() {
  manager->SearchForAds();
  // 0.5 s of game time, the frame of the scan and the frame that clears the flag, with margin.
  Tick(34);
  ASSERT_FALSE(manager->findingAds);
}

}  // namespace adtest
