/*
 * Fills one shared window with whichever ad is handed in and opens its link on request. Each
 * widget is optional, and a missing one is skipped.
 */
#include "kit/ads/LXAdPopup.h"

#include <utility>

#include "kit/ui/SimplePanel.h"
#include "kit/web/OpenURL.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(LXAdPopup, "LXAdPopup")

void LXAdPopup::Describe(host::TypeBuilder<LXAdPopup>& b) {
  b.Field("popupPanel", &LXAdPopup::popupPanel)
      .Field("zoomImage", &LXAdPopup::zoomImage)
      .Field("descLabel", &LXAdPopup::descLabel)
      .Field("openURL", &LXAdPopup::openURL)
      .Message("Hide", &LXAdPopup::Hide)
      .Message("VisitLink_OnClick", &LXAdPopup::VisitLink_OnClick);
}

void LXAdPopup::Set(host::AssetRef<host::Picture> texture, const std::string& text, const std::string& _url) {
  if (zoomImage) zoomImage->texture = std::move(texture);
  if (descLabel) descLabel->text = text;
  if (openURL) openURL->URL = _url;
}

void LXAdPopup::ShowAd(host::AssetRef<host::Picture> texture, const std::string& text, const std::string& _url) {
  // Filled before it is shown, so the window does not open with the previous ad's picture or text.
  Set(std::move(texture), text, _url);
  if (popupPanel) popupPanel->Show();
}

void LXAdPopup::Hide() {
  if (popupPanel) popupPanel->Hide();
}

void LXAdPopup::VisitLink_OnClick() {
  // Launches whatever link the last Set stored.
  if (openURL) openURL->Launch();
}

}  // namespace Tavrel::Lumbrix
