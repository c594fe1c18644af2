#pragma once
// StartController: the title screen. A darkening overlay covers the screen as the scene opens and
// clears half a second later; the start control darkens it again and, once it is black, loads
// the main menu.
//
// The overlay's kit alpha tween runs from clear (its start) to black (its end). While the overlay
// is dark it catches touches, so the start control cannot be pressed before the title shows or a
// second time while the menu is on its way.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "kit/tweens/UITweener_LX.h"

class StartController : public host::Component {
  HOST_COMPONENT(StartController)
 public:
  static void Describe(host::TypeBuilder<StartController>& t);

  // ---- scene ----
  host::Ref<Tavrel::Lumbrix::UITweener_LX> fadeTween;  // darkens the title screen
  host::Ref<host::CanvasGroup> canvasGroup;             // the darkening overlay's group
  host::Ref<host::Image> darkImage;                     // the darkening image

  // Bound to the start control: starts DarkenRoutine.
  void Darken();
  // Darkens the screen, then after the fade's duration + 0.25 seconds of scaled time loads the
  // main menu.
  host::Routine DarkenRoutine();
  // Clears the screen and lets touches through to the title.
  void Undarken();
  void GoToMainMenu();

  void Start() override;

 private:
  host::Routine OpenAfterDelay();
};
