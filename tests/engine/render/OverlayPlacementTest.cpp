// Where the overlay's help and frame-rate panels go: the first of their places that keeps clear
// of what is covered, none when nothing is clear.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/render/OverlayPlacement.h"

namespace {

using host::Rect;
using host::ScreenAnchor;
using host::Vec2;

constexpr ScreenAnchor kOrder[] = {ScreenAnchor::BottomCentre, ScreenAnchor::MiddleLeft, ScreenAnchor::TopRight};

TEST(OverlayPlacementTest, ThePanelTakesTheFirstPlaceThatCoversNothing) {
  const Vec2 screen(1280, 720), panel(500, 150);
  struct Case {
    const char* what;
    std::vector<Rect> covered;
    std::optional<Rect> place;
  };
  const Case cases[] = {
      // what                                covered                                  place (x, y, w, h)
      {"nothing covered",                    {},                                      Rect(390, 12, 500, 150)},
      {"a button at the bottom centre",      {Rect(600, 40, 80, 40)},                 Rect(12, 285, 500, 150)},
      {"... and one at the middle left",     {Rect(600, 40, 80, 40), Rect(0, 300, 60, 60)}, Rect(768, 558, 500, 150)},
      {"an edge shared is no overlap",       {Rect(390, 162, 500, 40)},               Rect(390, 12, 500, 150)},
      {"a panel over the whole screen",      {Rect(0, 0, 1280, 720)},                 std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(host::PlacePanel(panel, screen, c.covered, kOrder, 12.0f), c.place);
  }
  EXPECT_EQ(host::PlacePanel(Vec2(1300, 100), screen, {}, kOrder, 12.0f), std::nullopt) << "wider than the screen";
}

}  // namespace
