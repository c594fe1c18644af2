/*
 * Runs a tray ad whose panel slides while its arrow and badge icon follow. The tray button chooses
 * between OpenAd and CloseAd by the panel's showing flag, and both change arrow, icon and panel
 * together. HideAd works on another level: it deactivates the whole object, and OpenAd activates
 * it again.
 */
#include "kit/ads/LumbrixLayerAd.h"

#include <utility>

#include "engine/core/Object.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "kit/tweens/TweenExtensions.h"
#include "kit/ui/SimplePanel.h"
#include "kit/web/SystemBrowser.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(LumbrixLayerAd, "LumbrixLayerAd")

void LumbrixLayerAd::Describe(host::TypeBuilder<LumbrixLayerAd>& b) {
  b.Base<DynamicAd>()
      .Field("panel", &LumbrixLayerAd::panel)
      .Field("image", &LumbrixLayerAd::image)
      .Field("arrowImage", &LumbrixLayerAd::arrowImage)
      .Field("notificationIcon", &LumbrixLayerAd::notificationIcon)
      .Message("TrayButton_OnTap", &LumbrixLayerAd::TrayButton_OnTap)
      .Message("OpenAd", &LumbrixLayerAd::OpenAd)
      .Message("CloseAd", &LumbrixLayerAd::CloseAd)
      .Message("HideAd", &LumbrixLayerAd::HideAd)
      .Message("OnTap", &LumbrixLayerAd::OnTap);
}

void LumbrixLayerAd::Start() {
  SetToDefaults();
  // No return follows, so a tray that hides here still takes its panel below.
  if (!defaultMainImage) HideAd();
  panel = gameObject().GetComponent<UI::SimplePanel>();
}

void LumbrixLayerAd::SetToDefaults() {
  DynamicAd::SetToDefaults();
  if (image) image->texture = defaultMainImage;
}

void LumbrixLayerAd::SetMainTexture(host::AssetRef<host::Picture> texture) {
  DynamicAd::SetMainTexture(texture);
  if (image) image->texture = std::move(texture);
}

void LumbrixLayerAd::TrayButton_OnTap() {
  // Without a panel yet, the tray counts as closed and the tap opens it.
  if (panel && panel->showing) CloseAd();
  else OpenAd();
}

void LumbrixLayerAd::OpenAd() {
  // Tests the picture in use, not the default: a tray hidden at its start can open once a record's
  // picture has arrived.
  if (!loadedMainImage) return;
  gameObject().SetActive(true);
  if (arrowImage) arrowImage->transform().SetLocalScale(host::Vec3(1.0f, 1.0f, 1.0f));
  if (notificationIcon) TweenExtensions::PlayReverse_FromBeginning(*notificationIcon);
  // OpenAd may come before the tray's first start (it was hidden from the beginning): the panel
  // is then still to be taken.
  if (!panel) panel = gameObject().GetComponent<UI::SimplePanel>();
  if (panel) panel->Show();
}

void LumbrixLayerAd::CloseAd() {
  // A scale of -1 on x flips the arrow left to right; OpenAd sets it back to 1.
  if (arrowImage) arrowImage->transform().SetLocalScale(host::Vec3(-1.0f, 1.0f, 1.0f));
  if (notificationIcon) notificationIcon->PlayForward();
  if (panel) panel->Hide();
}

void LumbrixLayerAd::HideAd() { gameObject().SetActive(false); }

void LumbrixLayerAd::OnTap() { (void)SystemBrowser::OpenURL(loadedSponsorURL); }

}  // namespace Tavrel::Lumbrix
