#include "game/CameraController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ProgressKeys.h"

HOST_DEFINE_TYPE(CameraController, "CameraController")

host::Ref<host::Camera> CameraController::currentCam;

void CameraController::Describe(host::TypeBuilder<CameraController>& t) {
  t.Field("sceneCameras", &CameraController::sceneCameras)
      .Field("cutSeconds", &CameraController::cutSeconds)
      .Message("SwitchCamera", &CameraController::SwitchCamera);
}

void CameraController::ResetCurrentCam() { currentCam.reset(); }

void CameraController::Start() {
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
  BeginCut();
  ++currentCamera;
  if (currentCamera >= static_cast<int>(sceneCameras.size()) || currentCamera < 0) currentCamera = 0;
  ActivateCurrent();
  host::Prefs().SetInt(ProgressKeys::kCurrentCamera, currentCamera);
}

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

host::Camera* CameraController::cutCamera() const {
  return cut_ && cut_->gameObject().activeSelf() ? cut_.get() : nullptr;
}

void CameraController::BeginCut() {
  // From the picture as it is: the cut camera's own place mid-switch, else the active camera's.
  const host::Camera* from = cutCamera() ? cut_.get() : currentCam.get();
  if (!from || cutSeconds <= 0.0f) return;
  cutFromPosition_ = from->transform().position();
  cutFromRotation_ = from->transform().rotation();
  cutFromFov_ = from->fieldOfView;
  if (!cut_) {
    host::Object* o = gameObject().runtime()->CreateObject("CutCamera", &transform());
    cut_ = o->AddComponent<host::Camera>();
  }
  float depth = 0.0f;
  for (const host::Ref<host::Camera>& cam : sceneCameras)
    if (cam) depth = std::max(depth, cam->depth);
  cut_->depth = depth + 1.0f;
  cutTime_ = 0.0f;
  cut_->transform().SetPositionAndRotation(cutFromPosition_, cutFromRotation_);
  cut_->fieldOfView = cutFromFov_;
  cut_->gameObject().SetActive(true);
}

void CameraController::EaseCut() {
  if (!cutCamera()) return;
  const host::Camera* to = currentCam.get();
  cutTime_ += host::Time::unscaledDeltaTime();
  if (!to || cutTime_ >= cutSeconds) {
    cut_->gameObject().SetActive(false);
    return;
  }
  const float x = std::clamp(cutTime_ / cutSeconds, 0.0f, 1.0f);
  const float s = x * x * (3.0f - 2.0f * x);  // eases in and out
  cut_->transform().SetPositionAndRotation(glm::mix(cutFromPosition_, to->transform().position(), s),
                                           glm::slerp(cutFromRotation_, to->transform().rotation(), s));
  cut_->fieldOfView = cutFromFov_ + (to->fieldOfView - cutFromFov_) * s;
  cut_->nearClipPlane = to->nearClipPlane;
  cut_->farClipPlane = to->farClipPlane;
  cut_->clearColor = to->clearColor;
  cut_->rect = to->rect;
}
