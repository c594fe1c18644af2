#pragma once
// MeshRenderer: draws its object as a solid shape. The shape fills a box with its own size and
// centre in the object's local space, so the object's transform (rotation, lossy scale) places it
// in the world. The front end shades it with the scene's light; `color` with alpha below 1 draws
// see-through. It draws only: colliders are components of their own and keep their boxes.
//
// Every shape is made of boxes, so a whole scene is drawn as a few batches of one box:
//   Box              the box itself
//   SquareLattice    a tower of beams along the box's longest side: a chord at each corner, a
//                    ring of braces at each section and one diagonal across each face of it (a
//                    crane's mast)
//   TriangleLattice  the same with two chords along the bottom and one along the top (a jib)
//   Cylinder         upright along the box's height: a body of turned slabs, a rim standing out
//                    at the top and bottom (a barrel)
//   HookBlock, Hook, Eye, Drum, Wheel, Bogie, FlatWagon, Locomotive, Car, Container, Pallet,
//   Cartons, Girder
//                    the hook and the loads and vehicles of a site (MeshShapesLoads.h); their second
//                    material (tyres, sheaves, straps, windows) is drawn in trimColor
//   Building, Fence, Cone, Tree, Conifer
//                    the site's scenery (SiteShapes.h): walls with rows of windows under a roof
//                    edge (`beam` is its overhang), a fence on posts (`beam` thick), a traffic
//                    cone, trees

#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"

namespace host {

class MeshRenderer : public Component {
  HOST_COMPONENT(MeshRenderer)

 public:
  static void Describe(TypeBuilder<MeshRenderer>& b);

  enum class Shape {
    Box, SquareLattice, TriangleLattice, Cylinder,
    HookBlock, Hook, Wheel, Bogie, FlatWagon, Locomotive, Car, Container, Pallet, Cartons, Girder,
    Drum, Eye,
    Building, Fence, Cone, Tree, Conifer,
  };

  Vec3 size{1.0f, 1.0f, 1.0f};    // box edge lengths in local units
  Vec3 center{0.0f, 0.0f, 0.0f};  // box centre in local units
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  Color trimColor{0.17f, 0.18f, 0.19f, 1.0f};  // shapes' second material; drawn with color's alpha
  AssetRef<Picture> mainTexture;  // optional: drawn on every face, tinted by color
  // Metres one tile of mainTexture spans, laid across the world's ground plane (a ground, a road);
  // 0: the picture once on every face.
  float textureTiling = 0.0f;
  Shape shape = Shape::Box;
  float beam = 0.12f;  // lattices: each beam's thickness; a cylinder's rim stands out this far
  // Off: it takes shadows but casts none, and the sun's shadow map leaves it out of the site it
  // covers (scenery round the edge of a site would spread the map's detail thin over the work).
  bool castShadows = true;

  // The unit box (-0.5..0.5 on each axis) to world matrix: the object's transform, then center
  // and size.
  Mat4 BoxToWorldMatrix() const;
  // The box centre in the world.
  Vec3 WorldCenter() const;
  // Appends a unit box to world matrix for each box the shape is made of (one for a Box). Returns
  // where its trim begins: the parts appended before that index take color, the rest trimColor.
  std::size_t AppendParts(std::vector<Mat4>& out) const;
};

EnumInfo HostEnumInfo(MeshRenderer::Shape*);

}  // namespace host
