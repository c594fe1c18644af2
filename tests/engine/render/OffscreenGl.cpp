#include "tests/engine/render/OffscreenGl.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdlib>

namespace rendertest {

void UseOffscreenVideo() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
}

bool OffscreenGlAvailable(std::string& why) {
  UseOffscreenVideo();
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("SDL offscreen video did not start (no EGL?): ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
  if (!c) why = std::string("no OpenGL 3.3 core context off-screen (EGL unavailable?): ") + SDL_GetError();
  if (c) SDL_GL_DeleteContext(c);
  if (w) SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return c != nullptr;
}

}  // namespace rendertest
