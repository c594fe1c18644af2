#pragma once
// The site's scenery, each shape built in its own box (shape space, centred on the origin, `size`
// across) out of boxes that stay inside it: `body` takes the boxes drawn in the renderer's color,
// `trim` the ones drawn in its trimColor. MeshRenderer::AppendParts places them in the world.
//
//   Building  walls with rows of windows on every face (one row a storey) and a door on the
//             front (-Z) face, under a roof edge that stands out past the walls by `beam` round
//             the roof; the roof's top is the box's top, where loads set on it rest. Windows,
//             door and roof are trim. Small enough for one storey, it is a site cabin.
//   Fence     posts along the box's longer side, a top and a bottom rail, and a panel of trim
//             between them; `beam` is the posts' thickness.
//   Cone      a traffic cone: a foot, a body tapering in steps, a band of trim.
//   Tree      a trunk of trim under a round crown.
//   Conifer   a trunk of trim under a crown tapering in tiers to a point.

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/MeshRenderer.h"

namespace host::siteshapes {

// Builds `shape` if it is one of this file's; false (nothing added) for any other shape.
bool AppendSiteShape(MeshRenderer::Shape shape, const Vec3& size, float beam, std::vector<Mat4>& body,
                     std::vector<Mat4>& trim);

}  // namespace host::siteshapes
