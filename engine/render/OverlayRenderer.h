#pragma once
// OverlayRenderer: the 2D layer over the scene, drawn with Dear ImGui in the current GL context:
// the Overlay queue, the on-screen sticks, the controls help panel and the frame-rate read-out.
// Text uses the UI's font (UiFont.h).
//
// A build without Dear ImGui on its include path still links: available() is false and every
// call draws nothing (the scene is still drawn).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/SceneRenderer.h"
#include "engine/ui/Rect.h"

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;

namespace host {

class UiFont;
class VirtualSticks;

class OverlayRenderer {
 public:
  OverlayRenderer() = default;
  ~OverlayRenderer();
  OverlayRenderer(const OverlayRenderer&) = delete;
  OverlayRenderer& operator=(const OverlayRenderer&) = delete;

  // In the current GL context. window: the SDL window whose events and size drive the overlay,
  // or none for an off-screen picture (BeginFrame's size is used then).
  [[nodiscard]] bool Init(SDL_Window* window, void* glContext);
  static bool available();

  void ProcessEvent(const SDL_Event& event);
  // width, height: the framebuffer in pixels; dt: real seconds since the last frame.
  void BeginFrame(int width, int height, float dt);
  // Draws and empties the Overlay queue.
  void DrawQueued();
  void DrawSticks(const VirtualSticks& sticks, float opacity = 1.0f);
  // The controls help and the frame-rate read-out each take the first place that overlaps none
  // of `covered` (screen pixels from the bottom-left; see OverlayPlacement.h) and are left out
  // when there is none. The place taken, when drawn.
  std::optional<Rect> DrawHelp(const std::vector<std::string>& lines, const std::vector<Rect>& covered);
  std::optional<Rect> DrawFrameRate(float framesPerSecond, const SceneRenderer::Counts& counts, const std::vector<Rect>& covered);
  // Renders everything since BeginFrame into the bound framebuffer.
  void EndFrame();

 private:
  void Shutdown();

  ImGuiContext* context_ = nullptr;
  std::shared_ptr<UiFont> font_;  // shared with the UI labels
  SDL_Window* window_ = nullptr;
  bool inFrame_ = false;
  bool backendReady_ = false;  // its GL objects made (on the first frame that draws)
  int width_ = 0, height_ = 0;  // framebuffer pixels; height for flipping y
  float pixelsPerUnit_ = 1.0f;  // framebuffer pixels per ImGui unit (high-DPI windows)
};

}  // namespace host
