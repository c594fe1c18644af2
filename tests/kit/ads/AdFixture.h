#pragma once
// A scene with an ad manager, and builders for the ad views, the tray ad and the enlarged ad
// window as the menu lays them out, on a runtime ticked at a fixed frame time.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "kit/ads/DynamicAd.h"
#include "kit/ads/DynamicAdManager.h"
#include "kit/ads/DynamicPopupAd.h"
#include "kit/ads/LXAdPopup.h"
#include "kit/ads/LumbrixLayerAd.h"
#include "tests/support/GameFixture.h"

namespace adtest {

// A plain picture of the given size, named for messages.
host::AssetRef<host::Picture> MakePicture(int width, int height, const char* name);

// An ad record with the members given; a null member is left out.
nlohmann::json Record(const std::string& adid, const char* text = nullptr, const char* link = nullptr,
                      const char* url = nullptr, const char* url2 = nullptr);

class AdSceneTest : public jibtest::GameTest {
 protected:
  AdSceneTest();

  // A view of type T with the fixture's defaults, not started yet.
  template <class T>
  T* AddView(const char* objectName, const std::string& adId);
  // A tray ad as the menu has it: panel with its tween, picture, arrow and notice icon. Listed in
  // the manager's mainMenuAds. Without a default picture it hides when it starts.
  Tavrel::Lumbrix::LumbrixLayerAd* AddTray(const std::string& adId, bool withDefaultPicture);
  // A pop-up ad window with its panel and a window closer, listed as a full-screen window.
  Tavrel::Lumbrix::DynamicPopupAd* AddPopup(const std::string& adId);
  // The enlarged ad window, set as the manager's adWindow.
  Tavrel::Lumbrix::LXAdPopup* AddAdWindow(bool withDescription);
  // Runs a search to its end (0.5 s of game time and two frames).
  void Search();

  Tavrel::Lumbrix::DynamicAdManager* manager = nullptr;
  host::AssetRef<host::Picture> mainDefault = MakePicture(4, 2, "main-default");
  host::AssetRef<host::Picture> secondaryDefault = MakePicture(2, 4, "secondary-default");
  const std::string defaultText = "Stay safe on site";
  const std::string defaultLink = "http://127.0.0.1:1/default";
  std::vector<std::string> launched;  // addresses handed to the system browser
};

template <class T>
T* AdSceneTest::AddView(const char* objectName, const std::string& adId) {
  T* view = Make(objectName)->AddComponent<T>();
  view->AdID = adId;
  view->defaultMainImage = mainDefault;
  view->defaultSecondaryImage = secondaryDefault;
  view->defaultText = defaultText;
  view->defaultSponsorURL = defaultLink;
  return view;
}

}  // namespace adtest
