#pragma once
// CameraController: the play scene's set of cameras. Exactly one is active; SwitchCamera (the
// camera button) moves to the next in the list, the choice is stored under "CurrentCamera" and
// restored at the next start, and the active camera is published in the process-wide slot
// currentCam, through which other components turn world positions into screen positions.
//
// A stored index outside the list (the scene's set of cameras changed) falls back to the first
// camera, with a warning.
//
// A switch does not cut at once: for cutSeconds of real time the picture comes from a cut camera
// of the controller's own (above every scene camera) that eases from where the last picture was
// taken to the newly active camera, which meanwhile is already active, current and moving. The
// cut camera's place is set after every LateUpdate of the frame, so it reaches the new camera's
// place of that frame. A shake (a heavy knock) draws through the cut camera too, jolted about the
// active camera's place for a moment; the stored setting kCameraShakeKey at 0 turns shakes off.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/scene/Camera.h"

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

  // ---- fixed ----
  float cutSeconds = 0.35f;  // real seconds a switch takes to ease to the new camera

  float shakeSeconds = 0.45f;   // real seconds a shake lasts, dying away
  float maxShake = 0.6f;        // metres; the strongest jolt

  // The stored setting that lets knocks shake the picture: 1 (the default) yes, 0 no.
  static constexpr const char* kCameraShakeKey = "jibstack.settings.cameraShake";

  // The camera the picture is drawn from while a switch eases or a shake runs; none otherwise.
  host::Camera* cutCamera() const;
  // Jolts the picture by about `metres` (capped at maxShake), dying away over shakeSeconds; a
  // stronger shake replaces a weaker one still running. Nothing when shakes are switched off.
  void Shake(float metres);
  float shakeLeft() const { return shakeLeft_; }

  // Bound to the camera button (and the "Camera" action's keys and a pad's Y while the game runs):
  // activates the next camera, wrapping to the first.
  void SwitchCamera();
  static constexpr const char* kCameraAction = "Camera";

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Eases and shakes the cut camera one frame on; after the frame's LateUpdates.
  void EaseCut();
  void BeginCut();
  host::Camera& CutCameraMade();

  // Activates the object of sceneCameras[currentCamera] after deactivating every other one.
  void ActivateCurrent();

  host::Ref<host::Camera> cut_;
  host::Vec3 cutFromPosition_{0.0f};
  host::Quat cutFromRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  float cutFromFov_ = 60.0f;
  float cutFromNear_ = 0.3f;
  float cutTime_ = 0.0f;
  bool easing_ = false;
  float shakeLeft_ = 0.0f;
  float shakeStrength_ = 0.0f;
  int afterFrameHook_ = 0;
};
