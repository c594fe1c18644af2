#pragma once
// EventManagerBase: the badge flags of the signed-in player, the badge batch and the generic data
// batch handed to the event transport, and the parser of the badge batch's reply, which queues the
// badges the platform awarded.
//
// Badge flags are 32-bit integers in the PrefsStore under CurrentLudrin::luid + tag (the tags of
// GameIdentifiers): 1 earned, 0 or missing not earned. Every key is built when it is read or
// written, so it belongs to whoever is signed in at that moment.
//
// Batch texts are fixed to the character; the peer on the platform reads them as they are.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/EventVar.h"
#include "kit/Extensions.h"

namespace Tavrel::Lumbrix {

class EventManagerBase {
 public:
  EventManagerBase() = delete;

  // Queues one awarded badge for display: (title, description, title_sp, description_sp, image).
  using AddNewBadgeFunction = std::function<void(const std::string& title, const std::string& description,
                                                 const std::string& title_sp, const std::string& description_sp,
                                                 const std::string& image)>;

  // The badge variables (bronze, silver, gold), filled once by Init.
  static inline std::vector<EventVar> eventVars;
  // Raised by ReadyToShowBadges, lowered by the first GetShouldShowBadges after it.
  static inline bool UIManagerShouldShowBadges = false;
  // True from the start and from each badge batch until its reply or its failure arrives.
  static inline bool waitingForBadgeData = true;
  static inline bool beenInitilized = false;
  // Where the badge reply queues its badges: the badge queue installs its AddNewBadge here. While
  // nothing is installed, awarded badges are logged and dropped.
  static inline AddNewBadgeFunction addNewBadge;

  // Fills eventVars with the bronze, silver and gold variables (once; a second call keeps the three
  // it has) and sets waitingForBadgeData and beenInitilized.
  static void Init();

  // Store 1 at luid + the bronze, silver or gold tag.
  static void GiveBronzeBadge();
  static void GiveSilverBadge();
  static void GiveGoldBadge();

  // Composes the badge batch, one event per badge with true or false, and hands it to the transport.
  static void SendBadgeEvent();
  // Composes a batch of the one event eventName whose data holds the pairs (key One, value Two) and
  // hands it to the transport. Values go in unquoted after lower-casing, so each must then be a
  // JSON number, true or false; names must need no JSON escaping. Any other input would break the
  // batch's structure: it is refused with an error log and nothing is sent.
  static void SendDataEvent(std::string_view eventName, const std::vector<Pair<std::string, std::string>>& data);

  // The reply to a badge or data batch: clears waitingForBadgeData and queues, in reply order, every
  // badge the reply carries. An empty or malformed reply queues nothing (malformed: an error log).
  static void ParseEventReturnData(std::string_view jsonData);
  // The transport could not deliver a badge batch.
  static void BadgeEventFailed();

  // UIManagerShouldShowBadges, cleared by reading it.
  static bool GetShouldShowBadges();
  static bool WaitForBadgeData();
  static void ReadyToShowBadges();

  // Every field back to its initial value (eventVars empty, not initialised, waiting, no receiver).
  static void Reset();

 private:
  static void GiveBadge(std::string_view tag);
};

}  // namespace Tavrel::Lumbrix
