#pragma once
// DropTarget: a delivery zone. A trigger volume that waits for one load (neededObject); the zone
// is complete once every detection volume of that load has rested inside it, free of the hook,
// for timeToFillZone seconds. While the load sits inside free the zone fills (two tweens sampled
// with the hold fraction); on completion it chimes, stops spawning its ring effect and reports to
// the level controller. In every frame the load is not settled inside (outside, partly inside or
// still on the hook) it reports its objective as not complete, so lifting the load out again
// un-ticks it.
//
// The hold timer counts up while the load rests inside and back down (by frame time) otherwise;
// completion is tested before the frame's time is added, so it comes on the first frame that
// finds the timer already at the hold time.

#include <string>
#include <vector>

#include "engine/anim/TweenCore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/anim/TweenAlpha.h"
#include "engine/anim/TweenScale.h"
#include "game/Grabbable.h"
#include "game/HoldTimerUI.h"

class LevelController;

class DropTarget : public host::Component {
  HOST_COMPONENT(DropTarget)
 public:
  static void Describe(host::TypeBuilder<DropTarget>& t);

  static constexpr const char* kDetectionFragment = "Detection";
  static constexpr const char* kFillClipPath = "Audio/FillChime";

  // ---- scene ----
  host::Ref<Grabbable> neededObject;  // the one load this zone accepts
  std::string objectiveText;          // the zone's row in the objective list
  host::Color filledColor{0.0f, 1.0f, 0.0f, 1.0f};  // the sprite's colour while the load is inside
  host::Ref<host::Object> ringEffectTemplate;       // spawned over and over until complete; none: no rings
  host::Ref<host::TweenScale> fillTween;            // sampled with the hold fraction
  host::Ref<host::TweenAlpha> fillAlpha;            // sampled with the hold fraction; reversed on completion
  host::Ref<host::TweenScale> dingTween;            // ShowCompletiongAnimation

  // ---- fixed ----
  float timeToFillZone = 2.0f;       // seconds the load must rest inside, free
  float timeBetweenEffects = 0.25f;  // seconds of scaled time between two rings
  static constexpr float kTimerHeight = 3.0f;  // metres above the zone where its hold timer floats

  // ---- state ----
  int index = 0;  // the zone's row in the level controller's list, set before the zone starts
  std::vector<host::Ref<host::Object>> collisions;  // the load's detection volumes inside; may repeat
  bool filled = false;     // the load is inside and not grabbed
  bool completed = false;  // read by the level controller
  float fillTimer = 0.0f;  // seconds of hold; may end slightly below 0 while counting down
  bool showedFill = false;  // completion reported for the current stay
  // Set by the objective guide while its marker shows this zone's hold: the zone's own hold-timer
  // widget stays hidden, so one hold never shows twice.
  bool guided = false;
  host::Ref<host::SpriteRenderer> sr;  // the zone's sprite, if it has one (content may name a child's)
  host::Color originalColor{1.0f, 1.0f, 1.0f, 1.0f};
  host::RoutineHandle ringEffectRoutine{};
  host::Ref<HoldTimerUI> timerUI;
  host::Ref<LevelController> levelController;
  host::AssetRef<host::AudioClip> fillClip;
  host::Ref<host::AudioSource> source;

  // True when every detection volume of the needed load is inside. A load listing no detection
  // volume is never inside: an empty list would otherwise complete the zone with the load anywhere.
  bool ObjectWithinDropZone();
  // Plays dingTween from its beginning; the zone plays it when it completes.
  void ShowCompletiongAnimation();

  void Start() override;
  void Update() override;
  void OnTriggerEnter(host::Collider& other) override;
  void OnTriggerExit(host::Collider& other) override;

 private:
  static host::Routine RingEffect(host::Ref<DropTarget> self);
  // A ring put away after its last showing, played again from the start; else a new one.
  host::Object* TakeRing();
  struct Ring {
    host::Ref<host::Object> object;
    std::vector<host::Ref<host::TweenCore>> tweens;  // played again from the start each showing
  };
  std::vector<Ring> rings_;  // every ring this zone made
  bool RingRunning() const;
  void StartRing();
  void Complete();
  void SampleFill(bool alphaToo);
  void Report(bool done);

  bool warnedNoLoad_ = false;
  bool timerShown_ = false;  // this zone showed its hold-timer widget and has not hidden it since
};
