#pragma once
// Conversions between the runtime's glm values and Bullet's. Internal to engine/physics: nothing
// outside this folder includes Bullet.

#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"

namespace host::bt {

// btCollisionObject::getUserIndex() of our objects; the user pointer is then the component.
constexpr int kBodyTag = 1;      // a btRigidBody of a Rigidbody
constexpr int kColliderTag = 2;  // a collision object of its own of a Collider (static or trigger)

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

}  // namespace host::bt
