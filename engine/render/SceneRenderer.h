#pragma once
// SceneRenderer: draws the 3D scene of a runtime with OpenGL 3.3 core, from the foremost camera
// (Camera::Foremost()) into whatever framebuffer is bound. Boxes of every enabled MeshRenderer
// are shaded with lambert + ambient light from the first enabled Light (a default sun when there
// is none); lines are camera-facing ribbons of their width; sprites are textured quads; anything
// not opaque is blended after the opaque pass, far to near.
//
// The GL context it was made in must be current for Init, Draw and its destruction. Drawing
// reads the scene and changes nothing in it.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace host {

class Runtime;
class Camera;
class Picture;

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the shaders and makes the meshes; false (logged) when GL refuses.
  [[nodiscard]] bool Init();

  // Draws into the bound framebuffer of width x height pixels: clears it to black, then the
  // camera's viewport rectangle to its clear colour, then the scene. No camera: black.
  void Draw(Runtime& runtime, int width, int height);

  // What the last Draw drew (for the developer overlay).
  struct Counts {
    int boxes = 0;
    int lines = 0;
    int sprites = 0;
  };
  const Counts& lastCounts() const { return counts_; }

 private:
  struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
  };
  // One thing to draw: a box or sprite by its model matrix, or a line by its range of the
  // frame's line vertices (already in world space).
  struct DrawItem {
    enum class Kind { Box, Sprite, Line } kind = Kind::Box;
    Mat4 model{1.0f};
    Color color;
    unsigned texture = 0;
    int first = 0;
    int count = 0;
    float depth = 0.0f;  // along the camera's view, for the far-to-near pass
  };
  struct Texture {
    unsigned id = 0;
    std::weak_ptr<const Picture> source;  // an expired source may have had its address reused
  };

  unsigned TextureFor(const std::shared_ptr<const Picture>& picture);
  void Collect(Runtime& runtime, const Camera& camera);
  void CollectLine(const class LineRenderer& line, const Camera& camera);
  void DrawItems(const std::vector<DrawItem>& items);
  void ReleaseGl();

  unsigned program_ = 0;
  unsigned boxVao_ = 0, boxVbo_ = 0, boxEbo_ = 0;
  unsigned quadVao_ = 0, quadVbo_ = 0;
  unsigned streamVao_ = 0, streamVbo_ = 0;
  std::size_t streamCapacity_ = 0;
  int uModel_ = -1, uViewProjection_ = -1, uNormalMatrix_ = -1, uColor_ = -1, uLit_ = -1, uTextured_ = -1,
      uTexture_ = -1, uLightDirection_ = -1, uLightColor_ = -1, uAmbient_ = -1;
  std::unordered_map<const Picture*, Texture> textures_;
  // Reused every frame so steady drawing allocates nothing.
  std::vector<Vertex> lineVertices_;
  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> blended_;
  Vec3 lightDirection_{0.0f, -1.0f, 0.0f};
  Color lightColor_, ambient_;
  float lightIntensity_ = 1.0f;
  bool foundLight_ = false;
  Counts counts_;
};

}  // namespace host
