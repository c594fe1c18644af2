#pragma once
// Light: a directional light (the sun), and the sky that goes with it. It shines along its
// object's forward (+Z); the front end shades surfaces with `color` x `intensity` by the angle to
// that direction where nothing stands between them and the sun (a shadow map), plus light from
// the sky above (`ambient`) and from the ground below (`groundAmbient`), blended by which way a
// surface faces. Colours are as a person picks them (sRGB); shading is done in linear light. A
// scene with a light gets a sky gradient behind it and haze that thickens with distance
// (`hazeDistance` metres to half hidden; 0: none). The first enabled light of the scene is used.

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
  Color ambient{0.35f, 0.37f, 0.42f, 1.0f};        // from the sky, on what faces up
  Color groundAmbient{0.27f, 0.25f, 0.22f, 1.0f};  // bounced off the ground, on what faces down
  bool shadows = true;
  float hazeDistance = 260.0f;

  // Unit vector the light travels along, in the world (straight down when the transform gives none).
  Vec3 direction() const;
};

}  // namespace host
