#pragma once
// BonusTimeSlider: how much of the bonus window is left. It fills along with the time bar's fill
// animation, then shrinks to empty as the window runs out (the slider clamps what follows to 0).

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Slider.h"

class TimeBarController;

class BonusTimeSlider : public host::Component {
  HOST_COMPONENT(BonusTimeSlider)
 public:
  static void Describe(host::TypeBuilder<BonusTimeSlider>& t);

  host::Ref<TimeBarController> mainTimer;  // scene
  host::Ref<host::Slider> _slider;          // on the same object, taken when it starts

  void Start() override;
  void Update() override;
};
