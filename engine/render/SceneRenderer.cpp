#include "engine/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Light.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/SpriteRenderer.h"

namespace host {
namespace {

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform int uLit;
uniform int uTextured;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;  // the way the light travels, unit length
uniform vec3 uLightColor;      // colour x intensity
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
  vec4 c = uColor;
  if (uTextured != 0) c *= texture(uTexture, vUv);
  if (uLit != 0) {
    float facing = max(dot(normalize(vNormal), -uLightDirection), 0.0);
    c.rgb *= uAmbient + uLightColor * facing;
  }
  fragColor = c;
}
)";

// The sun a scene without a Light gets: from above, behind the left shoulder of a camera that
// looks along +Z, so the faces a default view shows are told apart.
const Vec3 kDefaultLightEuler{50.0f, 30.0f, 0.0f};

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

void SetLayout() {
  constexpr GLsizei stride = sizeof(float) * 8;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 3));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(sizeof(float) * 6));
}

Vec3 ToVec3(const Color& c) { return Vec3(c.r, c.g, c.b); }

}  // namespace

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() { ReleaseGl(); }

void SceneRenderer::ReleaseGl() {
  for (auto& [picture, texture] : textures_) glDeleteTextures(1, &texture.id);
  textures_.clear();
  const GLuint buffers[] = {boxVbo_, boxEbo_, quadVbo_, streamVbo_};
  const GLuint arrays[] = {boxVao_, quadVao_, streamVao_};
  for (GLuint b : buffers)
    if (b) glDeleteBuffers(1, &b);
  for (GLuint a : arrays)
    if (a) glDeleteVertexArrays(1, &a);
  if (program_) glDeleteProgram(program_);
  program_ = boxVao_ = boxVbo_ = boxEbo_ = quadVao_ = quadVbo_ = streamVao_ = streamVbo_ = 0;
  streamCapacity_ = 0;
}

bool SceneRenderer::Init() {
  ReleaseGl();
  const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    char text[1024] = {};
    glGetProgramInfoLog(program_, sizeof text, nullptr, text);
    log::Error("Scene shaders did not link: {}", text);
    ReleaseGl();
    return false;
  }
  uModel_ = glGetUniformLocation(program_, "uModel");
  uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
  uNormalMatrix_ = glGetUniformLocation(program_, "uNormalMatrix");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uLit_ = glGetUniformLocation(program_, "uLit");
  uTextured_ = glGetUniformLocation(program_, "uTextured");
  uTexture_ = glGetUniformLocation(program_, "uTexture");
  uLightDirection_ = glGetUniformLocation(program_, "uLightDirection");
  uLightColor_ = glGetUniformLocation(program_, "uLightColor");
  uAmbient_ = glGetUniformLocation(program_, "uAmbient");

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

  glGenVertexArrays(1, &streamVao_);
  glBindVertexArray(streamVao_);
  glGenBuffers(1, &streamVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
  SetLayout();
  glBindVertexArray(0);

  static_assert(sizeof(Vertex) == sizeof(float) * 8, "vertex layout is eight packed floats");
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    log::Error("Scene meshes could not be made (GL error 0x{:x})", e);
    ReleaseGl();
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
  if (picture->width > 0 && picture->height > 0 && picture->rgba.size() == expected) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    // Remembered as "no texture" so the line is written once per picture, not once per frame.
    log::Warning("Picture '{}' is {} x {} with {} bytes: drawn untextured", picture->path, picture->width,
                 picture->height, picture->rgba.size());
  }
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
    const float ha = 0.5f * line.WidthAt(total > 0.0f ? along / total : 0.0f);
    along += length;
    const float hb = 0.5f * line.WidthAt(total > 0.0f ? along / total : 1.0f);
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

void SceneRenderer::Collect(Runtime& runtime, const Camera& camera) {
  opaque_.clear();
  blended_.clear();
  lineVertices_.clear();
  counts_ = {};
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
          DrawItem item;
          item.kind = DrawItem::Kind::Box;
          item.model = box->BoxToWorldMatrix();
          item.color = box->color;
          item.texture = TextureFor(box->mainTexture);
          item.depth = glm::dot(box->WorldCenter() - eye, viewForward);
          (box->color.a < 1.0f ? blended_ : opaque_).push_back(item);
          ++counts_.boxes;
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
  }
  std::stable_sort(blended_.begin(), blended_.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
}

void SceneRenderer::DrawItems(const std::vector<DrawItem>& items) {
  for (const DrawItem& item : items) {
    glUniform4f(uColor_, item.color.r, item.color.g, item.color.b, item.color.a);
    glUniform1i(uTextured_, item.texture != 0 ? 1 : 0);
    if (item.texture != 0) glBindTexture(GL_TEXTURE_2D, item.texture);
    switch (item.kind) {
      case DrawItem::Kind::Box: {
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, &item.model[0][0]);
        glUniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, &normalMatrix[0][0]);
        glUniform1i(uLit_, 1);
        glBindVertexArray(boxVao_);
        glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
        break;
      }
      case DrawItem::Kind::Sprite: {
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, &item.model[0][0]);
        glUniform1i(uLit_, 0);
        glBindVertexArray(quadVao_);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        break;
      }
      case DrawItem::Kind::Line: {
        const Mat4 identity(1.0f);
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, &identity[0][0]);
        glUniform1i(uLit_, 0);
        glBindVertexArray(streamVao_);
        glDrawArrays(GL_TRIANGLES, item.first, item.count);
        break;
      }
    }
  }
}

void SceneRenderer::Draw(Runtime& runtime, int width, int height) {
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  counts_ = {};
  const Camera* camera = Camera::Foremost();
  if (!camera || !program_ || width <= 0 || height <= 0) return;

  // The camera's rectangle of this framebuffer (the same fractions as on the Screen).
  const int x = static_cast<int>(std::lround(camera->rect.x * static_cast<float>(width)));
  const int y = static_cast<int>(std::lround(camera->rect.y * static_cast<float>(height)));
  const int w = static_cast<int>(std::lround(camera->rect.width * static_cast<float>(width)));
  const int h = static_cast<int>(std::lround(camera->rect.height * static_cast<float>(height)));
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  glScissor(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(camera->clearColor.r, camera->clearColor.g, camera->clearColor.b, camera->clearColor.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Collect(runtime, *camera);
  if (!lineVertices_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    const std::size_t bytes = lineVertices_.size() * sizeof(Vertex);
    if (bytes > streamCapacity_) {
      streamCapacity_ = std::max(bytes, streamCapacity_ * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), lineVertices_.data());
  }

  const Mat4 viewProjection =
      camera->ProjectionMatrix(static_cast<float>(w) / static_cast<float>(h)) * camera->worldToCameraMatrix();
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, &viewProjection[0][0]);
  const glm::mat3 identity3(1.0f);
  glUniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, &identity3[0][0]);
  glUniform3fv(uLightDirection_, 1, &lightDirection_[0]);
  const Vec3 light = ToVec3(lightColor_) * lightIntensity_;
  glUniform3fv(uLightColor_, 1, &light[0]);
  const Vec3 ambient = ToVec3(ambient_);
  glUniform3fv(uAmbient_, 1, &ambient[0]);
  glUniform1i(uTexture_, 0);
  glActiveTexture(GL_TEXTURE0);

  // Boxes are seen from outside only, but sprites and ribbons from both sides: no culling.
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  DrawItems(opaque_);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawItems(blended_);

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  glViewport(0, 0, width, height);
}

}  // namespace host
