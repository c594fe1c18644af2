#include "engine/render/Screenshot.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/GlWindow.h"
#include "engine/render/OverlayRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace host {
namespace {

constexpr int kMaxSide = 8192;

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

// SDL video for the length of one picture, on a driver that can give a context with no display.
class VideoSession {
 public:
  VideoSession() {
    SDL_SetMainReady();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
      ok_ = Start(nullptr);
    } else if (!HasDisplay()) {
      ok_ = Start("offscreen");
    } else {
      ok_ = Start(nullptr) || Start("offscreen");
    }
  }
  ~VideoSession() { Stop(); }
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;
  bool ok() const { return ok_; }
  // The default driver worked for SDL but gave no context: try again off-screen.
  bool RetryOffscreen() {
    if (forced_) return false;
    Stop();
    ok_ = Start("offscreen");
    return ok_;
  }

 private:
  bool Start(const char* driver) {
    forced_ = driver != nullptr;
    if (driver) {
      const char* previous = SDL_GetHint(SDL_HINT_VIDEODRIVER);
      previousHint_ = previous ? std::optional<std::string>(previous) : std::nullopt;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      started_ = true;
      return true;
    }
    log::Warning("SDL video ({} driver) did not start: {}", driver ? driver : "default", SDL_GetError());
    RestoreHint();
    return false;
  }
  void Stop() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started_ = false;
    RestoreHint();
  }
  void RestoreHint() {
    if (!forced_) return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, previousHint_ ? previousHint_->c_str() : nullptr);
    forced_ = false;
  }

  bool ok_ = false;
  bool started_ = false;
  bool forced_ = false;
  std::optional<std::string> previousHint_;
};

// A colour + depth framebuffer object of the current context, bound while it lives.
class OffscreenTarget {
 public:
  OffscreenTarget(int width, int height) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(2, buffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers_[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers_[1]);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  ~OffscreenTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_));
    glDeleteRenderbuffers(2, buffers_);
    glDeleteFramebuffers(1, &fbo_);
  }
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;
  bool complete() const { return complete_; }

 private:
  GLint previous_ = 0;
  GLuint fbo_ = 0;
  GLuint buffers_[2] = {0, 0};
  bool complete_ = false;
};

// Restores Screen (and, for a running window, its viewport) when the picture is done. The
// canvases are laid out for the picture while it is drawn and back for the screen afterwards, so
// hit testing between frames still sees what the window shows.
class ScreenScope {
 public:
  ScreenScope(int width, int height) : width_(Screen::width()), height_(Screen::height()) {
    glGetIntegerv(GL_VIEWPORT, viewport_);
    Screen::SetSize(width, height);
    Canvas::ForceUpdateCanvases();
  }
  ~ScreenScope() {
    Screen::SetSize(width_, height_);
    Canvas::ForceUpdateCanvases();
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  }
  ScreenScope(const ScreenScope&) = delete;
  ScreenScope& operator=(const ScreenScope&) = delete;

 private:
  int width_, height_;
  GLint viewport_[4] = {0, 0, 0, 0};
};

// Draws into the current context and writes the file.
bool DrawAndWrite(Runtime& runtime, const std::filesystem::path& path, int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  {
    OffscreenTarget target(width, height);
    if (!target.complete()) {
      log::Error("Screenshot {}: the {} x {} framebuffer is incomplete", path.string(), width, height);
      return false;
    }
    ScreenScope screen(width, height);
    SceneRenderer scene;
    if (!scene.Init()) return false;
    scene.Draw(runtime, width, height);
    UiRenderer ui;
    if (ui.Init()) ui.Draw(width, height);
    OverlayRenderer overlay;
    if (overlay.Init(nullptr, nullptr)) {
      overlay.BeginFrame(width, height, 0.0f);
      overlay.DrawQueued();
      overlay.EndFrame();
    }
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
      log::Error("Screenshot {}: reading the pixels failed (GL error 0x{:x})", path.string(), e);
      return false;
    }
  }
  // GL's rows run bottom to top, a PNG's top to bottom; the picture is for looking at, so opaque.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> swap(row);
  for (int y = 0; y < height / 2; ++y) {
    std::uint8_t* a = pixels.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  if (!stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), static_cast<int>(row))) {
    log::Error("Screenshot {}: the PNG could not be written", path.string());
    return false;
  }
  return true;
}

}  // namespace

bool RenderScreenshot(Runtime& runtime, const std::filesystem::path& path, int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    log::Error("Screenshot {}: size {} x {} is outside 1..{}", path.string(), width, height, kMaxSide);
    return false;
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext()) return DrawAndWrite(runtime, path, width, height);

  VideoSession video;
  if (!video.ok()) {
    log::Error("Screenshot {}: no video driver could start", path.string());
    return false;
  }
  GlWindow window;
  GlWindowSettings settings;
  settings.title = "Jibstack screenshot";
  settings.width = 64;  // drawn into a framebuffer object of the full size; the window only hosts the context
  settings.height = 64;
  settings.hidden = true;
  settings.resizable = false;
  bool open = window.Open(settings);
  if (!open && video.RetryOffscreen()) open = window.Open(settings);
  if (!open) {
    log::Error("Screenshot {}: no OpenGL 3.3 context could be made", path.string());
    return false;
  }
  return DrawAndWrite(runtime, path, width, height);
}

}  // namespace host
