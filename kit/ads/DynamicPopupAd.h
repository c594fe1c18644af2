#pragma once
// DynamicPopupAd: an ad shown in a pop-up window. The window is the SimplePanel on the same
// object; windowCloser is switched off when the view starts and whenever the window is hidden
// (nothing here switches it on).

#include "engine/core/Ref.h"
#include "engine/ui/RawImage.h"
#include "kit/ads/DynamicAd.h"

namespace Tavrel::Lumbrix {

class OpenURL;

class DynamicPopupAd : public DynamicAd {
  HOST_COMPONENT(DynamicPopupAd)

 public:
  static void Describe(host::TypeBuilder<DynamicPopupAd>& b);

  host::Ref<host::RawImage> image;    // shows the main picture
  host::Ref<OpenURL> openUrl;         // opens the sponsor link in the system browser
  host::Ref<host::Object> windowCloser;

  // The showing flag of the window's panel.
  bool IsVisible() const;
  void ShowAd();
  void HideAd();
  // Opens the sponsor link, titled with the ad text, in the system browser.
  void Visit_OnClick();

  void Start() override;
  void SetToDefaults() override;
  void SetMainTexture(host::AssetRef<host::Picture> texture) override;
};

}  // namespace Tavrel::Lumbrix
