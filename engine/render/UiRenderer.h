#pragma once
// UiRenderer: draws the current runtime's UI canvases (Canvas::CollectDrawList, back to front)
// into the bound framebuffer of the current GL context, between the 3D scene and the developer
// overlay. Images and raw images are filled with their pictures (or their plain colour), every
// item is cut to its RectMask2D rectangle, and labels are drawn in DejaVu Sans with the Latin-1
// Supplement (á é í ó ú ñ ü ¿ ¡ ...) and common punctuation baked in.
//
// Labels keep the line breaks Text::Layout gives; each line is measured with the real font and
// placed by the label's alignment. Glyphs stay upright: a rotated label moves its lines but does
// not turn them.
//
// Pictures are uploaded once each and kept while the Picture lives: the cache is keyed by the
// picture's address and holds a weak reference, so a new picture at a freed address is uploaded
// afresh; textures of pictures that are gone are deleted after each Draw.

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

struct ImGuiContext;
struct ImDrawList;
struct ImVec2;

namespace host {

class UiFont;

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // In the current GL context, which must stay current for every later call and the destructor.
  // False (logged) when the drawing backend cannot start; Draw then draws nothing.
  [[nodiscard]] bool Init();
  bool ready() const { return context_ != nullptr; }

  // Draws every root canvas of the current runtime into the bound framebuffer, width x height
  // pixels (the Screen size the canvases were laid out for). GL state it changes is restored.
  void Draw(int width, int height);

  // True when the font has a glyph of its own for every code point of the UTF-8 text.
  bool HasGlyphs(std::string_view utf8) const;
  // Width in pixels of a run of UTF-8 text drawn pixelHeight pixels high.
  float MeasureWidth(std::string_view utf8, float pixelHeight) const;
  // Pictures with a texture uploaded now.
  int textureCount() const { return static_cast<int>(textures_.size()); }

  // What the last Draw did with the canvases' items: drawn, or skipped as unseen (combined alpha
  // zero, wholly off the screen or cut away by a mask, or empty), and the vertices of the
  // images drawn and the area their triangles cover, overlaps counted each time.
  struct Stats {
    int drawn = 0;
    int skipped = 0;
    int vertices = 0;
    double pixels = 0.0;
  };
  const Stats& lastStats() const { return stats_; }

 private:
  struct CachedTexture {
    std::weak_ptr<const Picture> picture;
    unsigned texture = 0;  // GL name; 0 when the picture could not be uploaded (drawn as plain colour)
    bool opaque = false;   // every texel's alpha is full
  };

  void Shutdown();
  const CachedTexture& TextureFor(const AssetRef<Picture>& picture);
  void DeleteExpiredTextures();
  // Each false when it drew nothing.
  bool DrawTriangles(ImDrawList& list, const Graphic& graphic, float groupAlpha, const ImVec2& clipMin,
                     const ImVec2& clipMax, float height);
  bool DrawLabel(ImDrawList& list, const Text& text, float groupAlpha, const ImVec2& clipMin, const ImVec2& clipMax,
                 float height);

  ImGuiContext* context_ = nullptr;
  std::shared_ptr<UiFont> font_;  // shared with the overlay
  std::unordered_map<const Picture*, CachedTexture> textures_;
  // Reused every frame so steady frames allocate nothing.
  std::vector<UiDrawItem> items_;
  std::vector<UiVertex> vertices_;
  std::vector<Text::Line> lines_;
  Stats stats_;
  bool blending_ = true;  // in the draw list being built
  unsigned white_ = 0;    // the single white texel plain colour is drawn with
};

}  // namespace host
