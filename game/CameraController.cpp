#include "game/CameraController.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ProgressKeys.h"

HOST_DEFINE_TYPE(CameraController, "CameraController")

host::Ref<host::Camera> CameraController::currentCam;

void CameraController::Describe(host::TypeBuilder<CameraController>& t) {
  t.Field("sceneCameras", &CameraController::sceneCameras).Message("SwitchCamera", &CameraController::SwitchCamera);
}

void CameraController::ResetCurrentCam() { currentCam.reset(); }

void CameraController::Start() {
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
