#pragma once
// LXBadgePopup: the pop-up that shows one badge, its picture, title and description in the
// language the kit's labels show. Its continue control confirms the badge (removes it from the
// badge queue) unless the badge was shown in offline mode, in which case it stays queued to be
// shown again. Neither the continue tap nor anything else here hides the pop-up by itself: the
// badge presentation loop calls Hide when it is done.
//
// The image's editor sprite is the placeholder: it is shown for a badge without picture, and its
// pixel rectangle is the part of each badge picture that is shown.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "kit/badges/Badge.h"
#include "kit/ui/SimplePanel.h"

namespace Tavrel::Lumbrix::UI {

class LXBadgePopup : public host::Component {
  HOST_COMPONENT(LXBadgePopup)

 public:
  static void Describe(host::TypeBuilder<LXBadgePopup>& b);

  // ---- editor ----
  host::Ref<SimplePanel> popupPanel;
  host::Ref<host::Image> badgeImage;  // holds the placeholder sprite
  host::Ref<host::Text> badgeTitleLabel;
  host::Ref<host::Text> badgeDescLabel;

  // ---- working state ----
  std::shared_ptr<Badge> currentBadge;
  bool lastBadgeWasOfflineMode = false;

  // Fills the pop-up from newBadge and shows it. Spanish texts when the localization manager
  // shows Spanish, else English (also when there is no manager). None is refused with an error.
  void ShowBadge(std::shared_ptr<Badge> newBadge, bool offline);
  // Confirms the badge on show and forgets it, unless it was shown offline.
  void ContinueButton_OnTap();
  void Hide();

  // The placeholder is taken before anything can replace it.
  void Awake() override { TakePlaceholder(); }

 private:
  void TakePlaceholder();
  // What the image shows for picture: its cut of the placeholder's rectangle, the whole picture
  // when that rectangle does not fit inside it, the placeholder for none.
  host::Sprite SpriteFor(const host::AssetRef<host::Picture>& picture) const;

  host::Sprite placeholder_;
  bool placeholderTaken_ = false;
};

}  // namespace Tavrel::Lumbrix::UI
