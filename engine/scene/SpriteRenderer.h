#pragma once
// SpriteRenderer: a flat picture in the world (zone markings, rings, signs). The quad lies in the
// object's local X-Y plane, centred on the object, `size` metres before the object's scale, and is
// seen from either side; with `billboard` set it turns to face the drawing camera instead. The
// picture is tinted by `color`; with no picture the quad is plain `color`.

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace host {

class SpriteRenderer : public Component {
  HOST_COMPONENT(SpriteRenderer)

 public:
  static void Describe(TypeBuilder<SpriteRenderer>& b);

  AssetRef<Picture> picture;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec2 size{1.0f, 1.0f};  // metres along local X and Y
  bool billboard = false;

  // The unit quad (-0.5..0.5 in X and Y) to world matrix. A billboard takes the given camera
  // rotation in place of the object's own; position and lossy scale stay the object's.
  Mat4 QuadToWorldMatrix(const Quat& cameraRotation) const;
};

}  // namespace host
