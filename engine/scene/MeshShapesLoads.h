#pragma once
// The crane's hook and the things it lifts or meets on the site: the hook block and its hook,
// the lifting eyes it takes loads by, steel drums, pallets and their cartons, steel girders, freight containers, wheels, rail bogies, flat wagons, locomotives and
// road cars. Each is built in its own box (shape space, centred on the origin) out of the pieces
// in MeshShapeParts.h: `body` takes the pieces drawn in the renderer's color, `trim` the ones drawn
// in its trimColor (tyres, sheaves, straps, door bars, windows). `beam` is the shape's one detail
// thickness in local units (a cheek plate, a hook's bar, a container's frame, a strap).

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/MeshRenderer.h"

namespace host::shapes {

// Builds `shape` if it is one of this file's; false (nothing added) for any other shape.
bool AppendLoadShape(MeshRenderer::Shape shape, const Vec3& size, float beam, std::vector<Mat4>& body,
                     std::vector<Mat4>& trim);

}  // namespace host::shapes
