#pragma once
// CameraController: the play scene's set of cameras. Exactly one is active; SwitchCamera (the
// camera button) moves to the next in the list, the choice is stored under "CurrentCamera" and
// restored at the next start, and the active camera is published in the process-wide slot
// currentCam, through which other components turn world positions into screen positions.
//
// A stored index outside the list (the scene's set of cameras changed) falls back to the first
// camera, with a warning.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Camera.h"

class CameraController : public host::Component {
  HOST_COMPONENT(CameraController)
 public:
  static void Describe(host::TypeBuilder<CameraController>& t);

  // ---- scene ----
  std::vector<host::Ref<host::Camera>> sceneCameras;  // in cycling order

  // ---- state ----
  int currentCamera = 0;  // index of the active camera
  // The active camera of the running play scene; reads as none once that camera is gone. Written
  // only by CameraController.
  static host::Ref<host::Camera> currentCam;
  // Back to none (process reset between runs and tests).
  static void ResetCurrentCam();

  // Bound to the camera button: activates the next camera, wrapping to the first.
  void SwitchCamera();

  void Start() override;

 private:
  // Activates the object of sceneCameras[currentCamera] after deactivating every other one.
  void ActivateCurrent();
};
