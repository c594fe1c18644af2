#include "engine/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Mipmaps.h"
#include "engine/render/ShadowFit.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/LineRenderer.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/SpriteRenderer.h"

namespace host {
namespace {

// Every mesh program shares this: per-vertex position, normal and texture coordinates, and per
// instance (or one constant value for sprites and lines) a model matrix and a colour.
constexpr const char* kMeshVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // Model matrices here are rotation times scale, so the inverse transpose on a normal is the
  // matrix itself with each axis divided by its squared length.
  mat3 m = mat3(model);
  vec3 squared = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
  vNormal = m * (aNormal / squared);
  vWorld = world.xyz;
  vUv = aUv;
  vColor = vec4(aColor.rgb * aColor.rgb, aColor.a);  // to linear light (gamma 2)
  gl_Position = uViewProjection * world;
}
)";

constexpr const char* kDepthFragmentShader = R"(#version 330 core
void main() {}
)";

// Shaded surfaces. A software renderer runs both sides of every branch, so the choices are made
// when the program is built, by the lines put before this text:
//   SURFACE      0 its colour alone, 1 its picture once on every face, 2 its picture tiled
//                across the ground
//   DETAIL_SCALES  a tiled picture at 1 scale, or at 2 turned against each other (no repeat shows)
//   SHADOW_TAPS  1, 4 or 9 filtered lookups of the shadow map
constexpr const char* kLitFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;                 // linear
uniform sampler2D uTexture;
uniform float uTiling;          // metres a tile spans on the ground
uniform vec3 uSunDirection;     // the way the light travels, unit length
uniform vec3 uSunColor;         // linear, times intensity
uniform vec3 uSkyAmbient;       // linear
uniform vec3 uGroundAmbient;    // linear
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowTexel;     // one texel of the map, in its 0..1 coordinates
uniform float uNormalOffset;    // metres a lookup is moved off its surface, against acne
uniform vec3 uEye;
uniform vec3 uHazeColor;        // linear
uniform float uHazeScale;       // 1 / the distance at which haze hides half; 0: no haze
out vec4 fragColor;

float sunVisibility(vec3 n) {
  vec4 s = uShadowMatrix * vec4(vWorld + n * uNormalOffset, 1.0);
  vec3 c = s.xyz * 0.5 + 0.5;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0) return 1.0;  // outside the site: lit
  c.z = min(c.z, 1.0);  // beyond the map's far side still lies under what the map holds
#if SHADOW_TAPS == 1
  return textureLod(uShadowMap, c, 0.0);
#elif SHADOW_TAPS == 4
  float d = 0.75 * uShadowTexel;
  return 0.25 * (textureLod(uShadowMap, vec3(c.x - d, c.y - d, c.z), 0.0) + textureLod(uShadowMap, vec3(c.x + d, c.y - d, c.z), 0.0) +
                 textureLod(uShadowMap, vec3(c.x - d, c.y + d, c.z), 0.0) + textureLod(uShadowMap, vec3(c.x + d, c.y + d, c.z), 0.0));
#else
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) sum += textureLod(uShadowMap, vec3(c.xy + vec2(x, y) * 1.25 * uShadowTexel, c.z), 0.0);
  return sum / 9.0;
#endif
}

void main() {
  vec4 base = vColor;
#if SURFACE == 1
  vec4 t = texture(uTexture, vUv);
  base *= vec4(t.rgb * t.rgb, t.a);
#elif SURFACE == 2
  vec2 g = vWorld.xz / uTiling;
#if DETAIL_SCALES > 1
  vec2 h = mat2(0.8, -0.6, 0.6, 0.8) * g * 0.27 + vec2(0.37, 0.71);
  vec4 t = mix(texture(uTexture, g), texture(uTexture, h), 0.45);
#else
  vec4 t = texture(uTexture, g);
#endif
  base *= vec4(t.rgb * t.rgb, t.a);
#endif
  vec3 n = normalize(vNormal);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  float facing = max(dot(n, -uSunDirection), 0.0) * sunVisibility(n);
  vec3 c = base.rgb * (ambient + uSunColor * facing);
  // Half hidden at the haze distance, thickening with the square of distance: q / (1 + q).
  vec3 v = (vWorld - uEye) * uHazeScale;
  float q = dot(v, v);
  c = mix(c, uHazeColor, q / (1.0 + q));
  fragColor = vec4(sqrt(max(c, vec3(0.0))), base.a);
}
)";

// Sprites and ribbons: their colour (TEXTURED 1: times their picture) in the haze, unshaded. A
// program of its own, kept small: the shaded one on sub-pixel ribbons crashes some software
// renderers.
constexpr const char* kUnlitFragmentShader = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;                 // linear
uniform sampler2D uTexture;
uniform vec3 uEye;
uniform vec3 uHazeColor;        // linear
uniform float uHazeScale;       // 1 / the distance at which haze hides half; 0: no haze
out vec4 fragColor;
void main() {
  vec4 c = vColor;
#if TEXTURED
  vec4 t = texture(uTexture, vUv);
  c *= vec4(t.rgb * t.rgb, t.a);
#endif
  vec3 v = (vWorld - uEye) * uHazeScale;
  float q = dot(v, v);
  c.rgb = mix(c.rgb, uHazeColor, q / (1.0 + q));
  fragColor = vec4(sqrt(max(c.rgb, vec3(0.0))), c.a);
}
)";

// A triangle over the whole viewport, made from the vertex number alone, at the far plane.
constexpr const char* kFullScreenVertexShader = R"(#version 330 core
void main() {
  gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 1.0, 1.0);
}
)";

// The sky's triangle carries the view ray at its corners: points on the near and far planes
// vary linearly across the screen, so the interpolated ray is exact and the pixels only colour it.
constexpr const char* kSkyVertexShader = R"(#version 330 core
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragmentShader = R"(#version 330 core
in vec3 vRay;
uniform vec3 uZenith;        // linear
uniform vec3 uHorizon;       // linear; the haze's colour too, so far ground meets the sky
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  float length2 = dot(vRay, vRay);
  vec3 d = length2 > 0.0 ? vRay * inversesqrt(length2) : vec3(0.0, 0.0, 1.0);
  vec3 c = mix(uHorizon, uZenith, sqrt(clamp(d.y, 0.0, 1.0)));
  // A soft glow round the sun and its disc.
  float s = max(dot(d, -uSunDirection), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
  c += uSunColor * (0.25 * s8 * s16 + 2.0 * smoothstep(0.9990, 0.9996, s));
  fragColor = vec4(sqrt(c), 1.0);
}
)";

// Edge smoothing on the finished picture where multisampling is unavailable: along the local
// luminance gradient, a blend of neighbours that is kept only where it stays in range.
constexpr const char* kFxaaFragmentShader = R"(#version 330 core
uniform sampler2D uImage;
uniform vec2 uTexel;  // one pixel of the image, in its 0..1 coordinates
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 at(vec2 uv) { return texture(uImage, uv).rgb; }
void main() {
  vec2 uv = gl_FragCoord.xy * uTexel;
  vec3 m = at(uv);
  float lNW = luma(at(uv + vec2(-1.0, -1.0) * uTexel)), lNE = luma(at(uv + vec2(1.0, -1.0) * uTexel));
  float lSW = luma(at(uv + vec2(-1.0, 1.0) * uTexel)), lSE = luma(at(uv + vec2(1.0, 1.0) * uTexel));
  float lM = luma(m);
  float lo = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float hi = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  if (hi - lo < max(0.0312, hi * 0.125)) {
    fragColor = vec4(m, 1.0);
    return;
  }
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (at(uv - dir / 6.0) + at(uv + dir / 6.0));
  vec3 b = 0.5 * a + 0.25 * (at(uv - dir * 0.5) + at(uv + dir * 0.5));
  float lb = luma(b);
  fragColor = vec4(lb < lo || lb > hi ? a : b, 1.0);
}
)";

// The sun a scene without a Light gets: from above, behind the left shoulder of a camera that
// looks along +Z, so the faces a default view shows are told apart.
const Vec3 kDefaultLightEuler{50.0f, 30.0f, 0.0f};
// Boxes wider than this are ground planes: they take shadows but neither cast them nor set the
// site the shadow map covers (which they would blur to nothing).
constexpr float kGroundPlaneExtent = 150.0f;
// Nor do surfaces laid on it (roads, markings, gravel), thinner than this.
constexpr float kFlatOnTheGround = 0.05f;

// Whether the world box round centre (half its extents) lies wholly outside one side of the view
// of this view-projection: every corner beyond the same clip plane.
bool OutsideView(const Mat4& viewProjection, const Vec3& centre, const Vec3& half) {
  Vec4 corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = viewProjection * Vec4(centre + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z), 1.0f);
  for (int axis = 0; axis < 3; ++axis)
    for (const float side : {-1.0f, 1.0f}) {
      bool allBeyond = true;
      for (const Vec4& c : corners) allBeyond = allBeyond && side * c[axis] > c.w;
      if (allBeyond) return true;
    }
  return false;
}
// Texture units: pictures on 0, the shadow map on 1.
constexpr int kShadowUnit = 1;

unsigned Compile(GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetShaderInfoLog(s, sizeof text, nullptr, text);
    log::Error("Scene shader did not compile: {}", text);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Links a program of compiled stages, and lets go of them: a detached stage's compiled form is
// freed with it, and the program keeps its own.
unsigned LinkStages(GLuint vs, GLuint fs, const char* what) {
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked) return program;
  char text[1024] = {};
  glGetProgramInfoLog(program, sizeof text, nullptr, text);
  log::Error("The {} shaders did not link: {}", what, text);
  glDeleteProgram(program);
  return 0;
}

unsigned Link(GLuint vs, const char* fragment, const char* what) {
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment);
  const GLuint program = vs && fs ? LinkStages(vs, fs, what) : 0;
  if (fs) glDeleteShader(fs);
  return program;
}

int Uniform(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

void SetLayout() {
  constexpr GLsizei stride = sizeof(float) * 8;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 3));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 6));
}

// Colours are picked gamma-encoded; shading is done in linear light. Gamma 2 stands for sRGB's
// curve (close to it), so encoding the result costs a pixel one square root.
Vec3 ToLinear(const Color& c) {
  const Vec3 v = glm::max(Vec3(c.r, c.g, c.b), Vec3(0.0f));
  return v * v;
}

bool SoftwareRenderer() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return true;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "SwiftShader", "Software"})
    if (std::strstr(renderer, name)) return true;
  return false;
}

}  // namespace

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() { ReleaseGl(); }

namespace {

// std::stable_sort of v's first n and std::stable_partition of v, with their room kept in scratch
// from frame to frame: a bottom-up merge sort (std::merge takes the first run's element on ties)
// and a partition that sets the others aside in order.
template <class T, class Less>
void KeptStableSort(std::vector<T>& v, std::size_t n, std::vector<T>& scratch, Less less) {
  if (n < 2) return;
  if (scratch.size() < n) scratch.resize(n);
  T* from = v.data();
  T* to = scratch.data();
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t i = 0; i < n; i += 2 * width) {
      const std::size_t mid = std::min(i + width, n), end = std::min(i + 2 * width, n);
      std::merge(from + i, from + mid, from + mid, from + end, to + i, less);
    }
    std::swap(from, to);
  }
  if (from != v.data()) std::copy(from, from + n, v.data());
}

template <class T, class Pred>
std::size_t KeptStablePartition(std::vector<T>& v, std::vector<T>& scratch, Pred pred) {
  scratch.clear();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (pred(v[i])) v[kept++] = v[i];
    else scratch.push_back(v[i]);
  }
  std::copy(scratch.begin(), scratch.end(), v.begin() + static_cast<std::ptrdiff_t>(kept));
  return kept;
}

}  // namespace

void SceneRenderer::ReleaseTarget(Target& target) {
  if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
  if (target.textured && target.color) glDeleteTextures(1, &target.color);
  if (!target.textured && target.color) glDeleteRenderbuffers(1, &target.color);
  if (target.depth) glDeleteRenderbuffers(1, &target.depth);
  target = Target{};
}

void SceneRenderer::ReleaseGl() {
  for (auto& [picture, texture] : textures_) glDeleteTextures(1, &texture.id);
  textures_.clear();
  const GLuint buffers[] = {boxVbo_, boxEbo_, quadVbo_, streamVbo_, instanceVbo_};
  const GLuint arrays[] = {boxVao_, quadVao_, streamVao_, emptyVao_};
  for (GLuint b : buffers)
    if (b) glDeleteBuffers(1, &b);
  for (GLuint a : arrays)
    if (a) glDeleteVertexArrays(1, &a);
  for (unsigned& p : programs_) {
    if (p) glDeleteProgram(p);
    p = 0;
  }
  for (bool& failed : linkFailed_) failed = false;
  if (meshVertexShader_) glDeleteShader(meshVertexShader_);
  meshVertexShader_ = 0;
  ready_ = false;
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowMap_) glDeleteTextures(1, &shadowMap_);
  ReleaseTarget(multisampled_);
  ReleaseTarget(resolved_);
  boxVao_ = boxVbo_ = boxEbo_ = quadVao_ = quadVbo_ = streamVao_ = streamVbo_ = instanceVbo_ = emptyVao_ = 0;
  shadowFbo_ = shadowMap_ = 0;
  shadowMapClear_ = false;
  streamCapacity_ = instanceCapacity_ = 0;
}

bool SceneRenderer::Init() {
  if (const std::optional<RenderQuality> asked = RequestedRenderQuality()) return Init(*asked);
  return Init(SoftwareRenderer() ? RenderQuality::Low : RenderQuality::High);
}

bool SceneRenderer::Init(RenderQuality quality) {
  quality_ = quality;
  return InitWith(SettingsFor(quality));
}

bool SceneRenderer::InitWith(const QualitySettings& settings) {
  ReleaseGl();
  settings_ = settings;
  settings_.shadowTaps = std::clamp(settings_.shadowTaps, 1, 9);
  settings_.shadowMapSize = std::max(settings_.shadowMapSize, 16);
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  settings_.msaaSamples = std::clamp(settings_.msaaSamples, 1, std::max(maxSamples, 1));
  GLint maxTexture = 1024;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  settings_.shadowMapSize = std::min(settings_.shadowMapSize, std::max(maxTexture, 256));

  // Every scene with boxes draws plain ones; the other programs wait for a frame that needs them.
  meshVertexShader_ = Compile(GL_VERTEX_SHADER, kMeshVertexShader);
  if (!meshVertexShader_ || !Linked(Program::LitPlain)) {
    ReleaseGl();
    return false;
  }

  // The unit box, -0.5..0.5, four vertices per face so each face has its own normal. Texture
  // coordinates put a picture upright on the side faces (v runs down from the picture's top row).
  std::vector<Vertex> box;
  std::vector<GLushort> indices;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const Vec3 ups[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}};
  for (int f = 0; f < 6; ++f) {
    const Vec3 n = normals[f];
    const Vec3 up = ups[f];
    const Vec3 right = glm::cross(up, n);  // seen from outside, +right runs left to right
    const auto base = static_cast<GLushort>(box.size());
    for (const Vec2 corner : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)}) {
      const Vec3 p = 0.5f * (n + corner.x * right + corner.y * up);
      box.push_back({p, n, Vec2((corner.x + 1) * 0.5f, (1 - corner.y) * 0.5f)});
    }
    for (GLushort i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<GLushort>(base + i));
  }
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &boxVao_);
  glBindVertexArray(boxVao_);
  glGenBuffers(1, &boxVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, boxVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(box.size() * sizeof(Vertex)), box.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &boxEbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, boxEbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
               GL_STATIC_DRAW);
  SetLayout();
  SetInstanceLayout();

  // The unit sprite quad in X-Y, its picture upright when seen from -Z (looking along +Z).
  const Vertex quad[6] = {
      {{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 1}}, {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 1}},
      {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 0}},   {{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 1}},
      {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 0}},   {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 0}},
  };
  glGenVertexArrays(1, &quadVao_);
  glBindVertexArray(quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  SetLayout();
  SetInstanceLayout();

  glGenVertexArrays(1, &streamVao_);
  glBindVertexArray(streamVao_);
  glGenBuffers(1, &streamVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  SetLayout();
  SetInstanceLayout();
  glGenVertexArrays(1, &emptyVao_);
  glBindVertexArray(0);

  // The shadow map: depth compared in the lookup, filtered across neighbouring texels. Sixteen
  // bits resolve a millimetre or two across a site's depth, finer than the bias against acne
  // below, at half the memory of 24 (which a software renderer stores in 32).
  glGenTextures(1, &shadowMap_);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, settings_.shadowMapSize, settings_.shadowMapSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &shadowFbo_);
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool shadowComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (!shadowComplete) {
    log::Warning("The shadow map cannot be drawn into here; the scene is drawn without shadows");
    glDeleteFramebuffers(1, &shadowFbo_);
    shadowFbo_ = 0;
  }

  static_assert(sizeof(Vertex) == sizeof(float) * 8, "vertex layout is eight packed floats");
  static_assert(sizeof(Instance) == sizeof(float) * 20, "instance layout is twenty packed floats");
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    log::Error("Scene meshes could not be made (GL error 0x{:x})", e);
    ReleaseGl();
    return false;
  }
  ready_ = true;
  return true;
}

unsigned SceneRenderer::Linked(Program which) {
  const auto i = static_cast<std::size_t>(which);
  if (programs_[i] || linkFailed_[i]) return programs_[i];
  const auto shaded = [&](int surface) {
    const std::string source = "#version 330 core\n#define SHADOW_TAPS " +
                               std::to_string(settings_.shadowTaps <= 1 ? 1 : settings_.shadowTaps < 9 ? 4 : 9) +
                               "\n#define DETAIL_SCALES " + std::to_string(settings_.detailScales > 1 ? 2 : 1) +
                               "\n#define SURFACE " + std::to_string(surface) + "\n" + kLitFragmentShader;
    return Link(meshVertexShader_, source.c_str(), "scene");
  };
  const auto unshaded = [&](int textured) {
    const std::string source = "#version 330 core\n#define TEXTURED " + std::to_string(textured) + "\n" + kUnlitFragmentShader;
    return Link(meshVertexShader_, source.c_str(), "unshaded");
  };
  const auto standalone = [](const char* vertex, const char* fragment, const char* what) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint program = vs ? Link(vs, fragment, what) : 0;
    if (vs) glDeleteShader(vs);
    return program;
  };
  unsigned program = 0;
  switch (which) {
    case Program::LitPlain: program = shaded(0); break;
    case Program::LitPictured: program = shaded(1); break;
    case Program::LitTiled: program = shaded(2); break;
    case Program::UnlitPlain: program = unshaded(0); break;
    case Program::UnlitPictured: program = unshaded(1); break;
    case Program::Depth: program = Link(meshVertexShader_, kDepthFragmentShader, "shadow map"); break;
    case Program::Sky: program = standalone(kSkyVertexShader, kSkyFragmentShader, "sky"); break;
    case Program::Fxaa: program = standalone(kFullScreenVertexShader, kFxaaFragmentShader, "edge smoothing"); break;
    case Program::Count: break;
  }
  programs_[i] = program;
  linkFailed_[i] = program == 0;  // what it draws is left out; the error is logged once
  return program;
}

unsigned SceneRenderer::Use(Program which) {
  const unsigned program = Linked(which);
  if (!program) return 0;
  glUseProgram(program);
  const unsigned bit = 1u << static_cast<unsigned>(which);
  if (which > Program::UnlitPictured || (uniformsSet_ & bit)) return program;
  uniformsSet_ |= bit;
  glUniformMatrix4fv(Uniform(program, "uViewProjection"), 1, GL_FALSE, &frame_.viewProjection[0][0]);
  glUniform3fv(Uniform(program, "uEye"), 1, &frame_.eye[0]);
  glUniform1f(Uniform(program, "uHazeScale"), frame_.hazeScale);
  glUniform3fv(Uniform(program, "uHazeColor"), 1, &frame_.haze[0]);
  glUniform1i(Uniform(program, "uTexture"), 0);
  if (which > Program::LitTiled) return program;
  glUniform3fv(Uniform(program, "uSunDirection"), 1, &lightDirection_[0]);
  glUniform3fv(Uniform(program, "uSunColor"), 1, &frame_.sun[0]);
  glUniform3fv(Uniform(program, "uSkyAmbient"), 1, &frame_.sky[0]);
  glUniform3fv(Uniform(program, "uGroundAmbient"), 1, &frame_.ground[0]);
  glUniformMatrix4fv(Uniform(program, "uShadowMatrix"), 1, GL_FALSE, &shadowMatrix_[0][0]);
  glUniform1f(Uniform(program, "uShadowTexel"), 1.0f / static_cast<float>(settings_.shadowMapSize));
  glUniform1f(Uniform(program, "uNormalOffset"), 1.5f * shadowTexelMetres_);
  glUniform1i(Uniform(program, "uShadowMap"), kShadowUnit);
  return program;
}

void SceneRenderer::SetInstanceLayout() {
  // Sprites and lines read their model matrix and colour from the instance buffer too, as one
  // instance: constant attribute values instead crash some software renderers.
  for (GLuint i = 3; i <= 7; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  BindInstances(0);
}

void SceneRenderer::BindInstances(int first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const std::size_t base = static_cast<std::size_t>(first) * sizeof(Instance);
  for (GLuint i = 0; i < 5; ++i)
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + i * sizeof(Vec4)));
}

bool SceneRenderer::EnsureTarget(Target& target, int width, int height, int samples, bool textured) {
  if (target.fbo && target.width == width && target.height == height && target.samples == samples &&
      target.textured == textured)
    return true;
  ReleaseTarget(target);
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &target.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  target.textured = textured;
  if (textured) {
    glGenTextures(1, &target.color);
    glBindTexture(GL_TEXTURE_2D, target.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
  } else {
    glGenRenderbuffers(1, &target.color);
    glBindRenderbuffer(GL_RENDERBUFFER, target.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
  }
  glGenRenderbuffers(1, &target.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, textured ? 0 : samples, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  target.width = width;
  target.height = height;
  target.samples = samples;
  if (!complete) {
    log::Warning("A {} x {} scene target ({} samples) is incomplete; drawing straight into the frame", width, height, samples);
    ReleaseTarget(target);
    return false;
  }
  return true;
}

unsigned SceneRenderer::TextureFor(const std::shared_ptr<const Picture>& picture) {
  if (!picture) return 0;
  auto it = textures_.find(picture.get());
  if (it != textures_.end()) {
    if (it->second.source.lock() == picture) return it->second.id;
    glDeleteTextures(1, &it->second.id);  // a new picture at a freed one's address
    textures_.erase(it);
  }
  const std::size_t expected = static_cast<std::size_t>(std::max(picture->width, 0)) *
                               static_cast<std::size_t>(std::max(picture->height, 0)) * 4;
  GLuint id = 0;
  const std::vector<std::uint8_t>& rgba = picture->Pixels();
  if (picture->width > 0 && picture->height > 0 && rgba.size() == expected) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    // The smaller levels are made here rather than by glGenerateMipmap (see Mipmaps.h).
    RgbaLevel level{picture->width, picture->height, {}};
    for (int i = 1; level.width > 1 || level.height > 1; ++i) {
      level = HalveRgba(i == 1 ? rgba.data() : level.rgba.data(), level.width, level.height);
      glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   level.rgba.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, settings_.trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating, so a picture can tile the ground; a face's own coordinates stay inside 0..1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  } else {
    // Remembered as "no texture" so the line is written once per picture, not once per frame.
    log::Warning("Picture '{}' is {} x {} with {} bytes: drawn untextured", picture->path, picture->width,
                 picture->height, rgba.size());
  }
  // The texture holds them now; a content picture decodes again should anyone ask.
  picture->ReleasePixels();
  textures_[picture.get()] = Texture{id, picture};
  return id;
}

void SceneRenderer::CollectLine(const LineRenderer& line, const Camera& camera) {
  const int n = line.positionCount();
  if (n < 2) return;
  const Vec3 eye = camera.transform().position();
  const Vec3 viewForward = camera.transform().forward();
  const Vec3 viewRight = camera.transform().right();
  // Widths run along the length, so measure it first.
  float total = 0.0f;
  for (int i = 1; i < n; ++i) total += glm::length(line.WorldPosition(i) - line.WorldPosition(i - 1));
  const int first = static_cast<int>(lineVertices_.size());
  float along = 0.0f;
  Vec3 a = line.WorldPosition(0);
  for (int i = 1; i < n; ++i) {
    const Vec3 b = line.WorldPosition(i);
    const Vec3 d = b - a;
    const float length = glm::length(d);
    if (length < 1e-6f) continue;
    // The ribbon's side is across the segment and across the line of sight, so it shows its
    // full width to the camera.
    const Vec3 sight = camera.orthographic ? viewForward : (a + b) * 0.5f - eye;
    Vec3 side = glm::cross(d, sight);
    side = glm::length(side) > 1e-6f * length ? glm::normalize(side) : viewRight;
    // At least a pixel wide wherever it is, so a far cable reads as a line, not dashes.
    const auto thinnest = [&](const Vec3& p) {
      return 0.5f * metresPerPixel_ * (camera.orthographic ? 1.0f : std::max(glm::dot(p - eye, viewForward), 0.0f));
    };
    const float ha = std::max(0.5f * line.WidthAt(total > 0.0f ? along / total : 0.0f), thinnest(a));
    along += length;
    const float hb = std::max(0.5f * line.WidthAt(total > 0.0f ? along / total : 1.0f), thinnest(b));
    const Vec3 normal = -viewForward;
    const Vertex quad[4] = {{a - side * ha, normal, {0, 0}}, {a + side * ha, normal, {0, 1}},
                            {b + side * hb, normal, {1, 1}}, {b - side * hb, normal, {1, 0}}};
    for (int k : {0, 1, 2, 0, 2, 3}) lineVertices_.push_back(quad[k]);
    a = b;
  }
  const int count = static_cast<int>(lineVertices_.size()) - first;
  if (count == 0) return;
  DrawItem item;
  item.kind = DrawItem::Kind::Line;
  item.color = line.color;
  item.first = first;
  item.count = count;
  const Vec3 middle = (line.WorldPosition(0) + line.WorldPosition(n - 1)) * 0.5f;
  item.depth = glm::dot(middle - eye, viewForward);
  (line.color.a < 1.0f ? blended_ : opaque_).push_back(item);
  ++counts_.lines;
}

void SceneRenderer::CollectBox(const MeshRenderer& mesh, const Vec3& eye, const Vec3& viewForward) {
  parts_.clear();
  const std::size_t trimFrom = mesh.AppendParts(parts_);
  const unsigned texture = TextureFor(mesh.mainTexture);
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const Mat4& m = parts_[i];
    const Color& tint = i < trimFrom ? mesh.color : mesh.trimColor;
    Box box;
    box.instance.model = m;
    box.instance.color = Vec4(tint.r, tint.g, tint.b, mesh.color.a);
    box.texture = texture;
    box.tiling = texture ? std::max(mesh.textureTiling, 0.0f) : 0.0f;
    const Vec3 centre = Vec3(m[3]);
    box.depth = glm::dot(centre - eye, viewForward);
    // The world box around it: half the sum of its axes' absolute extents.
    const Vec3 half = 0.5f * (glm::abs(Vec3(m[0])) + glm::abs(Vec3(m[1])) + glm::abs(Vec3(m[2])));
    const bool finite = std::isfinite(half.x) && std::isfinite(half.y) && std::isfinite(half.z) &&
                        std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z);
    box.caster = mesh.castShadows && mesh.color.a >= 1.0f && finite && 2.0f * std::max(half.x, half.z) <= kGroundPlaneExtent &&
                 2.0f * half.y >= kFlatOnTheGround;
    // What casts no shadow is needed only where the camera sees it.
    if (!box.caster && finite && OutsideView(viewProjection_, centre, half)) continue;
    if (box.caster) {
      siteMin_ = siteEmpty_ ? centre - half : glm::min(siteMin_, centre - half);
      siteMax_ = siteEmpty_ ? centre + half : glm::max(siteMax_, centre + half);
      siteEmpty_ = false;
    }
    boxes_.push_back(box);
    ++counts_.boxes;
  }
}

void SceneRenderer::Collect(Runtime& runtime, const Camera& camera) {
  opaque_.clear();
  blended_.clear();
  lineVertices_.clear();
  boxes_.clear();
  siteEmpty_ = true;
  siteMin_ = siteMax_ = Vec3(0.0f);
  foundLight_ = false;
  const Vec3 eye = camera.transform().position();
  const Vec3 viewForward = camera.transform().forward();
  const Quat cameraRotation = camera.transform().rotation();
  for (Scene* scene : {&runtime.activeScene(), &runtime.keptScene()}) {
    for (const auto& object : scene->objects()) {
      if (object->pendingDestroy() || !object->activeInHierarchy()) continue;
      for (const auto& c : object->components()) {
        if (!c->enabled()) continue;
        if (const auto* box = dynamic_cast<const MeshRenderer*>(c.get())) {
          CollectBox(*box, eye, viewForward);
        } else if (const auto* line = dynamic_cast<const LineRenderer*>(c.get())) {
          CollectLine(*line, camera);
        } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(c.get())) {
          DrawItem item;
          item.kind = DrawItem::Kind::Sprite;
          item.model = sprite->QuadToWorldMatrix(cameraRotation);
          item.color = sprite->color;
          item.texture = TextureFor(sprite->picture);
          item.depth = glm::dot(sprite->transform().position() - eye, viewForward);
          blended_.push_back(item);  // pictures carry their own alpha
          ++counts_.sprites;
        } else if (const auto* light = dynamic_cast<const Light*>(c.get()); light && !foundLight_) {
          foundLight_ = true;
          lightDirection_ = light->direction();
          lightColor_ = light->color;
          lightIntensity_ = light->intensity;
          ambient_ = light->ambient;
          groundAmbient_ = light->groundAmbient;
          hazeDistance_ = std::isfinite(light->hazeDistance) ? std::max(light->hazeDistance, 0.0f) : 0.0f;
          shadows_ = light->shadows;
        }
      }
    }
  }
  if (!foundLight_) {
    static const Light defaults;  // its field defaults are the default sun's colours
    lightDirection_ = glm::normalize(EulerDegrees(kDefaultLightEuler) * Vec3(0, 0, 1));
    lightColor_ = defaults.color;
    lightIntensity_ = defaults.intensity;
    ambient_ = defaults.ambient;
    groundAmbient_ = defaults.groundAmbient;
    hazeDistance_ = 0.0f;  // a scene without a sun has no sky either
    shadows_ = defaults.shadows;
  }
  Batch();
  KeptStableSort(blended_, blended_.size(), itemScratch_, [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
}

void SceneRenderer::Batch() {
  // Opaque boxes: casters first (the shadow map draws them as one run), then by picture, so each
  // run of one picture is one instanced draw. See-through boxes after them, one draw each.
  const auto opaqueEnd = boxes_.begin() + static_cast<std::ptrdiff_t>(KeptStablePartition(
                                             boxes_, boxScratch_, [](const Box& b) { return b.instance.color.w >= 1.0f; }));
  KeptStableSort(boxes_, static_cast<std::size_t>(opaqueEnd - boxes_.begin()), boxScratch_, [](const Box& a, const Box& b) {
    return std::tuple(!a.caster, a.texture, a.tiling) < std::tuple(!b.caster, b.texture, b.tiling);
  });
  instances_.clear();
  casterCount_ = 0;
  for (auto it = boxes_.begin(); it != boxes_.end(); ++it) {
    const int index = static_cast<int>(instances_.size());
    instances_.push_back(it->instance);
    const bool opaque = it < opaqueEnd;
    if (opaque && it->caster) ++casterCount_;
    if (opaque && !opaque_.empty() && opaque_.back().kind == DrawItem::Kind::Box && opaque_.back().texture == it->texture &&
        opaque_.back().tiling == it->tiling) {
      ++opaque_.back().count;
      continue;
    }
    DrawItem item;
    item.kind = DrawItem::Kind::Box;
    item.texture = it->texture;
    item.tiling = it->tiling;
    item.first = index;
    item.count = 1;
    item.depth = it->depth;
    (opaque ? opaque_ : blended_).push_back(item);
  }
  counts_.shadowCasters = casterCount_;
  for (std::vector<DrawItem>* items : {&opaque_, &blended_})
    for (DrawItem& item : *items) {
      if (item.kind == DrawItem::Kind::Box) continue;
      item.instance = static_cast<int>(instances_.size());
      instances_.push_back(Instance{item.model, Vec4(item.color.r, item.color.g, item.color.b, item.color.a)});
    }
}

void SceneRenderer::UploadFrame() {
  // Each buffer grows (doubling) and is otherwise refilled in place, so steady frames allocate nothing.
  const auto upload = [](GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    if (bytes == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  };
  upload(streamVbo_, streamCapacity_, lineVertices_.data(), lineVertices_.size() * sizeof(Vertex));
  upload(instanceVbo_, instanceCapacity_, instances_.data(), instances_.size() * sizeof(Instance));
}

void SceneRenderer::DrawShadowMap() {
  shadowMapClear_ = false;
  const ShadowFit fit = FitSunShadow(siteMin_, siteMax_, lightDirection_, settings_.shadowMapSize);
  shadowMatrix_ = fit.viewProjection;
  shadowTexelMetres_ = fit.texelMetres;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, settings_.shadowMapSize, settings_.shadowMapSize);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  // Pushed back by its slope, so a lit face does not shadow itself in stripes.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  const unsigned depth = Use(Program::Depth);  // linked: Draw asked before coming here
  glUniformMatrix4fv(Uniform(depth, "uViewProjection"), 1, GL_FALSE, &shadowMatrix_[0][0]);
  glBindVertexArray(boxVao_);
  BindInstances(0);
  glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, casterCount_);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::SkyColours(const Camera& camera, Vec3& zenith, Vec3& horizon) const {
  const Vec3 clear = ToLinear(camera.clearColor);
  // Overhead the camera's own colour, a little deeper; toward the horizon paler, the haze's colour.
  zenith = clear * 0.8f;
  horizon = glm::mix(clear, Vec3(0.82f, 0.86f, 0.9f), 0.55f);
}

void SceneRenderer::DrawSky(const Camera& camera, const Mat4& viewProjection) {
  Vec3 zenith, horizon;
  SkyColours(camera, zenith, horizon);
  const Mat4 inverse = glm::inverse(viewProjection);
  const unsigned sky = Use(Program::Sky);
  if (!sky) return;
  glUniformMatrix4fv(Uniform(sky, "uInverseViewProjection"), 1, GL_FALSE, &inverse[0][0]);
  glUniform3fv(Uniform(sky, "uZenith"), 1, &zenith[0]);
  glUniform3fv(Uniform(sky, "uHorizon"), 1, &horizon[0]);
  glUniform3fv(Uniform(sky, "uSunDirection"), 1, &lightDirection_[0]);
  const Vec3 sun = ToLinear(lightColor_) * lightIntensity_;
  glUniform3fv(Uniform(sky, "uSunColor"), 1, &sun[0]);
  // Behind everything drawn so far, so only the pixels the sky shows are coloured.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

SceneRenderer::Program SceneRenderer::ProgramFor(const DrawItem& item) {
  if (item.kind != DrawItem::Kind::Box) return item.texture ? Program::UnlitPictured : Program::UnlitPlain;
  return !item.texture ? Program::LitPlain : item.tiling > 0.0f ? Program::LitTiled : Program::LitPictured;
}

void SceneRenderer::DrawItems(const std::vector<DrawItem>& items) {
  unsigned current = 0;
  Program currentKind = Program::Count;
  for (const DrawItem& item : items) {
    if (const Program wanted = ProgramFor(item); wanted != currentKind) {
      currentKind = wanted;
      current = Use(wanted);
    }
    if (!current) continue;  // its program would not link (logged)
    if (item.texture != 0) glBindTexture(GL_TEXTURE_2D, item.texture);
    switch (item.kind) {
      case DrawItem::Kind::Box:
        if (item.tiling > 0.0f) glUniform1f(Uniform(current, "uTiling"), item.tiling);
        glBindVertexArray(boxVao_);
        BindInstances(item.first);
        glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, item.count);
        break;
      case DrawItem::Kind::Sprite:
        glBindVertexArray(quadVao_);
        BindInstances(item.instance);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
        break;
      case DrawItem::Kind::Line:
        glBindVertexArray(streamVao_);
        BindInstances(item.instance);
        glDrawArraysInstanced(GL_TRIANGLES, item.first, item.count, 1);
        break;
    }
  }
}

void SceneRenderer::Draw(Runtime& runtime, int width, int height) {
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  const auto target = static_cast<GLuint>(bound);
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  counts_ = {};
  const Camera* camera = Camera::Foremost();
  // The camera's rectangle of this framebuffer (the same fractions as on the Screen).
  int x = 0, y = 0, w = 0, h = 0;
  if (camera) {
    x = static_cast<int>(std::lround(camera->rect.x * static_cast<float>(width)));
    y = static_cast<int>(std::lround(camera->rect.y * static_cast<float>(height)));
    w = static_cast<int>(std::lround(camera->rect.width * static_cast<float>(width)));
    h = static_cast<int>(std::lround(camera->rect.height * static_cast<float>(height)));
  }
  // Black round the camera's rectangle; one that covers it all is cleared below anyway.
  if (!camera || x > 0 || y > 0 || x + w < width || y + h < height) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera || !ready_ || width <= 0 || height <= 0 || w <= 0 || h <= 0) return;

  // How wide one pixel is a metre ahead of the camera (orthographic: anywhere).
  metresPerPixel_ = (camera->orthographic ? 2.0f * camera->orthographicSize
                                          : 2.0f * std::tan(glm::radians(camera->fieldOfView) * 0.5f)) /
                    static_cast<float>(h);
  if (!std::isfinite(metresPerPixel_)) metresPerPixel_ = 0.0f;
  viewProjection_ = camera->ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * camera->worldToCameraMatrix();
  Collect(runtime, *camera);
  UploadFrame();
  const bool shadows = shadows_ && shadowFbo_ && casterCount_ > 0 && Linked(Program::Depth);
  if (shadows) {
    DrawShadowMap();
  } else if (shadowFbo_ && !shadowMapClear_) {
    // Nothing casts: a map at its far depth everywhere, so every lookup finds sunlight.
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    shadowMapClear_ = true;
  }
  if (passHook_) passHook_(Pass::Shadow);

  // Where the scene is drawn: a multisampled target resolved into the bound framebuffer, one
  // the edge smoothing reads, or the bound framebuffer itself.
  // With nothing in front of the sky there are no edges to smooth.
  const bool edges = !opaque_.empty() || !blended_.empty();
  const Target* into = nullptr;
  if (!edges) {
  } else if (settings_.msaaSamples > 1 && EnsureTarget(multisampled_, width, height, settings_.msaaSamples, false))
    into = &multisampled_;
  else if (settings_.fxaa && settings_.msaaSamples <= 1 && Linked(Program::Fxaa) &&
           EnsureTarget(resolved_, width, height, 1, true))
    into = &resolved_;
  glBindFramebuffer(GL_FRAMEBUFFER, into ? into->fbo : target);
  glViewport(x, y, w, h);
  glScissor(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(camera->clearColor.r, camera->clearColor.g, camera->clearColor.b, camera->clearColor.a);
  // Under a sky every pixel is drawn over, so only depth needs clearing.
  glClear(foundLight_ ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const Mat4& viewProjection = viewProjection_;
  Vec3 zenith;
  SkyColours(*camera, zenith, frame_.haze);
  frame_.viewProjection = viewProjection;
  frame_.eye = camera->transform().position();
  frame_.hazeScale = hazeDistance_ > 0.0f ? 1.0f / hazeDistance_ : 0.0f;
  frame_.sun = ToLinear(lightColor_) * lightIntensity_;
  frame_.sky = ToLinear(ambient_);
  frame_.ground = ToLinear(groundAmbient_);
  uniformsSet_ = 0;  // each program takes them when first used below
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glActiveTexture(GL_TEXTURE0);

  // Boxes are seen from outside only, but sprites and ribbons from both sides: no culling.
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  DrawItems(opaque_);
  if (foundLight_) DrawSky(*camera, viewProjection);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawItems(blended_);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);

  if (into == &multisampled_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampled_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else if (into == &resolved_) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    const unsigned fxaa = Use(Program::Fxaa);
    glUniform1i(Uniform(fxaa, "uImage"), 0);
    glUniform2f(Uniform(fxaa, "uTexel"), 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    glBindTexture(GL_TEXTURE_2D, resolved_.color);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  glViewport(0, 0, width, height);
  if (passHook_) passHook_(Pass::Scene);
}

}  // namespace host
