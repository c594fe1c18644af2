/*
 * Fills the two texts of a pop-up and plays one tween forward to show it and in reverse to hide
 * it.
 */
#include "game/menu/InfoPopupUI.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/menu/MenuFormat.h"

HOST_DEFINE_TYPE(InfoPopupUI, "InfoPopupUI")

void InfoPopupUI::Describe(host::TypeBuilder<InfoPopupUI>& t) {
  t.Field("titleText", &InfoPopupUI::titleText)
      .Field("infoText", &InfoPopupUI::infoText)
      .Field("showTween", &InfoPopupUI::showTween)
      .Message("Hide", &InfoPopupUI::Hide);
}

void InfoPopupUI::Show(std::string_view title, std::string_view info, float wage) {
  if (titleText) titleText->text = std::string(title);
  if (infoText) {
    // No value comes back for a format that is rejected; both branches write the label, so it does
    // not keep the previous line.
    if (std::optional<std::string> text = MenuFormat::FormatOneArgument(info, wage)) {
      infoText->text = std::move(*text);
    } else {
      host::log::Warning("InfoPopupUI on '{}': the info text is not a valid format; shown as it stands",
                         gameObject().name);
      infoText->text = std::string(info);
    }
  }
  if (showTween) showTween->PlayForward();
}

void InfoPopupUI::Hide() {
  // The texts stay as they are, so they remain readable while the pop-up slides out.
  if (showTween) showTween->PlayReverse();
}
