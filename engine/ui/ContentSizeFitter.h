#pragma once
// ContentSizeFitter: sizes its own rectangle to what its content asks for: the preferred size of
// a GridLayoutGroup on the same object, else of a Text. The canvas applies it once a frame,
// before the grid lays out (a scroll view's content grows with the level buttons put into it).

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace host {

class ContentSizeFitter : public Component {
  HOST_COMPONENT(ContentSizeFitter)

 public:
  enum class FitMode : std::int32_t { Unconstrained, PreferredSize };

  static void Describe(TypeBuilder<ContentSizeFitter>& b);

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  // Applies the fit now.
  void SetLayout();
};

EnumInfo HostEnumInfo(ContentSizeFitter::FitMode*);

}  // namespace host
