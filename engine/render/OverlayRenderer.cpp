/*
 * Draws the 2D layer through an ImGui context of its own, made current only for the length of a
 * call, so another context in use is left as it was. Between BeginFrame and EndFrame the draw
 * methods only append to ImGui's lists; the GL drawing happens in EndFrame. Positions arrive in
 * framebuffer pixels with y up and become ImGui units with y down, using the height and scale
 * BeginFrame stored. Outside a frame nothing is drawn, though DrawQueued still empties the queue.
 * A build without ImGui gets the second set of bodies, which draw nothing.
 */
#include "engine/render/OverlayRenderer.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Overlay.h"
#include "engine/render/OverlayPlacement.h"
#include "engine/render/UiFont.h"
#include "engine/render/VirtualSticks.h"

#if __has_include(<imgui.h>)
#define HOST_RENDER_IMGUI 1
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#else
#define HOST_RENDER_IMGUI 0
#endif

namespace host {

// Fixed when the program is built; it says nothing about whether Init succeeded.
bool OverlayRenderer::available() { return HOST_RENDER_IMGUI != 0; }

#if HOST_RENDER_IMGUI

namespace {

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

// Keeps whatever ImGui context was current (a window's, while a screenshot is taken) across a call.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* mine) : previous_(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(mine); }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

constexpr float kPlaceMargin = 12.0f;  // pixels from the screen's edges

// Text grows with the window, as the canvases scaled to 1280 x 720 do.
float TextPixels(float atReference, int width, int height) {
  // The tighter axis decides, so text still fits a narrow window. For 18 at 1920 x 1080 the scale
  // is 1.5 and the text 27 pixels; at 640 x 360 the 9 pixels are raised to 12, and at 3840 x 2160
  // the 54 are held to 36.
  const float scale = std::min(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 720.0f);
  return std::clamp(atReference * scale, 12.0f, 2.0f * atReference);
}

}  // namespace

OverlayRenderer::~OverlayRenderer() { Shutdown(); }

bool OverlayRenderer::Init(SDL_Window* window, void* glContext) {
  // A repeated Init starts from nothing; without this the earlier context would leak.
  Shutdown();
  font_ = UiFont::ForCurrentContext();
  if (!font_) {
    log::Error("The overlay has no font; drawing the scene only");
    return false;
  }
  // Taken before CreateContext, which makes the new context current when there was none.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // The atlas is lent, not given: the context does not free it, so font_ has to outlive the
  // context.
  context_ = ImGui::CreateContext(font_->atlas());
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini beside the binary
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the overlay takes no input; leave the cursor alone
  ImGui::StyleColorsDark();
  window_ = window;
  bool ok = true;
  // An off-screen overlay has no platform backend; BeginFrame then sets the display size itself.
  if (window_) ok = ImGui_ImplSDL2_InitForOpenGL(window_, glContext);
  // The backend's GL objects wait for the first frame with something to draw: most frames of most
  // runs draw nothing here, and a program the software renderer never runs still costs it memory.
  ok = ok && ImGui_ImplOpenGL3_Init("#version 330 core");
  ImGui::SetCurrentContext(previous);
  if (!ok) {
    log::Error("The overlay could not start its ImGui backends; drawing the scene only");
    Shutdown();
    return false;
  }
  return true;
}

void OverlayRenderer::Shutdown() {
  if (!context_) return;
  {
    // The backends find their data through the current context, so they are shut down while it is
    // still alive and current. Each is checked first, because a failed Init can leave one of them
    // never started.
    ContextScope scope(context_);
    if (inFrame_) ImGui::EndFrame();
    if (ImGui::GetIO().BackendRendererUserData) ImGui_ImplOpenGL3_Shutdown();
    if (window_ && ImGui::GetIO().BackendPlatformUserData) ImGui_ImplSDL2_Shutdown();
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::DestroyContext(context_);
  // If our own context was the current one, previous now points at freed memory and must not be
  // put back.
  if (previous != context_) ImGui::SetCurrentContext(previous);
  context_ = nullptr;
  window_ = nullptr;
  inFrame_ = false;
  backendReady_ = false;
  // Let go only after DestroyContext, since the context used this font's atlas until then.
  font_.reset();
}

void OverlayRenderer::ProcessEvent(const SDL_Event& event) {
  if (!context_ || !window_) return;
  ContextScope scope(context_);
  ImGui_ImplSDL2_ProcessEvent(&event);
}

void OverlayRenderer::BeginFrame(int width, int height, float dt) {
  if (!context_) return;
  ContextScope scope(context_);
  ImGuiIO& io = ImGui::GetIO();
  if (window_) {
    ImGui_ImplSDL2_NewFrame();
  } else {
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  }
  // Comes after the SDL backend's NewFrame, which writes its own measured time, so the caller's dt
  // wins. A dt of zero or less leaves the value already there, as ImGui expects a positive step.
  if (dt > 0.0f) io.DeltaTime = dt;
  // The draw methods divide by this, so a scale of zero falls back to 1.
  pixelsPerUnit_ = io.DisplayFramebufferScale.x > 0.0f ? io.DisplayFramebufferScale.x : 1.0f;
  width_ = width;
  height_ = height;
  ImGui::NewFrame();
  inFrame_ = true;
}

void OverlayRenderer::DrawQueued() {
  if (!context_ || !inFrame_) {
    // Emptied even when nothing can be drawn, or shapes queued each frame would pile up.
    Overlay::Clear();
    return;
  }
  ContextScope scope(context_);
  // ImGui renders the background list before the foreground one, so queued shapes lie under the
  // sticks and panels whatever the order of calls.
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const float s = pixelsPerUnit_;
  // With a height of 720 and 2 pixels per unit, the point (100, 700) lands at (50, 10).
  const auto at = [&](const Vec2& p) { return ImVec2(p.x / s, (static_cast<float>(height_) - p.y) / s); };
  for (const OverlayShape& shape : Overlay::Queued()) {
    if (shape.kind == OverlayShape::Kind::Rect) {
      // Flipping y swaps top and bottom, so the upper-left corner is min.x with max.y.
      list->AddRectFilled(at(Vec2(shape.min.x, shape.max.y)), at(Vec2(shape.max.x, shape.min.y)), ToImColor(shape.color));
    } else {
      list->AddText(ImGui::GetFont(), shape.pixelHeight / s, at(shape.min), ToImColor(shape.color), shape.text.c_str());
    }
  }
  Overlay::Clear();
}

void OverlayRenderer::DrawSticks(const VirtualSticks& sticks, float opacity) {
  if (!context_ || !inFrame_) return;
  ContextScope scope(context_);
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const float s = pixelsPerUnit_;
  // Rounds to the nearest step: 110 at opacity 0.5 gives 55. Opacity should stay within 0..1, as
  // the result goes into the colour's alpha byte unclamped.
  const auto a = [opacity](int alpha) { return static_cast<ImU32>(static_cast<float>(alpha) * opacity + 0.5f); };
  for (const VirtualSticks::Stick* stick : {&sticks.left(), &sticks.right()}) {
    const ImVec2 c(stick->centre.x / s, (static_cast<float>(height_) - stick->centre.y) / s);
    const float r = stick->radius / s;
    list->AddCircleFilled(c, r, IM_COL32(20, 20, 20, a(stick->held() ? 110 : 70)), 48);
    list->AddCircle(c, r, IM_COL32(255, 255, 255, a(120)), 48, 2.0f);
    if (stick->verticalOnly) list->AddLine(ImVec2(c.x, c.y - r), ImVec2(c.x, c.y + r), IM_COL32(255, 255, 255, a(60)), 2.0f);
    // A value of length 1 puts the knob's centre on the rim; y is subtracted because stick values
    // point up and ImGui's y runs down.
    const ImVec2 knob(c.x + stick->value.x * r, c.y - stick->value.y * r);
    list->AddCircleFilled(knob, r * 0.38f, IM_COL32(240, 240, 240, a(stick->held() ? 200 : 130)), 32);
  }
}

std::optional<Rect> OverlayRenderer::DrawHelp(const std::vector<std::string>& lines, const std::vector<Rect>& covered) {
  if (!context_ || !inFrame_ || lines.empty()) return std::nullopt;
  ContextScope scope(context_);
  const float s = pixelsPerUnit_;
  const float textPx = TextPixels(18.0f, width_, height_);
  const float pad = 0.5f * textPx, spacing = 0.25f * textPx;
  ImFont* font = ImGui::GetFont();
  float widest = 0.0f;
  for (const std::string& line : lines) widest = std::max(widest, font->CalcTextSizeA(textPx, 1e5f, 0.0f, line.c_str()).x);
  const float lineHeight = font->CalcTextSizeA(textPx, 1e5f, 0.0f, "Ag").y;
  // Spacing goes between lines only, hence one taken off. At 1280 x 720, three 18-pixel lines take
  // 3 * 22.5 - 4.5 + 18 = 81 pixels.
  const Vec2 size(widest + 2.0f * pad, static_cast<float>(lines.size()) * (lineHeight + spacing) - spacing + 2.0f * pad);
  // Size, screen and covered are all in framebuffer pixels here; the division by s waits until
  // drawing. The returned place is in the same pixels, so a caller can add it to covered before
  // placing another panel.
  const std::optional<Rect> place = PlacePanel(size, Vec2(static_cast<float>(width_), static_cast<float>(height_)),
                                               covered, kHelpPlaces, kPlaceMargin);
  if (!place) return std::nullopt;
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const ImVec2 topLeft(place->xMin() / s, (static_cast<float>(height_) - place->yMax()) / s);
  list->AddRectFilled(topLeft, ImVec2(topLeft.x + size.x / s, topLeft.y + size.y / s), IM_COL32(12, 14, 18, 170), 6.0f / s);
  float y = topLeft.y + pad / s;
  for (const std::string& line : lines) {
    list->AddText(font, textPx / s, ImVec2(topLeft.x + pad / s, y), IM_COL32(255, 255, 255, 235), line.c_str());
    y += (lineHeight + spacing) / s;
  }
  return place;
}

std::optional<Rect> OverlayRenderer::DrawFrameRate(float framesPerSecond, const SceneRenderer::Counts& counts,
                                    const std::vector<Rect>& covered) {
  if (!context_ || !inFrame_) return std::nullopt;
  ContextScope scope(context_);
  char text[96];
  // Longer text is cut to 95 characters and still terminated.
  std::snprintf(text, sizeof text, "%.0f fps  %d boxes  %d lines  %d sprites", static_cast<double>(framesPerSecond),
                counts.boxes, counts.lines, counts.sprites);
  const float s = pixelsPerUnit_;
  const float textPx = TextPixels(16.0f, width_, height_);
  const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(textPx, 1e5f, 0.0f, text);
  // Room for the 4 pixels left and right and 2 above and below that the text is inset by.
  const Vec2 size(extent.x + 8.0f, extent.y + 4.0f);
  const std::optional<Rect> place = PlacePanel(size, Vec2(static_cast<float>(width_), static_cast<float>(height_)),
                                               covered, kFrameRatePlaces, kPlaceMargin);
  if (!place) return std::nullopt;
  const ImVec2 topLeft(place->xMin() / s, (static_cast<float>(height_) - place->yMax()) / s);
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->AddRectFilled(topLeft, ImVec2(topLeft.x + size.x / s, topLeft.y + size.y / s), IM_COL32(0, 0, 0, 140));
  list->AddText(ImGui::GetFont(), textPx / s, ImVec2(topLeft.x + 4.0f / s, topLeft.y + 2.0f / s), IM_COL32(255, 255, 255, 255), text);
  return place;
}

void OverlayRenderer::EndFrame() {
  if (!context_ || !inFrame_) return;
  ContextScope scope(context_);
  ImGui::Render();
  ImDrawData* drawn = ImGui::GetDrawData();
  if (drawn && drawn->TotalVtxCount > 0) {
    // Adopted once per Init, before the first RenderDrawData, and only when a frame has vertices;
    // Shutdown clears the flag so that a new context adopts again.
    if (!backendReady_) font_->AdoptBackend();
    backendReady_ = true;
    ImGui_ImplOpenGL3_RenderDrawData(drawn);
  }
  // Cleared even when nothing was rendered, so later draw calls wait for the next BeginFrame.
  inFrame_ = false;
}

#else  // built without Dear ImGui

OverlayRenderer::~OverlayRenderer() = default;

bool OverlayRenderer::Init(SDL_Window*, void*) {
  // Static, so several renderers or repeated Inits warn once between them.
  static bool told = false;
  if (!told) log::Warning("This build has no Dear ImGui: the 2D overlay (help, frame rate, sticks, text) is not drawn");
  told = true;
  // Reports success so a caller carries on without an overlay; available() tells the two builds
  // apart.
  return true;
}

void OverlayRenderer::Shutdown() {}
void OverlayRenderer::ProcessEvent(const SDL_Event&) {}
void OverlayRenderer::BeginFrame(int, int height, float) { height_ = height; }
// The queue is filled regardless of ImGui, so it still has to be emptied here.
void OverlayRenderer::DrawQueued() { Overlay::Clear(); }
void OverlayRenderer::DrawSticks(const VirtualSticks&, float) {}
std::optional<Rect> OverlayRenderer::DrawHelp(const std::vector<std::string>&, const std::vector<Rect>&) { return std::nullopt; }
std::optional<Rect> OverlayRenderer::DrawFrameRate(float, const SceneRenderer::Counts&, const std::vector<Rect>&) {
  return std::nullopt;
}
void OverlayRenderer::EndFrame() {}

#endif

}  // namespace host
