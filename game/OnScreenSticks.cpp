/*
 * Gives the sticks' opacity: a pause beats the canvas group's alpha, and an object without a group
 * counts as solid.
 */
#include "game/OnScreenSticks.h"

#include "engine/core/Object.h"

HOST_DEFINE_TYPE(OnScreenSticks, "OnScreenSticks")

void OnScreenSticks::Describe(host::TypeBuilder<OnScreenSticks>& t) { t.Field("pauseMenu", &OnScreenSticks::pauseMenu); }

// Looked up once here, as Opacity reads the stored reference.
void OnScreenSticks::Awake() { group_ = gameObject().GetComponent<host::CanvasGroup>(); }

float OnScreenSticks::Opacity() const {
  if (const PauseMenu* pause = pauseMenu.get(); pause && pause->paused) return 0.0f;
  const host::CanvasGroup* group = group_.get();
  return group ? group->alpha : 1.0f;
}
