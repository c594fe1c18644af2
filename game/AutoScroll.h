#pragma once
// AutoScroll: keeps a scroll view drifting slowly by itself, and holds still while the player
// handles it: every drag movement pauses it for delayToRestart seconds (scaled time). It starts
// paused at the top.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/ScrollRect.h"

class AutoScroll : public host::Component, public host::IDragHandler {
  HOST_COMPONENT(AutoScroll)
 public:
  static void Describe(host::TypeBuilder<AutoScroll>& t);

  host::Vec2 targetVelocity{0.0f, 1.0f};  // scroll view units per second while running
  float delayToRestart = 2.0f;            // seconds paused after the last drag movement
  host::Ref<host::ScrollRect> sr;          // on the same object, found at wake-up
  bool paused = false;
  float pausedTime = 0.0f;

  // Back to the top, paused.
  void ResetScroll();
  void PauseOnDrag();
  // The scroll view's drag notification, once per drag movement.
  void OnDrag(host::PointerEventData& eventData) override;

  void Awake() override;
  void Update() override;
};
