#pragma once
// GridLayoutGroup: places its active children (those with a RectTransform) in a grid of equal
// cells inside its own rectangle, minus the padding. Children are anchored at the rectangle's
// top-left and given the cell size; they fill the grid from startCorner along startAxis, and
// the filled block sits in the free space by childAlignment.
//
// Columns and rows: FixedColumnCount / FixedRowCount take constraintCount for one and as many
// of the other as the children need; Flexible fits as many columns (rows) as the width (height)
// holds, at least one.
//
// The layout is redone when asked (SetLayoutHorizontal, SetLayoutVertical, CalculateLayout) and
// by the canvas once a frame when the children (which, their order, their active flags), the
// settings or the group's size changed since the last layout. In between, children may be moved
// freely (a tween on a cell) and stay where they were put.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/TextAnchor.h"

namespace host {

class RectTransform;

class GridLayoutGroup : public Component {
  HOST_COMPONENT(GridLayoutGroup)

 public:
  enum class Corner : std::int32_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis : std::int32_t { Horizontal, Vertical };
  enum class Constraint : std::int32_t { Flexible, FixedColumnCount, FixedRowCount };

  static void Describe(TypeBuilder<GridLayoutGroup>& b);

  int paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;  // canvas units
  Vec2 cellSize{100.0f, 100.0f};
  Vec2 spacing{0.0f, 0.0f};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;  // columns or rows, at least 1

  void SetLayoutHorizontal() { CalculateLayout(); }
  void SetLayoutVertical() { CalculateLayout(); }
  // Lays the children out now.
  void CalculateLayout();
  // Lays them out when something changed since the last layout (the canvas calls it).
  void LayoutIfChanged();

  // The size the grid needs for its children (padding included): columns by the constraint (a
  // square-ish grid when flexible) and the rows that makes.
  Vec2 preferredSize() const;
  // The number of children laid out.
  int childCount() const;
  // Columns and rows the current layout uses.
  void GetCellCounts(int& columns, int& rows) const;

  void OnEnable() override { signature_ = 0; }

 private:
  struct Counts {
    int perLine = 1;  // cells along the main axis before the next line
    int columns = 1;  // columns and rows the children use
    int rows = 1;
  };
  Counts ComputeCounts() const;
  std::uint64_t Signature() const;
  std::uint64_t signature_ = 0;
};

EnumInfo HostEnumInfo(GridLayoutGroup::Corner*);
EnumInfo HostEnumInfo(GridLayoutGroup::Axis*);
EnumInfo HostEnumInfo(GridLayoutGroup::Constraint*);

}  // namespace host
