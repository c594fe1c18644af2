#pragma once
// Raycast: the nearest solid collider along a ray in the current runtime's physics world, as of
// the last physics step. Triggers are not hit; neither is anything in the trees of the objects
// the caller leaves out (a crane looking past its own hook and load).

#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace host {

class Object;
class Transform;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;       // metres from the ray's origin
  Object* object = nullptr;    // the hit collider's body's object, or the collider's own when static
};

// direction need not be unit length; a zero direction or a non-positive length hits nothing.
std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                  const std::vector<const Transform*>& leaveOut = {});

}  // namespace host
