#pragma once
// LXMessageBanner: a banner that shows a localized message, optionally hiding itself after
// showTime seconds of game time (so a paused game keeps it up).
//
// Its sub-text is either a second localization key or a text shown exactly as given; in the
// second case the sub-label's localization is suppressed, so a language refresh leaves it alone.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"
#include "kit/localization/TLXLocalizedText.h"
#include "kit/ui/SimplePanel.h"

namespace Tavrel::Lumbrix::UI {

class LXMessageBanner : public host::Component {
  HOST_COMPONENT(LXMessageBanner)

 public:
  static void Describe(host::TypeBuilder<LXMessageBanner>& b);

  host::Ref<SimplePanel> thisPanel;
  host::Ref<host::Text> mainTextLabel;  // the main text arrives through `main`; kept for content
  host::Ref<host::Text> subTextLabel;
  host::Ref<TLXLocalizedText> main;
  host::Ref<TLXLocalizedText> sub;
  float showTime = 3.0f;  // seconds of scaled time before an auto-hide

  // Shows the text of mainTextKey, and below it the text of subTextKey (useKeyForSub) or
  // subTextKey itself. With autoHide a hide timer starts; every timer started runs to its end,
  // so an earlier one may hide a newer message.
  void ShowMessage(const std::string& mainTextKey, const std::string& subTextKey, bool autoHide, bool useKeyForSub);
  void Hide();

 private:
  host::Routine HideTimer(float seconds);
};

}  // namespace Tavrel::Lumbrix::UI
