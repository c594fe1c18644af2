/*
 * Folds the opacity and switches of canvas groups, either one group at a time on a walk down the
 * tree or upwards from an object through its ancestors.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace host {

HOST_DEFINE_TYPE(CanvasGroup, "CanvasGroup")

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& b) {
  b.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void CanvasGroup::ApplyTo(Combined& c) const {
  // Dropping what came from above makes the result start at this group: with 0.5 gathered and an
  // alpha of 0.8, c.alpha ends at 0.8, not 0.4.
  if (ignoreParentGroups) c = Combined{};
  c.alpha *= std::clamp(alpha, 0.0f, 1.0f);
  c.interactable = c.interactable && interactable;
  c.blocksRaycasts = c.blocksRaycasts && blocksRaycasts;
}

CanvasGroup::Combined CanvasGroup::Combine(const Object& o) {
  // Products and conjunctions do not depend on order: fold upwards, and stop above the object
  // whose group ignores its parents.
  Combined result;
  bool stop = false;
  const ComponentMatch<CanvasGroup> isGroup;
  for (const Transform* t = &o.transform(); t && !stop; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      const auto* g = isGroup(c.get());
      if (!g || !g->enabled()) continue;
      result.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      result.interactable = result.interactable && g->interactable;
      result.blocksRaycasts = result.blocksRaycasts && g->blocksRaycasts;
      // Ends the climb only after this object's remaining components, so its other groups still
      // count.
      stop = stop || g->ignoreParentGroups;
    }
  }
  return result;
}

}  // namespace host
