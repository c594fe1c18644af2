#include "engine/render/UiRenderer.h"

#include <epoxy/gl.h>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/UiFont.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace host {
namespace {

// Keeps whatever ImGui context was current (the overlay's) across a call.
class ContextScope {
 public:
  explicit ContextScope(ImGuiContext* mine) : previous_(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(mine); }
  ~ContextScope() { ImGui::SetCurrentContext(previous_); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  ImGuiContext* previous_;
};

ImU32 ToImColor(const Color& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

ImTextureID ToTextureId(unsigned texture) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)); }

// Opaque images are drawn with blending off: no read of what lies beneath, and a software
// rasteriser can drop the work under a tile it wholly covers. The draw list switches it in order.
void SetBlending(const ImDrawList*, const ImDrawCmd* command) {
  if (command->UserCallbackData) glEnable(GL_BLEND);
  else glDisable(GL_BLEND);
}

// The picture an image or raw image shows; none for plain colour and for labels.
AssetRef<Picture> PictureOf(const Graphic& g) {
  if (const auto* image = dynamic_cast<const Image*>(&g)) return image->activeSprite().picture;
  if (const auto* raw = dynamic_cast<const RawImage*>(&g)) return raw->texture;
  return nullptr;
}

}  // namespace

UiRenderer::~UiRenderer() { Shutdown(); }

bool UiRenderer::Init() {
  Shutdown();
  font_ = UiFont::ForCurrentContext();
  if (!font_) {
    log::Error("The UI renderer has no font; the UI is not drawn");
    return false;
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  context_ = ImGui::CreateContext(font_->atlas());
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const std::uint8_t texel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  const bool ok = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (ok) font_->AdoptBackend();
  ImGui::SetCurrentContext(previous);
  if (!ok) {
    log::Error("The UI renderer could not start its GL backend; the UI is not drawn");
    Shutdown();
    return false;
  }
  return true;
}

void UiRenderer::Shutdown() {
  for (auto& [key, entry] : textures_)
    if (entry.texture) glDeleteTextures(1, &entry.texture);
  textures_.clear();
  if (white_) glDeleteTextures(1, &white_);
  white_ = 0;
  if (!context_) return;
  {
    ContextScope scope(context_);
    if (ImGui::GetIO().BackendRendererUserData) ImGui_ImplOpenGL3_Shutdown();
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::DestroyContext(context_);
  if (previous != context_) ImGui::SetCurrentContext(previous);
  context_ = nullptr;
  font_.reset();
}

bool UiRenderer::HasGlyphs(std::string_view utf8) const {
  if (!context_) return false;
  ContextScope scope(context_);
  const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  for (char32_t c : Utf8Codepoints(utf8)) {
    if (c > 0xFFFF || !font->FindGlyphNoFallback(static_cast<ImWchar>(c))) return false;
  }
  return true;
}

float UiRenderer::MeasureWidth(std::string_view utf8, float pixelHeight) const {
  if (!context_) return 0.0f;
  ContextScope scope(context_);
  const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  return font->CalcTextSizeA(pixelHeight, FLT_MAX, 0.0f, utf8.data(), utf8.data() + utf8.size()).x;
}

const UiRenderer::CachedTexture& UiRenderer::TextureFor(const AssetRef<Picture>& picture) {
  auto it = textures_.find(picture.get());
  if (it != textures_.end()) {
    if (it->second.picture.lock() == picture) return it->second;
    // The picture that lived here is gone and a new one took its address.
    if (it->second.texture) glDeleteTextures(1, &it->second.texture);
    textures_.erase(it);
  }
  CachedTexture entry;
  entry.picture = picture;
  const Picture& p = *picture;
  const std::size_t needed = static_cast<std::size_t>(std::max(p.width, 0)) * static_cast<std::size_t>(std::max(p.height, 0)) * 4;
  const std::vector<std::uint8_t>& rgba = p.Pixels();
  if (p.width <= 0 || p.height <= 0 || p.width > Resources::kMaxPictureSide || p.height > Resources::kMaxPictureSide ||
      rgba.size() < needed) {
    // Logged once: the entry remembers the picture, so later frames draw its plain colour quietly.
    log::Warning("Picture \"{}\" ({} x {}, {} bytes) is not a whole RGBA picture; drawn as plain colour", p.path, p.width,
                 p.height, rgba.size());
  } else {
    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows go up top row first, so t = 0 is the picture's top row, as Sprite::UvAt counts.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    entry.opaque = true;
    for (std::size_t i = 3; i < needed && entry.opaque; i += 4) entry.opaque = rgba[i] == 255;
  }
  // The texture holds them now; a content picture decodes again should anyone ask.
  p.ReleasePixels();
  return textures_.insert_or_assign(picture.get(), std::move(entry)).first->second;
}

void UiRenderer::DeleteExpiredTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.picture.expired()) {
      if (it->second.texture) glDeleteTextures(1, &it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void UiRenderer::Draw(int width, int height) {
  stats_ = {};
  if (!context_ || width <= 0 || height <= 0 || !Runtime::Current()) return;
  Canvas::CollectDrawList(items_);
  if (!items_.empty()) {
    ContextScope scope(context_);
    ImGuiIO& io = ImGui::GetIO();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    io.DisplaySize = ImVec2(w, h);
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    io.DeltaTime = 1.0f / 60.0f;  // nothing here animates; ImGui only asks that it be positive
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    blending_ = true;  // as the backend sets it up
    for (const UiDrawItem& item : items_) {
      if (!item.graphic) continue;
      // What cannot be seen costs fill all the same: a faded-out panel (its graphic's or its
      // groups' alpha at zero), or one wholly cut away by its mask, is skipped.
      if (!(item.graphic->DrawColor(item.groupAlpha).a > 0.0f)) {
        ++stats_.skipped;
        continue;
      }
      // Clip rectangles are bottom-up screen pixels; ImGui's run from the top.
      ImVec2 clipMin(0.0f, 0.0f), clipMax(w, h);
      if (item.clipped) {
        clipMin = ImVec2(std::max(item.clipRect.xMin(), 0.0f), std::max(h - item.clipRect.yMax(), 0.0f));
        clipMax = ImVec2(std::min(item.clipRect.xMax(), w), std::min(h - item.clipRect.yMin(), h));
        if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y) {
          ++stats_.skipped;
          continue;
        }
      }
      list.PushClipRect(clipMin, clipMax, false);
      const bool drawn = dynamic_cast<const Text*>(item.graphic)
                             ? DrawLabel(list, *static_cast<const Text*>(item.graphic), item.groupAlpha, clipMin, clipMax, h)
                             : DrawTriangles(list, *item.graphic, item.groupAlpha, clipMin, clipMax, h);
      ++(drawn ? stats_.drawn : stats_.skipped);
      list.PopClipRect();
    }
    if (!blending_) list.AddCallback(SetBlending, reinterpret_cast<void*>(1));
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }
  DeleteExpiredTextures();
}

bool UiRenderer::DrawTriangles(ImDrawList& list, const Graphic& graphic, float groupAlpha, const ImVec2& clipMin,
                               const ImVec2& clipMax, float height) {
  vertices_.clear();
  graphic.BuildTriangles(vertices_, groupAlpha);
  const int count = static_cast<int>(vertices_.size()) / 3 * 3;
  if (count == 0) return false;
  // Wholly outside the screen or its clip rectangle (ImGui's top-down pixels): nothing to fill.
  Vec2 lo(FLT_MAX), hi(-FLT_MAX);
  for (int i = 0; i < count; ++i) {
    const Vec2 p(vertices_[static_cast<std::size_t>(i)].position.x, height - vertices_[static_cast<std::size_t>(i)].position.y);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  if (!(hi.x > clipMin.x && lo.x < clipMax.x && hi.y > clipMin.y && lo.y < clipMax.y)) return false;
  const AssetRef<Picture> picture = PictureOf(graphic);
  const CachedTexture* cached = picture ? &TextureFor(picture) : nullptr;
  const unsigned texture = cached ? cached->texture : 0;
  const bool opaque = graphic.DrawColor(groupAlpha).a >= 1.0f && (!texture || cached->opaque);
  if (opaque == blending_) {
    blending_ = !opaque;
    list.AddCallback(SetBlending, blending_ ? reinterpret_cast<void*>(1) : nullptr);
  }
  // Plain colour samples a white texel, so everything shares one shader: one picture of a single
  // texel, unfiltered, which a software renderer reads far faster than the font atlas's.
  const ImVec2 white(0.5f, 0.5f);
  list.PushTextureID(ToTextureId(texture ? texture : white_));
  list.PrimReserve(count, count);
  for (int i = 0; i < count; ++i) {
    const UiVertex& v = vertices_[static_cast<std::size_t>(i)];
    const ImVec2 uv = texture ? ImVec2(v.uv.x, v.uv.y) : white;
    list.PrimVtx(ImVec2(v.position.x, height - v.position.y), uv, ToImColor(v.color));
  }
  list.PopTextureID();
  stats_.vertices += count;
  // Each triangle's area, cut by the share of its bounding box inside the clip (exact for the
  // upright quads images are made of).
  for (int i = 0; i + 2 < count; i += 3) {
    const Vec2 a = vertices_[static_cast<std::size_t>(i)].position;
    const Vec2 b = vertices_[static_cast<std::size_t>(i + 1)].position;
    const Vec2 c = vertices_[static_cast<std::size_t>(i + 2)].position;
    const Vec2 boxLo = glm::min(a, glm::min(b, c)), boxHi = glm::max(a, glm::max(b, c));
    const Vec2 cutLo = glm::max(boxLo, Vec2(clipMin.x, height - clipMax.y));
    const Vec2 cutHi = glm::min(boxHi, Vec2(clipMax.x, height - clipMin.y));
    const double box = static_cast<double>(boxHi.x - boxLo.x) * (boxHi.y - boxLo.y);
    const double inside = static_cast<double>(std::max(cutHi.x - cutLo.x, 0.0f)) * std::max(cutHi.y - cutLo.y, 0.0f);
    const double area = 0.5 * std::abs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)));
    if (box > 0.0) stats_.pixels += area * inside / box;
  }
  return true;
}

bool UiRenderer::DrawLabel(ImDrawList& list, const Text& text, float groupAlpha, const ImVec2& clipMin,
                           const ImVec2& clipMax, float height) {
  const RectTransform* rt = text.rectTransform();
  if (!rt || text.text.empty()) return false;
  rt->Sync();
  const Color color = text.DrawColor(groupAlpha);
  // Pixels per local unit, from the label's own transform (canvas scale and any tweened scale).
  const Transform& t = text.transform();
  const Vec3 origin = t.TransformPoint(Vec3(0.0f));
  const Vec3 up = t.TransformPoint(Vec3(0.0f, 1.0f, 0.0f));
  const float pixelsPerUnit = glm::length(Vec2(up.x - origin.x, up.y - origin.y));
  const float size = text.size();
  const float pixelHeight = size * pixelsPerUnit;
  if (!(pixelHeight >= 1.0f)) return false;

  text.Layout(lines_);
  const Rect r = rt->rect();
  const float column = AnchorColumn(text.alignment);
  // The glyph box (fontSize high) sits in the middle of its line's height.
  const float drop = std::max(text.lineHeight() - size, 0.0f) * 0.5f;
  ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  const ImU32 colour = ToImColor(color);
  const Color shadow(text.shadowColor.r, text.shadowColor.g, text.shadowColor.b, text.shadowColor.a * color.a);
  const ImU32 shadowColour = ToImColor(shadow);
  // About a fourteenth of the glyph height down and right, and at least a pixel.
  const float shadowOffset = std::max(1.0f, std::round(pixelHeight / 14.0f));
  const std::string_view all(text.text);
  bool drawn = false;
  if (!blending_) {
    blending_ = true;
    list.AddCallback(SetBlending, reinterpret_cast<void*>(1));
  }
  list.PushTextureID(ImGui::GetIO().Fonts->TexID);
  for (const Text::Line& line : lines_) {
    if (line.end <= line.begin) continue;
    const char* begin = all.data() + line.begin;
    const char* end = all.data() + line.end;
    const float pixelWidth = font->CalcTextSizeA(pixelHeight, FLT_MAX, 0.0f, begin, end).x;
    const float x = r.xMin() + (r.width - pixelWidth / pixelsPerUnit) * column;
    const Vec3 s = t.TransformPoint(Vec3(x, line.topLeft.y - drop, 0.0f));
    const ImVec2 at(s.x, height - s.y);
    if (at.x >= clipMax.x || at.x + pixelWidth <= clipMin.x || at.y >= clipMax.y || at.y + pixelHeight <= clipMin.y)
      continue;
    if (shadow.a > 0.0f) list.AddText(font, pixelHeight, ImVec2(at.x + shadowOffset, at.y + shadowOffset), shadowColour, begin, end);
    list.AddText(font, pixelHeight, at, colour, begin, end);
    drawn = true;
  }
  list.PopTextureID();
  return drawn;
}

}  // namespace host
