/*
 * Shows a DynamicAd in a pop-up window, copying its main picture to a RawImage whenever the
 * defaults or a new picture are set. The panel is looked up on the same object at each use, so
 * showing, hiding and asking work before Start; without a panel the ad counts as not visible.
 */
#include "kit/ads/DynamicPopupAd.h"

#include <utility>

#include "engine/core/Object.h"
#include "kit/ui/SimplePanel.h"
#include "kit/web/OpenURL.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(DynamicPopupAd, "DynamicPopupAd")

void DynamicPopupAd::Describe(host::TypeBuilder<DynamicPopupAd>& b) {
  b.Base<DynamicAd>()
      .Field("image", &DynamicPopupAd::image)
      .Field("openUrl", &DynamicPopupAd::openUrl)
      .Field("windowCloser", &DynamicPopupAd::windowCloser)
      .Message("ShowAd", &DynamicPopupAd::ShowAd)
      .Message("HideAd", &DynamicPopupAd::HideAd)
      .Message("Visit_OnClick", &DynamicPopupAd::Visit_OnClick);
}

void DynamicPopupAd::Start() {
  SetToDefaults();
  if (windowCloser) windowCloser->SetActive(false);
}

void DynamicPopupAd::SetToDefaults() {
  DynamicAd::SetToDefaults();
  if (image) image->texture = defaultMainImage;
}

void DynamicPopupAd::SetMainTexture(host::AssetRef<host::Picture> texture) {
  // The argument is moved away here, so the next line must read the picture back from
  // loadedMainImage.
  DynamicAd::SetMainTexture(std::move(texture));
  if (image) image->texture = loadedMainImage;
}

bool DynamicPopupAd::IsVisible() const {
  const auto* window = gameObject().GetComponent<UI::SimplePanel>();
  return window && window->showing;
}

void DynamicPopupAd::ShowAd() {
  if (auto* window = gameObject().GetComponent<UI::SimplePanel>()) window->Show();
}

void DynamicPopupAd::HideAd() {
  if (auto* window = gameObject().GetComponent<UI::SimplePanel>()) window->Hide();
  if (windowCloser) windowCloser->SetActive(false);
}

void DynamicPopupAd::Visit_OnClick() {
  if (!openUrl) return;
  // Title and link are copied just before the launch, so the visit uses the ad in force at that
  // moment.
  openUrl->pageTitle = loadedText;
  openUrl->URL = loadedSponsorURL;
  openUrl->Launch();
}

}  // namespace Tavrel::Lumbrix
