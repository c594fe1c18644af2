#pragma once
// EndScreenController: the closing screen after the last level. It fades in from black, brings in
// its title, its box and its button one after another, and the button returns to the first scene
// of the build (the title screen).

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"
#include "engine/anim/TweenScale.h"
#include "game/FaderPanel.h"

class EndScreenController : public host::Component {
  HOST_COMPONENT(EndScreenController)
 public:
  static void Describe(host::TypeBuilder<EndScreenController>& t);

  // ---- scene ----
  host::Ref<FaderPanel> fader;
  host::Ref<host::TweenScale> titleTween;
  host::Ref<host::TweenScale> boxTween;
  host::Ref<host::TweenScale> buttonTween;

  // Bound to the end screen's button: time runs again, the screen fades to black over 0.5
  // seconds and 0.6 seconds later the scene of build index 0 loads.
  void ReturnToMenu();

  void Start() override;

 private:
  // Title after 1 second, box 2 seconds later, button 0.5 seconds after that (scaled time).
  host::Routine ShowRoutine();
};
