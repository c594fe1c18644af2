#pragma once
// BoxCollider: a box centred at `center` in its object's frame, `size` along the object's axes,
// both scaled by the object's world scale.

#include "engine/physics/Collider.h"

namespace host {

class BoxCollider final : public Collider {
  HOST_COMPONENT(BoxCollider)
 public:
  static void Describe(TypeBuilder<BoxCollider>& t);

  Vec3 size{1, 1, 1};    // metres, before the object's scale
  Vec3 center{0, 0, 0};  // metres, in the object's frame

 protected:
  Vec3 ShapeCenter() const override { return center; }
  Vec3 ShapeHalfExtents(const Vec3& lossyScale) const override;
  std::shared_ptr<btCollisionShape> CreateShape(const Vec3& halfExtents) const override;
};

}  // namespace host
