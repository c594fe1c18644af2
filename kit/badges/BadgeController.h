#pragma once
// BadgeController: the queue of awarded badges waiting to be shown, oldest first. One controller
// exists per process, on its own object "BadgeControllerGhost" kept across scene loads; every
// static operation makes it when there is none yet.
//
// A badge enters the queue only once its picture routine has ended: at once for a picture
// resource (or none), after the download for a web address. Downloads finish in any order, so
// the queue holds badges in the order their pictures arrived, not always in reply order.
//
// Nothing here shows a badge. The badge presentation loop polls CheckForQueuedBadges, takes the
// oldest with GetLatestBadge (it stays queued), shows it in the pop-up (LXBadgePopup) and the
// pop-up's continue control removes it with ConfirmedViewedBadge.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "kit/badges/Badge.h"

namespace Tavrel::Lumbrix {

class BadgeController : public host::Component {
  HOST_COMPONENT(BadgeController)

 public:
  // The object the controller lives on.
  static constexpr const char* kObjectName = "BadgeControllerGhost";

  // The one controller; none before the first badge or query, and after its runtime has gone.
  static inline host::Ref<BadgeController> instance;
  // Raised when a picture routine starts, lowered when any picture routine ends.
  static inline bool loadingBadges = false;

  // Oldest first. A badge is shared with whoever was handed it, and is confirmed by identity.
  std::vector<std::shared_ptr<Badge>> currentBadgesQueue;

  // Makes the controller on a new kept object when there is none. Needs a running runtime; with
  // none it logs an error and makes nothing.
  static void CreateInstance();
  // One badge of the badge reply, in the reply parser's argument order. imageURL holding "http"
  // anywhere is downloaded; any other text names a picture resource. A badge whose picture
  // cannot be had is still queued, without picture, after a log line saying why.
  static void AddNewBadge(const std::string& _title, const std::string& _desc, const std::string& _title_sp,
                          const std::string& _desc_sp, const std::string& imageURL);
  // The oldest queued badge, left in the queue; none when the queue is empty.
  static std::shared_ptr<Badge> GetLatestBadge();
  // Removes viewedBadge (the very badge, not one with the same texts) from the queue; a badge
  // that is not queued changes nothing.
  static void ConfirmedViewedBadge(const std::shared_ptr<Badge>& viewedBadge);
  // True when a badge is waiting.
  static bool CheckForQueuedBadges();

  // Process state back to its initial values (no controller, nothing loading).
  static void Reset();

  // A second controller (one placed in content, say) removes its own object: the first stays.
  void Awake() override;

 private:
  host::Routine loadBadgeImage(std::string URL, std::shared_ptr<Badge> newBadge);
};

}  // namespace Tavrel::Lumbrix
