#pragma once
// Camera: a view into the world and the conversions between world points and screen pixels.
// Headless: the front end draws from a camera, but projections work without any window, against
// the process-wide Screen size.
//
// Conventions: the camera looks along its object's local +Z with local +Y up and +X to the right
// of the picture. Screen points are pixels from the left and from the BOTTOM of the screen, with
// z the distance in metres along the view direction (negative behind the camera). Viewport points
// are the same over the camera's own rectangle, normalised 0..1.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace host {

// Where a camera draws on the screen, normalised: (0, 0, 1, 1) is the whole screen, x and y from
// the bottom left. Content writes it as {"x": 0, "y": 0, "width": 1, "height": 1}.
struct ViewportRect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 1.0f;
  float height = 1.0f;
  friend bool operator==(const ViewportRect&, const ViewportRect&) = default;
  static const CustomOps& HostCustomOps();
};

class Camera : public Component {
  HOST_COMPONENT(Camera)

 public:
  Camera();
  static void Describe(TypeBuilder<Camera>& b);

  float fieldOfView = 60.0f;      // vertical, degrees (perspective)
  float nearClipPlane = 0.3f;     // metres
  float farClipPlane = 1000.0f;   // metres
  ViewportRect rect;
  float depth = 0.0f;             // the front end draws from the highest-depth camera
  Color clearColor{0.19f, 0.30f, 0.47f, 1.0f};
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in metres (orthographic)

  // The camera's rectangle in screen pixels (from the bottom left) and its width over height.
  float pixelX() const;
  float pixelY() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // World to camera space (x right, y up, z forward; transform scale ignored).
  Mat4 worldToCameraMatrix() const;
  // Camera space to GL clip space (depth -1..1) at this camera's aspect, or at a given one (the
  // front end passes the aspect of the viewport it actually draws into).
  Mat4 projectionMatrix() const { return ProjectionMatrix(aspect()); }
  Mat4 ProjectionMatrix(float viewAspect) const;

  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // screen.z is the distance along the view direction at which the point lies.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;

  // Cameras of the current runtime that are enabled on active objects, in creation order. The
  // list changes as cameras are switched on and off: copy it before doing that while iterating.
  static const std::vector<Camera*>& allCameras();
  // The first of allCameras on an object tagged "MainCamera", else the first of allCameras, else
  // none.
  static Camera* main();
  // The camera the front end draws from: the highest depth of allCameras, the first of equals.
  static Camera* Foremost();

  void OnEnable() override;
  void OnDisable() override;

  std::uint64_t creationOrder() const { return creationOrder_; }

 private:
  // Camera-space point of a viewport point (x, y normalised, z distance).
  Vec3 ViewportToCameraSpace(const Vec3& viewport) const;

  std::uint64_t creationOrder_;
};

}  // namespace host
