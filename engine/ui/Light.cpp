/*
 * Registers the light's fields and derives its direction from the transform's forward, normalised
 * to unit length.
 */
#include "engine/ui/Light.h"

#include "engine/core/Object.h"

namespace host {

HOST_DEFINE_TYPE(Light, "Light")

void Light::Describe(TypeBuilder<Light>& b) {
  b.Field("color", &Light::color).Field("intensity", &Light::intensity).Field("ambient", &Light::ambient);
}

Vec3 Light::direction() const { return glm::normalize(transform().forward()); }

}  // namespace host
