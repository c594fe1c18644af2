/*
 * Arranges child rectangles in a grid of equal cells and notices when that arrangement is out of
 * date. ComputeCounts turns the constraint, the group's size and the number of children into
 * columns and rows, and CalculateLayout places the children from those counts. It then stores a
 * hash of the inputs in signature_, which LayoutIfChanged compares with a fresh one to decide
 * whether to lay out again. Counting, placing and hashing share one child filter, so they agree on
 * who takes part.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace host {

HOST_DEFINE_TYPE(GridLayoutGroup, "GridLayoutGroup")

EnumInfo HostEnumInfo(GridLayoutGroup::Corner*) {
  // These numbers repeat the enumerators' order in the header; reordering one side means
  // reordering the other.
  return {{{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}}};
}
EnumInfo HostEnumInfo(GridLayoutGroup::Axis*) { return {{{"Horizontal", 0}, {"Vertical", 1}}}; }
EnumInfo HostEnumInfo(GridLayoutGroup::Constraint*) {
  return {{{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}}};
}

void GridLayoutGroup::Describe(TypeBuilder<GridLayoutGroup>& b) {
  b.Field("paddingLeft", &GridLayoutGroup::paddingLeft)
      .Field("paddingRight", &GridLayoutGroup::paddingRight)
      .Field("paddingTop", &GridLayoutGroup::paddingTop)
      .Field("paddingBottom", &GridLayoutGroup::paddingBottom)
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("startCorner", &GridLayoutGroup::startCorner)
      .Field("startAxis", &GridLayoutGroup::startAxis)
      .Field("childAlignment", &GridLayoutGroup::childAlignment)
      .Field("constraint", &GridLayoutGroup::constraint)
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

namespace {

// Children that take part: active, with a rectangle.
template <class F>
void ForEachLaidOutChild(const Object& o, F&& f) {
  for (Transform* t : o.transform().children()) {
    Object& child = t->gameObject();
    // Objects awaiting destruction are skipped, so the grid closes up without waiting for them to
    // go.
    if (!child.activeSelf() || child.pendingDestroy()) continue;
    if (RectTransform* r = child.GetComponent<RectTransform>()) f(*r);
  }
}

// Rounds up: 7 children in lines of 3 give (7 + 2) / 3 = 3 lines. No children give 0, which
// callers raise to 1.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

// Cells of `cell` with `gap` between them that fit in `space` (at least one).
int FitCells(float space, float cell, float gap) {
  // With no positive step from cell to cell the division below has no meaning, so practically any
  // number fits.
  if (cell + gap <= 0.0f) return 1 << 20;
  // The last cell has no gap after it, so one gap is added to the space: 320 with cells of 100 and
  // gaps of 10 gives 330 / 110 = 3. The 0.001 stops float rounding from losing a cell that fits
  // exactly.
  return std::max(1, static_cast<int>(std::floor((space + gap + 0.001f) / (cell + gap))));
}

}  // namespace

int GridLayoutGroup::childCount() const {
  int n = 0;
  ForEachLaidOutChild(gameObject(), [&](RectTransform&) { ++n; });
  return n;
}

GridLayoutGroup::Counts GridLayoutGroup::ComputeCounts() const {
  const int n = childCount();
  // A count of zero or less is taken as 1, which keeps the divisors below positive.
  const int count = std::max(1, constraintCount);
  const RectTransform* own = gameObject().GetComponent<RectTransform>();
  const Vec2 size = own ? own->rect().size() : Vec2(0.0f);
  int cellsX = 1, cellsY = 1;
  switch (constraint) {
    case Constraint::FixedColumnCount:
      cellsX = count;
      cellsY = std::max(1, CeilDiv(n, cellsX));
      break;
    case Constraint::FixedRowCount:
      cellsY = count;
      cellsX = std::max(1, CeilDiv(n, cellsY));
      break;
    case Constraint::Flexible:
      cellsX = FitCells(size.x - static_cast<float>(paddingLeft + paddingRight), cellSize.x, spacing.x);
      cellsY = FitCells(size.y - static_cast<float>(paddingTop + paddingBottom), cellSize.y, spacing.y);
      break;
  }
  Counts c;
  // The main axis is filled first; the block's size counts only the cells the children use.
  if (startAxis == Axis::Horizontal) {
    // perLine keeps the unclamped count because it decides where lines break, while columns and
    // rows measure the block. With 5 children and room for 3 by 4 cells, perLine is 3, columns 3
    // and rows min(4, 2) = 2.
    c.perLine = cellsX;
    c.columns = std::clamp(cellsX, 1, std::max(1, n));
    c.rows = std::clamp(cellsY, 1, std::max(1, CeilDiv(n, cellsX)));
  } else {
    c.perLine = cellsY;
    c.rows = std::clamp(cellsY, 1, std::max(1, n));
    c.columns = std::clamp(cellsX, 1, std::max(1, CeilDiv(n, cellsY)));
  }
  return c;
}

void GridLayoutGroup::GetCellCounts(int& columns, int& rows) const {
  const Counts c = ComputeCounts();
  columns = c.columns;
  rows = c.rows;
}

void GridLayoutGroup::CalculateLayout() {
  RectTransform* own = gameObject().GetComponent<RectTransform>();
  // Leaves signature_ alone, so LayoutIfChanged does not take this for a finished layout.
  if (!own) return;
  const Counts counts = ComputeCounts();
  const int columns = counts.columns, rows = counts.rows;
  const Rect r = own->rect();
  // One gap fewer than cells: 3 columns of 100 with spacing 10 need 320.
  const Vec2 required(static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x,
                      static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y);
  // Offsets from the top-left corner of the rectangle to the block of cells.
  const float surplusX = r.width - static_cast<float>(paddingLeft + paddingRight) - required.x;
  const float surplusY = r.height - static_cast<float>(paddingTop + paddingBottom) - required.y;
  // The surplus is not clamped: when the cells outgrow the padded area it is negative, and the
  // alignment share moves the block back past the padding.
  const Vec2 start(static_cast<float>(paddingLeft) + surplusX * AnchorColumn(childAlignment),
                   static_cast<float>(paddingTop) + surplusY * AnchorRow(childAlignment));
  const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  const int perLine = counts.perLine;
  int i = 0;
  ForEachLaidOutChild(gameObject(), [&](RectTransform& child) {
    // With perLine 3, child 5 lands at column 2, row 1 along the horizontal axis, or at column 1,
    // row 2 along the vertical one.
    int x = startAxis == Axis::Horizontal ? i % perLine : i / perLine;
    int y = startAxis == Axis::Horizontal ? i / perLine : i % perLine;
    // Mirrors the index within the used block: with 3 columns, 0 becomes 2 and 2 becomes 0.
    if (fromRight) x = columns - 1 - x;
    if (fromBottom) y = rows - 1 - y;
    const Vec2 topLeft(start.x + static_cast<float>(x) * (cellSize.x + spacing.x),
                       start.y + static_cast<float>(y) * (cellSize.y + spacing.y));
    // Anchored at the parent's top-left; the pivot sits at its share of the cell.
    const Vec2 pivot = child.pivot();
    if (child.anchorMin() != Vec2(0.0f, 1.0f)) child.SetAnchorMin(Vec2(0.0f, 1.0f));
    if (child.anchorMax() != Vec2(0.0f, 1.0f)) child.SetAnchorMax(Vec2(0.0f, 1.0f));
    if (child.sizeDelta() != cellSize) child.SetSizeDelta(cellSize);
    // Offsets so far grow downwards but anchored y grows upwards, hence the minus. A cell of 100
    // by 100 at (110, 0) with a centred pivot goes to (160, -50).
    child.SetAnchoredPosition(Vec2(topLeft.x + pivot.x * cellSize.x, -(topLeft.y + (1.0f - pivot.y) * cellSize.y)));
    ++i;
  });
  // Child positions are not part of the hash, so moving a cell afterwards does not bring on a new
  // layout.
  signature_ = Signature();
}

std::uint64_t GridLayoutGroup::Signature() const {
  // FNV-1a over what the layout depends on.
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  const auto mixValue = [&mix](const auto& v) { mix(&v, sizeof(v)); };
  // Hashes each child's address in order, so adding, hiding or reordering children changes the
  // result. The value means nothing outside this run.
  ForEachLaidOutChild(gameObject(), [&](RectTransform& child) { mixValue(&child); });
  const RectTransform* own = gameObject().GetComponent<RectTransform>();
  const Vec2 size = own ? own->rect().size() : Vec2(0.0f);
  mixValue(size.x);
  mixValue(size.y);
  // Any new setting that affects placement must be added to these arrays, or changing it will not
  // trigger a layout.
  const int settings[] = {paddingLeft, paddingRight, paddingTop, paddingBottom, static_cast<int>(startCorner),
                          static_cast<int>(startAxis), static_cast<int>(childAlignment), static_cast<int>(constraint),
                          constraintCount};
  mix(settings, sizeof(settings));
  const float sizes[] = {cellSize.x, cellSize.y, spacing.x, spacing.y};
  mix(sizes, sizeof(sizes));
  return h == 0 ? 1 : h;  // 0 means "never laid out"
}

void GridLayoutGroup::LayoutIfChanged() {
  // OnEnable resets signature_ to 0, a value Signature never returns, so the first call after
  // enabling goes on to lay out.
  if (Signature() != signature_) CalculateLayout();
}

Vec2 GridLayoutGroup::preferredSize() const {
  const int n = childCount();
  const int count = std::max(1, constraintCount);
  int columns = 1, rows = 1;
  switch (constraint) {
    case Constraint::FixedColumnCount:
      columns = count;
      rows = std::max(1, CeilDiv(n, columns));
      break;
    case Constraint::FixedRowCount:
      rows = count;
      columns = std::max(1, CeilDiv(n, rows));
      break;
    case Constraint::Flexible: {
      // Width: a square-ish block. Height: the rows the current width makes.
      columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
      const RectTransform* own = gameObject().GetComponent<RectTransform>();
      const float width = own ? own->rect().width : 0.0f;
      // The rows come from the width as it is now, not from the columns above: 7 children prefer 3
      // columns, but if only 2 fit the height allows for 4 rows.
      rows = std::max(1, CeilDiv(n, FitCells(width - static_cast<float>(paddingLeft + paddingRight), cellSize.x, spacing.x)));
      break;
    }
  }
  // Each cell is counted with a gap and the extra one is taken off: 3 × 110 - 10 = 320. An empty
  // grid still asks for at least one cell.
  return Vec2(static_cast<float>(paddingLeft + paddingRight) + static_cast<float>(columns) * (cellSize.x + spacing.x) - spacing.x,
              static_cast<float>(paddingTop + paddingBottom) + static_cast<float>(rows) * (cellSize.y + spacing.y) - spacing.y);
}

}  // namespace host
