#pragma once
// Canvas: the root of a screen-space overlay UI. A root canvas (one with no canvas above it)
// covers the whole screen: its RectTransform is sized to the screen in canvas units and its
// Transform is placed and scaled so that world positions under it are screen pixels (x from the
// left, y from the bottom, as Camera::WorldToScreenPoint gives them). A canvas under another
// canvas is an ordinary rectangle of its parent and adds nothing.
//
// Scaling (the reference-resolution rule of common UI toolkits): with ScaleWithScreenSize the
// scale factor is 2^lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight), so a
// layout authored for the reference resolution keeps its proportions on other screens; with
// ConstantPixelSize it is the configured factor.
//
// Draw order: root canvases by sortingOrder (lower first; equal orders in the finders' order:
// the active scene's objects, then those kept across loads, each in creation order), each
// depth-first in sibling order, parents before children. What is drawn later is on top, and
// hit testing (EventSystem) picks the last drawn. Once a frame (LateUpdate) a root canvas brings
// its layout up to date: its own size, content size fitters, grid layout groups, then every
// rectangle's Transform.
//
// Drawing (the front end): CollectDrawList, then for each item, within its clipRect when clipped:
// an Image or RawImage gives screen-space triangles (Graphic::BuildTriangles) to fill with its
// picture (Image::activeSprite().picture, RawImage::texture; none: plain colour); a Text gives
// its lines (Text::Layout, in the label's local units: place them with its Transform, at
// fontSize × the canvas's scale factor pixels) in Graphic::DrawColor(groupAlpha).

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Rect.h"

namespace host {

class ContentSizeFitter;
class Graphic;
class GridLayoutGroup;
class RectTransform;

// One drawable of a canvas in draw order, with what the objects above it add.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  float groupAlpha = 1.0f;       // product of the enabled canvas groups' alphas above it
  bool blocksRaycasts = true;    // every canvas group above it blocks raycasts
  bool interactable = true;      // every canvas group above it is interactable
  bool clipped = false;          // a RectMask2D above it limits it to clipRect
  Rect clipRect;                 // screen pixels
  int sortingOrder = 0;          // of its root canvas
};

class Canvas : public Component {
  HOST_COMPONENT(Canvas)

 public:
  enum class ScaleMode : std::int32_t { ConstantPixelSize, ScaleWithScreenSize };

  static void Describe(TypeBuilder<Canvas>& b);

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1920.0f, 1080.0f};  // pixels the layout was authored for
  float matchWidthOrHeight = 0.0f;             // 0 follows the width, 1 the height
  int sortingOrder = 0;

  // The effective scale factor (screen pixels per canvas unit).
  float scaleFactor() const;
  // The factor ConstantPixelSize uses; must be positive.
  void SetScaleFactor(float factor);
  // The screen area the canvas covers, in pixels.
  Rect pixelRect() const;
  bool isRootCanvas() const;
  // The root canvas above (or this one).
  Canvas* rootCanvas();
  RectTransform* rectTransform() const;

  // Keeps a root canvas's rectangle and Transform matching the screen. Cheap when nothing changed;
  // rectangles call it before they read the canvas's size.
  void Refresh();
  // Layout of this canvas's tree, as once a frame (see the header comment).
  void UpdateLayout();
  // Layout of every root canvas now (after building UI in code, before reading positions).
  static void ForceUpdateCanvases();

  // Root canvases of the current runtime in draw order.
  static std::vector<Canvas*> RootCanvasesInDrawOrder();
  // The same into out (cleared first), so a kept buffer spares the allocations in a frame.
  static void RootCanvasesInDrawOrder(std::vector<Canvas*>& out);
  // Every drawable that would be drawn now, back to front (see UiDrawItem). out is cleared first.
  static void CollectDrawList(std::vector<UiDrawItem>& out);
  // The same for one root canvas (appended).
  void CollectDrawItems(std::vector<UiDrawItem>& out);

  void LateUpdate() override;

  // The scale factor of the ScaleWithScreenSize rule for a screen size.
  static float ScaleForScreen(const Vec2& screen, const Vec2& reference, float match);

 private:
  // The objects the layout visits, in the order of a walk down the tree (parents first, siblings
  // in order, inactive subtrees left out), with what the layout needs of each. Gathered again
  // whenever a parent, an active flag or a component list changes anywhere.
  struct LayoutNode {
    ContentSizeFitter* fitter = nullptr;
    GridLayoutGroup* grid = nullptr;
    RectTransform* rect = nullptr;
    const Transform* transform = nullptr;  // the rectangle's
    int parent = -1;  // index of the parent's node; -1 for the canvas's own object
    // The rectangle's last sync, when it changed nothing: what it was given and what it saw.
    // Met again with the same, a sync changes nothing again and can be passed over.
    bool still = false;
    Rect seenParent;
    std::uint32_t seenVersion = 0;
    std::uint64_t seenLocal = 0;
  };
  void GatherLayoutNodes();
  bool LayoutNodesCurrent() const;

  float constantScaleFactor_ = 1.0f;
  std::vector<LayoutNode> layoutNodes_;
  std::vector<std::size_t> sizingNodes_;  // the nodes with a fitter or a grid, in order
  std::vector<Rect> layoutRects_;  // each node's rectangle during the walk
  std::uint64_t layoutHierarchy_ = 0, layoutContents_ = 0;
};

EnumInfo HostEnumInfo(Canvas::ScaleMode*);

}  // namespace host
