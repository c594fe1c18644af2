/*
 * Ties an SDL window and its OpenGL context to one object's lifetime. Open starts from a closed
 * state and fills both handles; whichever step fails, both end up null. The queries check those
 * handles first, so they also answer while nothing is open.
 */
#include "engine/render/GlWindow.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace host {

GlWindow::~GlWindow() { Close(); }

bool GlWindow::Open(const GlWindowSettings& settings) {
  Close();
  // SDL reads these attributes while creating the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                             settings.height, flags);
  if (!window_) {
    log::Error("Could not open a {} x {} window ({} video driver): {}", settings.width, settings.height,
               SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no", SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    log::Error("Could not create an OpenGL 3.3 core context: {}", SDL_GetError());
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // epoxy gives ten times the major version plus the minor, so 3.3 is 33 and 4.5 is 45.
  if (epoxy_gl_version() < 33) {
    // Logged before Close, because Describe needs the live context.
    log::Error("OpenGL {} is too old: the renderer needs 3.3 core", Describe());
    Close();
    return false;
  }
  return true;
}

// The context goes before its window; nulling both makes a repeated call do nothing.
void GlWindow::Close() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
}

void GlWindow::DrawableSize(int& width, int& height) const {
  // Both stay zero without a window.
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &width, &height);
}

std::string GlWindow::Describe() const {
  if (!context_) return "no context";
  // glGetString asks the calling thread's current context, which may not be context_.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return fmt::format("{}, {}", version ? version : "?", renderer ? renderer : "?");
}

}  // namespace host
