/*
 * Registers the light's fields by name and derives its direction from the transform.
 */
#include "engine/scene/Light.h"

#include <cmath>

#include "engine/core/Object.h"

namespace host {

HOST_DEFINE_TYPE(Light, "Light")

void Light::Describe(TypeBuilder<Light>& b) {
  b.Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambient", &Light::ambient)
      .Field("groundAmbient", &Light::groundAmbient)
      .Field("shadows", &Light::shadows)
      .Field("hazeDistance", &Light::hazeDistance);
}

Vec3 Light::direction() const {
  const Vec3 f = transform().forward();
  const float length = glm::length(f);
  // The negated comparison also catches a NaN length, which would pass a plain "length <= 1e-6f"
  // test and spread into the result.
  if (!(length > 1e-6f) || !std::isfinite(length)) return Vec3(0.0f, -1.0f, 0.0f);
  return f / length;
}

}  // namespace host
