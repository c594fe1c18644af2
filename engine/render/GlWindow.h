#pragma once
// GlWindow: one SDL window with an OpenGL 3.3 core context made current on it. The window front
// end shows it; the screenshot path keeps it hidden and draws into its own framebuffer object.
// SDL's video subsystem must be initialised before one is made.

#include <string>

struct SDL_Window;

namespace host {

struct GlWindowSettings {
  std::string title = "Jibstack";
  int width = 1280;  // window units (pixels unless the display scales)
  int height = 720;
  bool hidden = false;
  bool resizable = true;
  bool fullscreen = false;  // desktop full screen
};

class GlWindow {
 public:
  GlWindow() = default;
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // Makes the window and the context; false (with the reason logged) when either fails or the
  // context is older than 3.3.
  [[nodiscard]] bool Open(const GlWindowSettings& settings);
  void Close();
  bool isOpen() const { return context_ != nullptr; }

  SDL_Window* window() const { return window_; }
  void* context() const { return context_; }
  // The size of the drawable in pixels (what Screen and glViewport use).
  void DrawableSize(int& width, int& height) const;
  // "4.5 (Core Profile) Mesa 22.3.6, llvmpipe (...)": for the log.
  std::string Describe() const;

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace host
