/*
 * Fills a pop-up from one badge and passes the continue tap on to the badge queue. ShowBadge keeps
 * the badge and its offline flag, which ContinueButton_OnTap reads later to decide whether to
 * confirm. The image's first sprite is saved before any badge replaces it, because each later
 * picture is cut by its rectangle.
 */
#include "kit/ui/LXBadgePopup.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "kit/badges/BadgeController.h"
#include "kit/localization/Language.h"
#include "kit/localization/TLXLocalizationManager.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(LXBadgePopup, "LXBadgePopup")

void LXBadgePopup::Describe(host::TypeBuilder<LXBadgePopup>& b) {
  b.Field("popupPanel", &LXBadgePopup::popupPanel)
      .Field("badgeImage", &LXBadgePopup::badgeImage)
      .Field("badgeTitleLabel", &LXBadgePopup::badgeTitleLabel)
      .Field("badgeDescLabel", &LXBadgePopup::badgeDescLabel)
      .Message("ContinueButton_OnTap", &LXBadgePopup::ContinueButton_OnTap)
      .Message("Hide", &LXBadgePopup::Hide);
}

void LXBadgePopup::TakePlaceholder() {
  // Without an image the flag stays false, so a later call can still take the sprite. Once taken
  // it is not read again, as the image may then hold a badge picture.
  if (placeholderTaken_ || !badgeImage) return;
  placeholder_ = badgeImage->sprite;
  placeholderTaken_ = true;
}

host::Sprite LXBadgePopup::SpriteFor(const host::AssetRef<host::Picture>& picture) const {
  if (!picture) return placeholder_;
  // The placeholder's rectangle, not the last badge's: a picture shown whole because it was too
  // small must not shrink the cut of every badge after it.
  const host::Rect cut = placeholder_.rect();
  // A cut with x 10 and width 100 ends at 110: it fits a picture 128 wide, but one 100 wide is
  // shown whole. An empty cut also fails, which covers a placeholder without a size.
  const bool fits = cut.width > 0.0f && cut.height > 0.0f && cut.x >= 0.0f && cut.y >= 0.0f &&
                    cut.xMax() <= static_cast<float>(picture->width) &&
                    cut.yMax() <= static_cast<float>(picture->height);
  return fits ? host::Sprite(picture, cut) : host::Sprite(picture);
}

void LXBadgePopup::ShowBadge(std::shared_ptr<Badge> newBadge, bool offline) {
  // Refused before any state changes, so a badge already on show keeps its texts and flag.
  if (!newBadge) {
    host::log::Error("LXBadgePopup.ShowBadge on '{}': no badge given; nothing shown", gameObject().name);
    return;
  }
  // Needed here too, in case the image was not yet set when Awake ran; it must precede the sprite
  // change below.
  TakePlaceholder();
  currentBadge = std::move(newBadge);
  if (badgeImage) badgeImage->sprite = SpriteFor(currentBadge->image);
  const bool spanish =
      TLXLocalizationManager::instance && TLXLocalizationManager::instance->GameLanguage() == Language::SPANISH;
  if (badgeTitleLabel) badgeTitleLabel->text = spanish ? currentBadge->title_sp : currentBadge->title;
  if (badgeDescLabel) badgeDescLabel->text = spanish ? currentBadge->desc_sp : currentBadge->desc;
  lastBadgeWasOfflineMode = offline;
  if (popupPanel) popupPanel->Show();
  else host::log::Warning("LXBadgePopup on '{}' has no panel to show", gameObject().name);
}

void LXBadgePopup::ContinueButton_OnTap() {
  // The badge stays held in currentBadge as well.
  if (lastBadgeWasOfflineMode) return;
  BadgeController::ConfirmedViewedBadge(currentBadge);
  currentBadge.reset();
}

void LXBadgePopup::Hide() {
  if (popupPanel) popupPanel->Hide();
}

}  // namespace Tavrel::Lumbrix::UI
