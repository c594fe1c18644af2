#pragma once
// LumbrixLayerAd: a tray ad on the main menu. The tray slides open and shut through the
// SimplePanel on the same object, driven by the tray button. A tray with no main picture cannot
// open: it hides (its object inactive) when it starts without a default picture, and refuses to
// open while it has none.

#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "kit/ads/DynamicAd.h"

namespace Tavrel::Lumbrix {

class TweenAlpha_LX;
namespace UI {
class SimplePanel;
}

class LumbrixLayerAd : public DynamicAd {
  HOST_COMPONENT(LumbrixLayerAd)

 public:
  static void Describe(host::TypeBuilder<LumbrixLayerAd>& b);

  host::Ref<UI::SimplePanel> panel;  // taken from the same object when the view starts
  host::Ref<host::RawImage> image;   // shows the main picture
  host::Ref<host::Image> arrowImage;  // the tray button's arrow: (1, 1, 1) open, mirrored closed
  host::Ref<TweenAlpha_LX> notificationIcon;  // fades the tray's "new" badge out (open) and in (closed)

  // Bound to the tray button: closes an open tray, opens a closed one.
  void TrayButton_OnTap();
  // Shows the tray (object active, panel shown, arrow forward, icon fading out); nothing happens
  // while there is no main picture.
  void OpenAd();
  // Shuts the tray: panel hidden, arrow mirrored, icon fading in.
  void CloseAd();
  // Takes the whole tray off the menu (its object inactive).
  void HideAd();
  // Opens the sponsor link in the system browser.
  void OnTap();

  void Start() override;
  void SetToDefaults() override;
  void SetMainTexture(host::AssetRef<host::Picture> texture) override;
};

}  // namespace Tavrel::Lumbrix
