/*
 * Trigger events keep a list of the needed load's detection volumes now inside the zone, and each
 * frame compares its length with the number the load declares. From that and the load's grabbed
 * state, the frame either fills the hold timer or drains it. A full timer completes the zone once
 * per stay; the first unsettled frame afterwards withdraws the completion and starts the rings
 * again. Rings come from a coroutine that draws on a pool of earlier ones. The hold-timer widgets
 * belong to the level controller and may be shared between zones, so a zone keeps note of whether
 * it showed its own.
 */
#include "game/DropTarget.h"

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/anim/TweenCore.h"
#include "engine/physics/Collider.h"
// LevelController.h reads Toggle.h, which needs the complete ToggleGroup first.
#include "engine/ui/ToggleGroup.h"
#include "game/CostMarker.h"
#include "game/LevelController.h"
#include "game/SceneNames.h"

HOST_DEFINE_TYPE(DropTarget, "DropTarget")

void DropTarget::Describe(host::TypeBuilder<DropTarget>& t) {
  t.Field("neededObject", &DropTarget::neededObject)
      .Field("objectiveText", &DropTarget::objectiveText)
      .Field("filledColor", &DropTarget::filledColor)
      .Field("ringEffectTemplate", &DropTarget::ringEffectTemplate)
      .Field("fillTween", &DropTarget::fillTween)
      .Field("fillAlpha", &DropTarget::fillAlpha)
      .Field("dingTween", &DropTarget::dingTween)
      .Field("sr", &DropTarget::sr)
      .Field("index", &DropTarget::index)
      .Field("completed", &DropTarget::completed)
      .Message("ShowCompletiongAnimation", &DropTarget::ShowCompletiongAnimation);
}

void DropTarget::Start() {
  if (!sr) sr = gameObject().GetComponent<host::SpriteRenderer>();
  // Saved now because Update overwrites the sprite's colour in each frame and needs this one to go
  // back to.
  if (sr) originalColor = sr->color;
  filled = false;
  if (ringEffectTemplate) StartRing();

  levelController = FindLevelController();
  if (LevelController* lc = levelController.get()) {
    // Two widgets for any number of zones: the first zone to start takes the first, the rest share
    // the second.
    if (!lc->usedZoneTimer_1) {
      timerUI = lc->zoneTimer_1;
      lc->usedZoneTimer_1 = true;
    } else {
      timerUI = lc->zoneTimer_2;
    }
  } else {
    host::log::Warning("DropTarget on '{}': no LevelController on an object named \"{}\"; its state goes unreported",
                       gameObject().name, ObjectNames::kLevelController);
  }

  source = gameObject().GetComponent<host::AudioSource>();
  if (!source) source = gameObject().AddComponent<host::AudioSource>();
  fillClip = host::Resources::LoadSound(kFillClipPath);
}

// Only lengths are compared, so each volume the load lists must have "Detection" in its name and
// sit directly under the load's object, or OnTriggerEnter will not take it in. With four volumes
// listed and three inside, the load is not inside. Update asks in every frame, hence the flag that
// limits the warning to one.
bool DropTarget::ObjectWithinDropZone() {
  const Grabbable* load = neededObject.get();
  if (!load || load->colliders.empty()) {
    if (!warnedNoLoad_) {
      host::log::Warning("DropTarget on '{}': {}; the zone can never be filled", gameObject().name,
                         load ? "its load lists no detection volumes in 'colliders'" : "no neededObject is set");
      warnedNoLoad_ = true;
    }
    return false;
  }
  return collisions.size() == load->colliders.size();
}

void DropTarget::ShowCompletiongAnimation() {
  if (!dingTween) return;
  dingTween->ResetToBeginning();
  dingTween->PlayForward();
}

void DropTarget::OnTriggerEnter(host::Collider& other) {
  host::Object& volume = other.gameObject();
  if (volume.name.find(kDetectionFragment) == std::string::npos) return;
  host::Transform* parent = volume.transform().parent();
  if (!parent || !neededObject) return;
  if (parent->gameObject().GetComponent<Grabbable>() == neededObject.get()) collisions.emplace_back(&volume);
}

// Removes one entry per exit, so a volume that was entered twice stays listed until its second
// exit.
void DropTarget::OnTriggerExit(host::Collider& other) {
  host::Object* volume = &other.gameObject();
  auto it = std::find_if(collisions.begin(), collisions.end(),
                         [volume](const host::Ref<host::Object>& c) { return c.get() == volume; });
  if (it != collisions.end()) collisions.erase(it);
}

void DropTarget::Report(bool done) {
  if (LevelController* lc = levelController.get()) lc->UpdateObjective(index, transform().position(), done);
}

void DropTarget::SampleFill(bool alphaToo) {
  // The fraction can step just outside 0 to 1, since the timer moves by whole frames: 1.99 s plus
  // a frame of 0.02 s gives 2.01 / 2 = 1.005.
  const float fraction = fillTimer / timeToFillZone;
  if (alphaToo && fillAlpha) fillAlpha->Sample(fraction, true);
  if (fillTween) fillTween->Sample(fraction, false);
}

void DropTarget::Complete() {
  // Keeps Update from completing the zone again while the load stays where it is.
  showedFill = true;
  Report(true);
  if (timerUI) timerUI->Hide();
  timerShown_ = false;
  completed = true;
  if (RingRunning()) StopRoutine(ringEffectRoutine);
  // An empty handle counts as not running, which lets Update start the rings again once the load
  // is lifted out.
  ringEffectRoutine = {};
  if (source && fillClip) source->PlayOneShot(fillClip);
  ShowCompletiongAnimation();
  if (fillAlpha) {
    fillAlpha->Play(false);
    fillAlpha->ResetToBeginning();
    fillAlpha->PlayReverse();
  }
}

void DropTarget::Update() {
  const bool inside = ObjectWithinDropZone();
  Grabbable* load = neededObject.get();
  if (load) load->inDropZone = inside;
  if (sr) sr->color = inside ? filledColor : originalColor;

  // The load needs no null test here: without one, ObjectWithinDropZone has already returned
  // false.
  if (inside && !load->isGrabbed) {
    filled = true;
    // At 0.5 s a frame, four frames bring the timer to 2.0 and the fifth completes the zone.
    // Complete hides the widget and reports, so the frame ends there without sampling the fill
    // again.
    if (!showedFill && fillTimer >= timeToFillZone) {
      Complete();
      return;
    }
    fillTimer += host::Time::deltaTime();
    if (!completed) {
      SampleFill(true);
      // The hold timer floats over the load while it fills (it hides itself once full), unless
      // the objective guide's marker shows this hold.
      if (timerUI && guided) {
        // Hides the widget only if this zone had put it up; another zone may be using the same
        // one.
        if (timerShown_) timerUI->Hide();
        timerShown_ = false;
      } else if (timerUI) {
        timerUI->Show(transform().position() + host::Vec3(0.0f, kTimerHeight, 0.0f));
        timerUI->SetFill(fillTimer / timeToFillZone);
        timerShown_ = true;
      }
    }
    return;
  }

  if (filled && !completed && timerUI && timerShown_) timerUI->Hide();
  timerShown_ = false;
  filled = false;
  if (!RingRunning() && ringEffectTemplate) StartRing();
  // Cleared on leaving, so that the next stay can complete the zone again.
  showedFill = false;
  // A short absence costs only its own length: a load lifted at 1.5 s and set back after 0.5 s
  // goes on from about 1.0 s. The last step may pass zero, as 0.01 - 0.02 = -0.01, and the
  // countdown then stops.
  if (fillTimer > 0.0f) fillTimer -= host::Time::deltaTime();
  Report(false);
  completed = false;
  if (fillAlpha) fillAlpha->PlayForward();
  SampleFill(true);
}

bool DropTarget::RingRunning() const { return ringEffectRoutine && host::RT().IsRunning(ringEffectRoutine); }

void DropTarget::StartRing() { ringEffectRoutine = StartRoutine(RingEffect(host::Ref<DropTarget>(this))); }

// An inactive ring counts as free; one that no longer exists is passed over. The pool grows only
// when each ring in it is still showing, so its size settles at the number visible at once. Needs
// ringEffectTemplate to be set, which RingEffect tests before each call.
host::Object* DropTarget::TakeRing() {
  for (const Ring& r : rings_) {
    host::Object* ring = r.object.get();
    if (!ring || ring->activeSelf()) continue;
    ring->SetActive(true);
    if (auto* marker = ring->GetComponent<CostMarker>()) marker->age = 0.0f;
    for (const host::Ref<host::TweenCore>& tween : r.tweens) {
      if (!tween) continue;
      tween->ResetToBeginning();
      tween->PlayForward();
    }
    return ring;
  }
  host::Object* ring = host::RT().Instantiate(*ringEffectTemplate, &transform());
  if (auto* marker = ring->GetComponent<CostMarker>()) marker->reuse = true;
  Ring made{host::Ref<host::Object>(ring), {}};
  // The tweens are gathered once, when the ring is made, so that showing it again needs no search
  // of its tree.
  for (host::TweenCore* tween : ring->GetComponentsInChildren<host::TweenCore>()) made.tweens.emplace_back(tween);
  rings_.push_back(std::move(made));
  return ring;
}

host::Routine DropTarget::RingEffect(host::Ref<DropTarget> self) {
  // The zone may be gone or its template unset by the time a wait ends, so both are tested again
  // before the next ring.
  while (self && self->ringEffectTemplate) {
    host::Object* ring = self->TakeRing();
    host::Transform& t = ring->transform();
    // A reused ring still has the placement its last showing left it with, so position, turn and
    // scale are set back each time.
    t.SetLocalPosition(host::Vec3(0.0f));
    t.SetLocalRotation(host::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalScale(host::Vec3(1.0f));
    if (self->sr) {
      // The ring's sprite may sit on a child, turned to lie flat on the ground.
      if (auto* ringSprite = ring->GetComponentInChildren<host::SpriteRenderer>()) ringSprite->color = self->sr->color;
    }
    const float wait = self->timeBetweenEffects;
    co_yield host::WaitForSeconds(wait);
  }
}
