/*
 * Shows a banner with a main text and a sub-text, then optionally starts a timer that hides it.
 * The texts are set before the panel is shown, so it does not appear with the previous message.
 * Parts that are absent are skipped, with a warning for the main label and the panel only.
 */
#include "kit/ui/LXMessageBanner.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(LXMessageBanner, "LXMessageBanner")

void LXMessageBanner::Describe(host::TypeBuilder<LXMessageBanner>& b) {
  b.Field("thisPanel", &LXMessageBanner::thisPanel)
      .Field("mainTextLabel", &LXMessageBanner::mainTextLabel)
      .Field("subTextLabel", &LXMessageBanner::subTextLabel)
      .Field("main", &LXMessageBanner::main)
      .Field("sub", &LXMessageBanner::sub)
      .Field("showTime", &LXMessageBanner::showTime)
      .Message("Hide", &LXMessageBanner::Hide);
}

void LXMessageBanner::ShowMessage(const std::string& mainTextKey, const std::string& subTextKey, bool autoHide,
                                  bool useKeyForSub) {
  if (main) main->SetKey(mainTextKey);
  else host::log::Warning("LXMessageBanner on '{}' has no localized main label", gameObject().name);
  if (useKeyForSub) {
    if (sub) {
      // An earlier message with a literal sub-text may have left this on, so it is lifted before
      // the new key is set.
      sub->suppress = false;
      sub->SetKey(subTextKey);
    }
  } else {
    if (sub) sub->suppress = true;
    if (subTextLabel) subTextLabel->text = subTextKey;
  }
  if (thisPanel) thisPanel->Show();
  else host::log::Warning("LXMessageBanner on '{}' has no panel to show", gameObject().name);
  // The timer gets its own copy of showTime, so a later change affects only new timers. With 3
  // seconds, a message shown 2 seconds after this one can be hidden after 1.
  if (autoHide) StartRoutine(HideTimer(showTime));
}

void LXMessageBanner::Hide() {
  if (thisPanel) thisPanel->Hide();
}

host::Routine LXMessageBanner::HideTimer(float seconds) {
  co_yield host::WaitForSeconds(seconds);
  // The panel may have gone with its scene while the timer waited.
  if (thisPanel) thisPanel->Hide();
}

}  // namespace Tavrel::Lumbrix::UI
