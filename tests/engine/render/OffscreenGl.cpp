/*
 * Lets render tests find out whether they can draw without a display, then read their pictures
 * back and compare colours. The probe sets the environment, starts SDL video, tries a hidden
 * window with a context and tears it all down again, leaving only a yes or a reason. Pictures load
 * as tightly packed RGB rows, top row first, and are looked up from the bottom.
 */
#include "tests/engine/render/OffscreenGl.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <unistd.h>

#include <cstdlib>

namespace rendertest {

// Must be constructed while a test is running, since the name comes from the current test; the
// process id keeps parallel runs apart.
PictureDir::PictureDir(const std::string& prefix)
    : path_(std::filesystem::temp_directory_path() /
            (prefix + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
  std::filesystem::create_directories(path_);
}

PictureDir::~PictureDir() {
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void UseOffscreenVideo() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // The final 0 keeps a value already set in the environment, while the driver above is always
  // replaced.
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
  // Attributes apply to windows created afterwards, so they come before SDL_CreateWindow.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
  if (!c) why = std::string("no OpenGL 3.3 core context off-screen (EGL unavailable?): ") + SDL_GetError();
  if (c) SDL_GL_DeleteContext(c);
  if (w) SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The context is already deleted here; the pointer is only tested for null.
  return c != nullptr;
}

}  // namespace rendertest

namespace rendertest {

Rgb Png::At(int x, int yFromBottom) const {
  // In a picture 180 high, yFromBottom 0 is stored row 179.
  const int row = height - 1 - yFromBottom;
  const std::size_t i = (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

Png LoadPng(const std::filesystem::path& path) {
  Png png;
  int channels = 0;
  stbi_uc* data = stbi_load(path.string().c_str(), &png.width, &png.height, &channels, 3);
  if (!data) return png;
  png.rgb.assign(data, data + static_cast<std::size_t>(png.width) * static_cast<std::size_t>(png.height) * 3);
  stbi_image_free(data);
  return png;
}

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance) {
  // A difference equal to the tolerance still passes.
  for (int i = 0; i < 3; ++i)
    if (std::abs(actual[static_cast<std::size_t>(i)] - expected[static_cast<std::size_t>(i)]) > tolerance)
      return ::testing::AssertionFailure() << "got (" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                           << "), expected about (" << expected[0] << ", " << expected[1] << ", "
                                           << expected[2] << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace rendertest
