#pragma once
// SceneRenderer: draws the 3D scene of a runtime with OpenGL 3.3 core (keeping to what OpenGL
// ES 3.0 also has), from the foremost camera (Camera::Foremost()) into whatever framebuffer is
// bound.
//
// The first enabled Light is the sun (a default one when there is none): the shapes of every
// enabled MeshRenderer (each made of boxes, drawn as instances of one box, a batch per picture)
// are shaded in linear light by it, with a shadow map fitted to the site's boxes (soft-edged by
// filtered lookups; ground planes and surfaces laid flat on them take shadows but cast none), and
// by light from the sky and the ground blended by which way a surface faces; the result is
// written gamma-encoded (gamma 2). A scene with a light has a sky gradient from the camera's clear
// colour and haze that thickens with distance; without one the camera's clear colour stands
// behind the scene. Lines are camera-facing ribbons of their width (at least a pixel), sprites
// textured quads; anything not opaque is blended after the opaque pass, far to near.
// Edges are smoothed by multisampling, or by a post-process where that is unavailable, as the
// quality preset says (RenderQuality.h).
//
// The GL context it was made in must be current for Init, Draw and its destruction. Drawing
// reads the scene and changes nothing in it.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderQuality.h"

namespace host {

class Runtime;
class Camera;
class Picture;
class MeshRenderer;

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Compiles the shaders every scene needs and makes the meshes and targets; false (logged) when
  // GL refuses. The other programs are linked the first time a frame needs them, so a scene pays
  // (in start-up time and in the software renderer's memory) only for what it draws. The quality
  // is the one asked for by SetRenderQuality, else chosen by the GL renderer.
  [[nodiscard]] bool Init();
  [[nodiscard]] bool Init(RenderQuality quality);
  // With settings of the caller's own (tests and benchmarks); quality() is then meaningless.
  [[nodiscard]] bool InitWith(const QualitySettings& settings);
  RenderQuality quality() const { return quality_; }
  // The preset as this context can give it (multisampling capped by the context).
  const QualitySettings& settings() const { return settings_; }

  // Draws into the bound framebuffer of width x height pixels: clears it to black, then the
  // camera's viewport rectangle to its clear colour (or sky), then the scene. No camera: black.
  void Draw(Runtime& runtime, int width, int height);

  // Called at the end of each pass of a Draw (the benchmark closes each with glFinish to time it).
  enum class Pass { Shadow, Scene };
  void SetPassHook(std::function<void(Pass)> hook) { passHook_ = std::move(hook); }

  // What the last Draw drew (for the developer overlay). Boxes that cast no shadow and lie
  // wholly outside the camera's view are left out, and not counted.
  struct Counts {
    int boxes = 0;
    int lines = 0;
    int sprites = 0;
    int shadowCasters = 0;
  };
  const Counts& lastCounts() const { return counts_; }

 private:
  struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
  };
  // Per box drawn: its model matrix and colour, read by the vertex shader once per instance.
  struct Instance {
    Mat4 model{1.0f};
    Vec4 color{1.0f};
  };
  // One thing to draw: boxes by their range of the frame's instances, a sprite by its model
  // matrix, or a line by its range of the frame's line vertices (already in world space; its
  // model matrix is the identity).
  struct DrawItem {
    enum class Kind { Box, Sprite, Line } kind = Kind::Box;
    Mat4 model{1.0f};
    Color color;
    unsigned texture = 0;
    float tiling = 0.0f;  // metres a texture tile spans on the ground (0: one picture per face)
    int first = 0;
    int count = 0;
    int instance = 0;  // sprites and lines: theirs in the instance buffer
    float depth = 0.0f;  // along the camera's view, for the far-to-near pass
  };
  // A box found this frame, before the boxes are put in batches.
  struct Box {
    Instance instance;
    unsigned texture = 0;
    float tiling = 0.0f;
    float depth = 0.0f;
    bool caster = false;  // goes into the shadow map
  };
  struct Texture {
    unsigned id = 0;
    std::weak_ptr<const Picture> source;  // an expired source may have had its address reused
  };
  // A framebuffer object the scene is drawn into before it reaches the bound one.
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
    bool textured = false;  // colour is a texture (for the post-process), else a renderbuffer
  };

  unsigned TextureFor(const std::shared_ptr<const Picture>& picture);
  void Collect(Runtime& runtime, const Camera& camera);
  void CollectBox(const MeshRenderer& box, const Vec3& eye, const Vec3& viewForward);
  void CollectLine(const class LineRenderer& line, const Camera& camera);
  void Batch();
  void UploadFrame();
  void DrawShadowMap();
  void SkyColours(const Camera& camera, Vec3& zenith, Vec3& horizon) const;
  void DrawSky(const Camera& camera, const Mat4& viewProjection);
  // The programs, each linked on first use.
  enum class Program { LitPlain, LitPictured, LitTiled, UnlitPlain, UnlitPictured, Depth, Sky, Fxaa, Count };
  unsigned Linked(Program which);
  // Linked and in use, with this frame's shared uniforms set the first time in the frame; 0 (and
  // nothing in use) when it could not be linked.
  unsigned Use(Program which);
  static Program ProgramFor(const DrawItem& item);
  void DrawItems(const std::vector<DrawItem>& items);
  void SetInstanceLayout();
  void BindInstances(int first);
  bool EnsureTarget(Target& target, int width, int height, int samples, bool textured);
  void ReleaseTarget(Target& target);
  void ReleaseGl();

  RenderQuality quality_ = RenderQuality::Medium;
  QualitySettings settings_;
  static constexpr int kProgramCount = static_cast<int>(Program::Count);
  unsigned programs_[kProgramCount] = {};
  bool linkFailed_[kProgramCount] = {};  // logged once, not retried every frame
  unsigned meshVertexShader_ = 0;  // compiled once, shared by every mesh program
  bool ready_ = false;
  // The uniforms every mesh program shares, worked out once a frame, and which programs have them.
  struct FrameUniforms {
    Mat4 viewProjection{1.0f};
    Vec3 eye{0.0f}, haze{0.0f}, sun{0.0f}, sky{0.0f}, ground{0.0f};
    float hazeScale = 0.0f;
  } frame_;
  unsigned uniformsSet_ = 0;  // a bit per program
  unsigned boxVao_ = 0, boxVbo_ = 0, boxEbo_ = 0;
  unsigned quadVao_ = 0, quadVbo_ = 0;
  unsigned streamVao_ = 0, streamVbo_ = 0;
  unsigned instanceVbo_ = 0;
  unsigned emptyVao_ = 0;  // full-screen passes make their triangle from gl_VertexID
  unsigned shadowFbo_ = 0, shadowMap_ = 0;
  bool shadowMapClear_ = false;  // holds nothing, so it shadows nothing
  std::size_t streamCapacity_ = 0, instanceCapacity_ = 0;
  Target multisampled_, resolved_;
  std::unordered_map<const Picture*, Texture> textures_;
  // Reused every frame so steady drawing allocates nothing.
  std::vector<Vertex> lineVertices_;
  std::vector<Instance> instances_;
  std::vector<Box> boxes_;
  std::vector<Mat4> parts_;  // of one renderer's shape
  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> blended_;
  // The stable sorts' room (std::stable_sort and std::stable_partition take a new buffer each call).
  std::vector<Box> boxScratch_;
  std::vector<DrawItem> itemScratch_;
  // The frame's sun and site.
  Vec3 lightDirection_{0.0f, -1.0f, 0.0f};
  Color lightColor_, ambient_, groundAmbient_;
  float lightIntensity_ = 1.0f;
  float hazeDistance_ = 0.0f;
  bool foundLight_ = false;
  bool shadows_ = false;
  float metresPerPixel_ = 0.0f;  // a metre ahead of the camera
  Vec3 siteMin_{0.0f}, siteMax_{0.0f};
  bool siteEmpty_ = true;
  int casterCount_ = 0;  // the first instances, drawn into the shadow map
  Mat4 shadowMatrix_{1.0f};
  Mat4 viewProjection_{1.0f};  // the camera's, for leaving out what it cannot see
  float shadowTexelMetres_ = 0.0f;
  Counts counts_;
  std::function<void(Pass)> passHook_;
};

}  // namespace host
