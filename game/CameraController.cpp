/*
 * Cycles through the scene cameras and draws switches and shakes through one extra camera.
 * SwitchCamera records the old view in BeginCut, then ActivateCurrent changes the active camera
 * and currentCam. EaseCut, hooked in after each frame, blends from the recorded view to the new
 * camera, adds any shake, and turns the extra camera off when neither is running. Both effects
 * share that camera, so they can overlap.
 */
#include "game/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "game/PlayerSettings.h"
#include "game/ProgressKeys.h"

HOST_DEFINE_TYPE(CameraController, "CameraController")

host::Ref<host::Camera> CameraController::currentCam;

void CameraController::Describe(host::TypeBuilder<CameraController>& t) {
  t.Field("sceneCameras", &CameraController::sceneCameras)
      .Field("cutSeconds", &CameraController::cutSeconds)
      .Message("SwitchCamera", &CameraController::SwitchCamera);
}

void CameraController::ResetCurrentCam() { currentCam.reset(); }

void CameraController::Update() {
  // Not while the game is paused: the camera button is under the pause screen then. The action's
  // pad button (Y by default) is the camera button too.
  const bool key = host::Input::GetActionDown(kCameraAction);
  if (key && host::Time::timeScale() > 0.0f) SwitchCamera();
}

void CameraController::Start() {
  PlayerSettings::InstallControlsIfNone(host::RT().input());
  // The hook holds a Ref, not a bare pointer, so a call after this component is gone does nothing.
  // The returned id is kept for OnDestroy to remove it.
  if (host::Runtime* rt = gameObject().runtime())
    afterFrameHook_ = rt->AddAfterFrame([self = host::Ref<CameraController>(this)] {
      if (self) self->EaseCut();
    });
  for (const host::Ref<host::Camera>& cam : sceneCameras)
    if (cam) cam->gameObject().SetActive(false);
  if (sceneCameras.empty()) {
    host::log::Warning("CameraController on '{}' has no cameras; no camera is active", gameObject().name);
    return;
  }
  const int stored = host::Prefs().GetInt(ProgressKeys::kCurrentCamera, 0);
  currentCamera = stored;
  // With three cameras, a stored 3 or -1 falls back to 0. The stored value itself is only
  // overwritten by the next switch.
  if (stored < 0 || stored >= static_cast<int>(sceneCameras.size())) {
    host::log::Warning("CameraController on '{}': stored camera {} is not one of its {} cameras; using camera 0",
                       gameObject().name, stored, sceneCameras.size());
    currentCamera = 0;
  }
  ActivateCurrent();
}

void CameraController::SwitchCamera() {
  if (sceneCameras.empty()) {
    host::log::Warning("CameraController on '{}' has no cameras to switch between", gameObject().name);
    return;
  }
  // Must come before ActivateCurrent, which replaces currentCam: the cut has to start from the old
  // camera's view.
  BeginCut();
  ++currentCamera;
  if (currentCamera >= static_cast<int>(sceneCameras.size()) || currentCamera < 0) currentCamera = 0;
  ActivateCurrent();
  host::Prefs().SetInt(ProgressKeys::kCurrentCamera, currentCamera);
}

// Needs a non-empty list and currentCamera within it, as the index is not checked here; both
// callers make sure of that first.
void CameraController::ActivateCurrent() {
  for (const host::Ref<host::Camera>& cam : sceneCameras)
    if (cam) cam->gameObject().SetActive(false);
  const host::Ref<host::Camera>& chosen = sceneCameras[static_cast<std::size_t>(currentCamera)];
  if (!chosen) {
    host::log::Warning("CameraController on '{}': camera {} is gone; no camera is active", gameObject().name,
                       currentCamera);
    currentCam.reset();
    return;
  }
  chosen->gameObject().SetActive(true);
  currentCam = chosen;
}

void CameraController::OnDestroy() {
  if (afterFrameHook_ != 0)
    if (host::Runtime* rt = gameObject().runtime()) rt->RemoveAfterFrame(afterFrameHook_);
  afterFrameHook_ = 0;
}

// The active flag of the cut camera's object doubles as the record of whether the picture comes
// from it.
host::Camera* CameraController::cutCamera() const {
  return cut_ && cut_->gameObject().activeSelf() ? cut_.get() : nullptr;
}

host::Camera& CameraController::CutCameraMade() {
  if (!cut_) {
    host::Object* o = gameObject().runtime()->CreateObject("CutCamera", &transform());
    cut_ = o->AddComponent<host::Camera>();
  }
  // Depths of 0 and 2 give the cut camera 3. The search starts at 0, so the result is at least 1
  // even if all scene depths are negative.
  float depth = 0.0f;
  for (const host::Ref<host::Camera>& cam : sceneCameras)
    if (cam) depth = std::max(depth, cam->depth);
  cut_->depth = depth + 1.0f;
  return *cut_;
}

void CameraController::BeginCut() {
  // From the picture as it is: the cut camera's own place mid-switch, else the active camera's.
  const host::Camera* from = cutCamera() ? cut_.get() : currentCam.get();
  // Without a source view or a positive duration the switch is immediate; easing_ stays unset, so
  // EaseCut never divides by a zero cutSeconds.
  if (!from || cutSeconds <= 0.0f) return;
  cutFromPosition_ = from->transform().position();
  cutFromRotation_ = from->transform().rotation();
  cutFromFov_ = from->fieldOfView;
  cutFromNear_ = from->nearClipPlane;
  host::Camera& cut = CutCameraMade();
  cutTime_ = 0.0f;
  easing_ = true;
  cut.transform().SetPositionAndRotation(cutFromPosition_, cutFromRotation_);
  cut.fieldOfView = cutFromFov_;
  cut.nearClipPlane = cutFromNear_;
  cut.gameObject().SetActive(true);
}

void CameraController::Shake(float metres) {
  // Written as !(metres > 0.0f) so that a NaN is turned away along with zero and negative values.
  if (host::Prefs().GetInt(kCameraShakeKey, 1) == 0 || !(metres > 0.0f) || shakeSeconds <= 0.0f) return;
  const float strength = std::min(metres, maxShake);
  // Compares the new strength with what the running shake has faded to. A 0.6 shake with half its
  // time left is worth 0.3, so a new 0.2 is dropped while a 0.4 takes over.
  if (shakeLeft_ > 0.0f && strength * shakeSeconds < shakeStrength_ * shakeLeft_) return;  // a stronger one runs
  shakeStrength_ = strength;
  shakeLeft_ = shakeSeconds;
}

void CameraController::EaseCut() {
  const float dt = host::Time::unscaledDeltaTime();
  const host::Camera* to = currentCam.get();
  if (easing_) {
    cutTime_ += dt;
    if (cutTime_ >= cutSeconds) easing_ = false;
  }
  const bool shaking = shakeLeft_ > 0.0f;
  // Nothing left to draw, or no camera to follow: both effects are cleared and the scene camera's
  // own picture shows again.
  if (!to || (!easing_ && !shaking)) {
    easing_ = false;
    shakeLeft_ = 0.0f;
    if (cutCamera()) cut_->gameObject().SetActive(false);
    return;
  }
  host::Camera& cut = CutCameraMade();
  host::Vec3 position = to->transform().position();
  host::Quat rotation = to->transform().rotation();
  float fov = to->fieldOfView;
  float nearPlane = to->nearClipPlane;
  if (easing_) {
    const float x = std::clamp(cutTime_ / cutSeconds, 0.0f, 1.0f);
    // A quarter of the way through, x = 0.25 gives s = 0.0625 * 2.5, about 0.16, so the move
    // starts gently.
    const float s = x * x * (3.0f - 2.0f * x);  // eases in and out
    position = glm::mix(cutFromPosition_, position, s);
    rotation = glm::slerp(cutFromRotation_, rotation, s);
    fov = cutFromFov_ + (fov - cutFromFov_) * s;
    // The nearer of the two near planes until the end: a far one (the hook camera's, which cuts
    // its cable away) would cut away the whole picture seen from the other camera's place.
    nearPlane = std::min(cutFromNear_, nearPlane);
  }
  if (shaking) {
    // Two incommensurate wobbles across the picture, dying away: no random numbers, so a
    // replayed run draws the same frames.
    const float t = shakeSeconds - shakeLeft_;
    const float a = shakeStrength_ * (shakeLeft_ / shakeSeconds);
    position += to->transform().right() * (a * std::sin(t * 71.0f)) + to->transform().up() * (a * std::cos(t * 53.0f));
    // Reduced only after use, so the first frame gets the full strength: t is 0 there and the
    // whole jolt points up.
    shakeLeft_ = std::max(shakeLeft_ - dt, 0.0f);
  }
  cut.transform().SetPositionAndRotation(position, rotation);
  cut.fieldOfView = fov;
  cut.nearClipPlane = nearPlane;
  cut.farClipPlane = to->farClipPlane;
  cut.clearColor = to->clearColor;
  cut.rect = to->rect;
  // Switched on last, so a shake that starts without a switch never shows the cut camera at a
  // stale place.
  if (!cut.gameObject().activeSelf()) cut.gameObject().SetActive(true);
}
