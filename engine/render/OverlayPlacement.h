#pragma once
// OverlayPlacement: where the overlay's own panels (the controls help, the frame-rate read-out)
// go so that they cover nothing the player sees: each panel tries its places in turn and takes
// the first that keeps clear of the visible UI and the on-screen sticks, and is not drawn at all
// when none is clear (a result panel or a pause screen covering everything hides it).
// Screen pixels from the bottom-left, as the canvases and the sticks use.

#include <optional>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace host {

class VirtualSticks;

enum class ScreenAnchor { TopLeft, TopCentre, TopRight, MiddleLeft, Centre, MiddleRight, BottomLeft, BottomCentre, BottomRight };

// Where each panel looks for room, in turn: the help beside the play screen's middle, clear of the
// loads on the ground and of the HUD's corners; the read-out along the edges.
inline constexpr ScreenAnchor kHelpPlaces[] = {ScreenAnchor::MiddleLeft, ScreenAnchor::MiddleRight, ScreenAnchor::BottomCentre,
                                               ScreenAnchor::Centre, ScreenAnchor::TopCentre};
inline constexpr ScreenAnchor kFrameRatePlaces[] = {ScreenAnchor::BottomCentre, ScreenAnchor::TopCentre, ScreenAnchor::BottomLeft,
                                                    ScreenAnchor::BottomRight, ScreenAnchor::TopLeft, ScreenAnchor::TopRight};

// The rectangle of a panel of `size` at `anchor` of the screen, `margin` pixels in from its edges.
Rect AnchoredRect(ScreenAnchor anchor, const Vec2& size, const Vec2& screen, float margin);

// The first place in `order` where a panel of `size` fits on the screen and overlaps none of
// `covered` (touching edges do not count); none when every place is taken.
std::optional<Rect> PlacePanel(const Vec2& size, const Vec2& screen, std::span<const Rect> covered,
                               std::span<const ScreenAnchor> order, float margin);

// Appends the screen rectangles of everything the canvases of the current runtime would draw
// that a player can see now: drawn with an alpha above 0.02, and for labels, with some text.
void CollectVisibleUi(std::vector<Rect>& out);

// Appends the squares the two sticks take.
void CollectSticks(const VirtualSticks& sticks, std::vector<Rect>& out);

}  // namespace host
