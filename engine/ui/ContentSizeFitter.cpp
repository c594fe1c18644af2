/*
 * Resizes a rectangle to the preferred size of an enabled grid on the same object, or failing that
 * an enabled text, each axis on its own.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/Object.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace host {

HOST_DEFINE_TYPE(ContentSizeFitter, "ContentSizeFitter")

EnumInfo HostEnumInfo(ContentSizeFitter::FitMode*) { return {{{"Unconstrained", 0}, {"PreferredSize", 1}}}; }

void ContentSizeFitter::Describe(TypeBuilder<ContentSizeFitter>& b) {
  b.Field("horizontalFit", &ContentSizeFitter::horizontalFit).Field("verticalFit", &ContentSizeFitter::verticalFit);
}

void ContentSizeFitter::SetLayout() {
  RectTransform* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  Vec2 preferred;
  // A disabled grid falls through to the text; with neither enabled the rectangle keeps its size.
  if (const auto* grid = gameObject().GetComponent<GridLayoutGroup>(); grid && grid->enabled())
    preferred = grid->preferredSize();
  else if (const auto* text = gameObject().GetComponent<Text>(); text && text->enabled())
    preferred = Vec2(text->preferredWidth(), text->preferredHeight());
  else
    return;
  const Rect r = rt->rect();
  // Compared first, so a rectangle that already fits is not written again each frame.
  if (horizontalFit == FitMode::PreferredSize && r.width != preferred.x) rt->SetSizeWithCurrentAnchors(0, preferred.x);
  if (verticalFit == FitMode::PreferredSize && r.height != preferred.y) rt->SetSizeWithCurrentAnchors(1, preferred.y);
}

}  // namespace host
