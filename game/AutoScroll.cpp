/*
 * Each Update either counts down a pause or writes targetVelocity into the scroll view on the same
 * object. Resetting and dragging both set paused and zero pausedTime, so every drag movement
 * starts the wait afresh.
 */
#include "game/AutoScroll.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

HOST_DEFINE_TYPE(AutoScroll, "AutoScroll")

void AutoScroll::Describe(host::TypeBuilder<AutoScroll>& t) {
  t.Field("targetVelocity", &AutoScroll::targetVelocity)
      .Field("delayToRestart", &AutoScroll::delayToRestart)
      .Message("ResetScroll", &AutoScroll::ResetScroll)
      .Message("PauseOnDrag", &AutoScroll::PauseOnDrag);
}

void AutoScroll::Awake() {
  sr = gameObject().GetComponent<host::ScrollRect>();
  if (!sr) host::log::Warning("AutoScroll on '{}' has no scroll view to move", gameObject().name);
  paused = false;
  ResetScroll();
}

void AutoScroll::ResetScroll() {
  if (sr) sr->SetVerticalNormalizedPosition(1.0f);
  paused = true;
  pausedTime = 0.0f;
}

void AutoScroll::PauseOnDrag() {
  paused = true;
  pausedTime = 0.0f;
}

void AutoScroll::OnDrag(host::PointerEventData& /*eventData*/) { PauseOnDrag(); }

void AutoScroll::Update() {
  if (!paused) {
    if (!sr) return;
    const host::Vec2 d = sr->velocity - targetVelocity;
    // The squared gap is compared, so 1e-10 means a difference of 1e-5 in velocity; smaller ones
    // are left alone.
    if (d.x * d.x + d.y * d.y >= 1e-10f) sr->velocity = targetVelocity;
    return;
  }
  pausedTime += host::Time::deltaTime();
  // Drifting resumes on the following Update, since this one has already taken the paused path.
  if (pausedTime >= delayToRestart) paused = false;
}
