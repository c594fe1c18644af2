#pragma once
// ContactPoint: one touching point of a contact, seen from one side of the pair.

#include "engine/core/Math.h"

namespace host {

class Collider;

struct ContactPoint {
  Vec3 point{0, 0, 0};        // world position, midway between the two surfaces
  Vec3 normal{0, 1, 0};       // world, unit, pointing from otherCollider towards thisCollider
  float separation = 0.0f;    // metres; negative while the surfaces overlap
  float impulse = 0.0f;       // N·s the step applied at this point along normal (>= 0)
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

}  // namespace host
