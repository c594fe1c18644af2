#include "engine/render/Screenshot.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Offscreen.h"
#include "engine/render/OverlayRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/scene/Screen.h"

namespace host {
namespace {

constexpr int kMaxSide = 8192;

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
  OffscreenContext context;
  if (!context.Open()) {
    log::Error("Screenshot {}: no OpenGL 3.3 context could be made off-screen", path.string());
    return false;
  }
  return DrawAndWrite(runtime, path, width, height);
}

}  // namespace host
