#pragma once
// Light: a directional light (the sun). It shines along its object's forward (+Z); the front end
// shades boxes with `color` x `intensity` by the angle to that direction, plus `ambient`
// everywhere. The first enabled light of the scene is the one used.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace host {

class Light : public Component {
  HOST_COMPONENT(Light)

 public:
  static void Describe(TypeBuilder<Light>& b);

  Color color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;
  Color ambient{0.35f, 0.37f, 0.42f, 1.0f};  // added to every lit surface, light or not

  // Unit vector the light travels along, in the world.
  Vec3 direction() const;
};

}  // namespace host
