#include "engine/physics/BoxCollider.h"

#include <algorithm>

#include "engine/physics/BulletMath.h"

namespace host {

HOST_DEFINE_TYPE(BoxCollider, "BoxCollider")

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Base<Collider>().Field("size", &BoxCollider::size).Field("center", &BoxCollider::center);
}

Vec3 BoxCollider::ShapeHalfExtents(const Vec3& lossyScale) const {
  return glm::abs(size * lossyScale) * 0.5f;
}

std::shared_ptr<btCollisionShape> BoxCollider::CreateShape(const Vec3& halfExtents) const {
  // Bullet keeps a margin inside the box, so the surface stays at the half extents; boxes thinner
  // than twice the margin get a smaller one.
  auto box = std::make_shared<btBoxShape>(bt::ToBt(halfExtents));
  const float thinnest = std::min(halfExtents.x, std::min(halfExtents.y, halfExtents.z));
  if (thinnest < 2.0f * box->getMargin()) box->setMargin(std::max(thinnest * 0.5f, 0.0001f));
  return box;
}

}  // namespace host
