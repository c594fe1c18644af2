// Grid layout: cell positions by constraint and start corner, relayout when the children change,
// and a content size fitter growing the grid's rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::Vec2;

class GridLayoutGroupTest : public uitest::UiTest {
 protected:
  GridLayoutGroupTest() : canvas(MakeCanvas()) {
    grid = MakeRect("Levels", canvas, Vec2(400.0f, 300.0f))->gameObject().AddComponent<host::GridLayoutGroup>();
    grid->cellSize = Vec2(100.0f, 50.0f);
    grid->spacing = Vec2(10.0f, 5.0f);
    grid->paddingLeft = 20;
    grid->paddingTop = 10;
    grid->constraint = host::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    for (int i = 0; i < 5; ++i) AddCell();
  }
  host::RectTransform* AddCell() {
    const std::string name = "Cell" + std::to_string(cells.size());
    cells.push_back(MakeRect(name.c_str(), grid, Vec2(10.0f)));
    return cells.back();
  }
  std::vector<Vec2> Positions() {
    std::vector<Vec2> out;
    for (auto* c : cells) out.push_back(c->anchoredPosition());
    return out;
  }

  host::Canvas* canvas;
  host::GridLayoutGroup* grid;
  std::vector<host::RectTransform*> cells;
};

TEST_F(GridLayoutGroupTest, CellsFillRowsFromTheStartCorner) {
  grid->CalculateLayout();
  // Anchored at the top-left; a centred pivot sits half a cell in.
  EXPECT_EQ(Positions(), (std::vector<Vec2>{{70, -35}, {180, -35}, {290, -35}, {70, -90}, {180, -90}}));
  EXPECT_EQ(cells[0]->rect().size(), Vec2(100.0f, 50.0f));
  // On the screen: the grid's top-left is (440, 510).
  EXPECT_EQ(uitest::Centre(*cells[0]), Vec2(510.0f, 475.0f));

  grid->startCorner = host::GridLayoutGroup::Corner::UpperRight;
  grid->SetLayoutHorizontal();
  EXPECT_EQ(Positions(), (std::vector<Vec2>{{290, -35}, {180, -35}, {70, -35}, {290, -90}, {180, -90}}));

  grid->startCorner = host::GridLayoutGroup::Corner::UpperLeft;
  grid->startAxis = host::GridLayoutGroup::Axis::Vertical;  // down the columns: two rows
  grid->CalculateLayout();
  EXPECT_EQ(Positions(), (std::vector<Vec2>{{70, -35}, {70, -90}, {180, -35}, {180, -90}, {290, -35}}));

  // Flexible: as many columns as the width holds (no padding: 4 of 100).
  grid->startAxis = host::GridLayoutGroup::Axis::Horizontal;
  grid->constraint = host::GridLayoutGroup::Constraint::Flexible;
  grid->paddingLeft = grid->paddingTop = 0;
  grid->spacing = Vec2(0.0f);
  grid->CalculateLayout();
  EXPECT_EQ(Positions(), (std::vector<Vec2>{{50, -25}, {150, -25}, {250, -25}, {350, -25}, {50, -75}}));
}

TEST_F(GridLayoutGroupTest, ChildrenChangesAreLaidOutByTheCanvas) {
  Tick();
  EXPECT_EQ(cells[4]->anchoredPosition(), Vec2(180.0f, -90.0f));
  // Moved by hand between layouts: it stays until the children change.
  cells[0]->SetAnchoredPosition(Vec2(0.0f));
  Tick();
  EXPECT_EQ(cells[0]->anchoredPosition(), Vec2(0.0f));

  AddCell();
  Tick();
  EXPECT_EQ(cells[5]->anchoredPosition(), Vec2(290.0f, -90.0f));
  EXPECT_EQ(cells[0]->anchoredPosition(), Vec2(70.0f, -35.0f));

  cells[1]->gameObject().SetActive(false);
  Tick();
  EXPECT_EQ(cells[2]->anchoredPosition(), Vec2(180.0f, -35.0f));
  cells[5]->transform().SetAsFirstSibling();
  Tick();
  EXPECT_EQ(cells[5]->anchoredPosition(), Vec2(70.0f, -35.0f));
}

TEST_F(GridLayoutGroupTest, AFitterSizesTheGridToItsRows) {
  auto* fitter = grid->gameObject().AddComponent<host::ContentSizeFitter>();
  fitter->verticalFit = host::ContentSizeFitter::FitMode::PreferredSize;
  Tick();
  host::RectTransform* r = grid->gameObject().GetComponent<host::RectTransform>();
  EXPECT_FLOAT_EQ(r->rect().height, 10.0f + 2 * 55.0f - 5.0f);  // two rows
  EXPECT_FLOAT_EQ(r->rect().width, 400.0f);
  for (int i = 0; i < 4; ++i) AddCell();
  Tick();
  EXPECT_FLOAT_EQ(r->rect().height, 10.0f + 3 * 55.0f - 5.0f);
  // The grid is laid out in its new size in the same frame: the first cell still sits at the top.
  EXPECT_EQ(cells[0]->anchoredPosition(), Vec2(70.0f, -35.0f));
  EXPECT_EQ(cells[8]->anchoredPosition(), Vec2(290.0f, -145.0f));
}

}  // namespace
