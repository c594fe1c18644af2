/*
 * Turns a JSON object into a camera's viewport rectangle and registers that converter along with
 * the renderable component types. Failures are reported through the error string and a false
 * return.
 */
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "engine/content/FieldBinding.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/LineRenderer.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/SceneTypes.h"

namespace host {
namespace {

// {"x": 0, "y": 0, "width": 1, "height": 1}; members left out keep their defaults.
bool BindViewportRect(const nlohmann::json& value, void* field, std::string& error) {
  if (!value.is_object()) {
    error = "a viewport rectangle is an object with x, y, width and height, not " + DescribeJson(value);
    return false;
  }
  // Filled as a local copy and stored only after every check passes, so rejected input leaves the
  // field untouched. Omitted members take ViewportRect's own defaults, not the field's previous
  // values.
  ViewportRect r;
  for (const auto& [key, v] : value.items()) {
    float* target = key == "x" ? &r.x : key == "y" ? &r.y : key == "width" ? &r.width : key == "height" ? &r.height : nullptr;
    if (!target) {
      error = "unknown viewport rectangle member '" + key + "' (x, y, width, height)";
      return false;
    }
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
      error = "viewport rectangle member '" + key + "' must be a number, not " + DescribeJson(v);
      return false;
    }
    *target = v.get<float>();
  }
  // Zero sizes pass, and x and y may be negative: a width of 0 is accepted, -0.5 is refused.
  if (r.width < 0.0f || r.height < 0.0f) {
    error = "viewport rectangle width and height must not be negative";
    return false;
  }
  *static_cast<ViewportRect*>(field) = r;
  return true;
}

}  // namespace

void RegisterSceneTypes() {
  // Keyed by the type name ViewportRect itself reports.
  RegisterCustomBinding(ViewportRect::HostCustomOps().typeName, BindViewportRect);
  RegisterType<Camera>();
  RegisterType<MeshRenderer>();
  RegisterType<LineRenderer>();
  RegisterType<SpriteRenderer>();
  RegisterType<Light>();
}

}  // namespace host
