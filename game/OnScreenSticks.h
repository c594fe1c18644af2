#pragma once
// OnScreenSticks: on the play screen's object holding the on-screen sticks' canvas group. The
// front end draws the sticks (and lets them take touches) only in a scene that has one, as solid
// as Opacity() says: the group's opacity (the play screen fades it out when a level ends), and
// nothing while the game is paused.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/CanvasGroup.h"
#include "game/PauseMenu.h"

class OnScreenSticks : public host::Component {
  HOST_COMPONENT(OnScreenSticks)
 public:
  static void Describe(host::TypeBuilder<OnScreenSticks>& t);

  host::Ref<PauseMenu> pauseMenu;  // scene; none: the sticks are never put away for a pause

  // 0..1.
  float Opacity() const;

  void Awake() override;

 private:
  host::Ref<host::CanvasGroup> group_;
};
