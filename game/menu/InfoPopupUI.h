#pragma once
// InfoPopupUI: a small pop-up with a title and a line of information that can quote a wage. It
// slides in on Show and out on Hide; nothing in the game calls it yet, it is offered to screens
// that want to explain a number.

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"
#include "engine/anim/TweenPosition.h"

class InfoPopupUI : public host::Component {
  HOST_COMPONENT(InfoPopupUI)
 public:
  static void Describe(host::TypeBuilder<InfoPopupUI>& t);

  // ---- scene ----
  host::Ref<host::Text> titleText;
  host::Ref<host::Text> infoText;
  host::Ref<host::TweenPosition> showTween;

  // titleText shows title; infoText shows info as a composite format with wage as argument 0
  // ("Pays {0:C} an hour", see MenuFormat.h); then the pop-up slides in. An info text that is
  // not a valid format is shown as it stands, with a warning.
  void Show(std::string_view title, std::string_view info, float wage);
  void Hide();
};
