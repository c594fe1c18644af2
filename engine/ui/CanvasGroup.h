#pragma once
// CanvasGroup: opacity and two switches for a UI subtree. Enabled groups on an object and its
// ancestors combine: alphas multiply, and interactable and blocksRaycasts hold only when every
// group says so; a group with ignoreParentGroups starts the combination afresh from itself.
// A group of alpha 0 still blocks raycasts unless told not to (hiding is not disabling).

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace host {

class Object;

class CanvasGroup : public Component {
  HOST_COMPONENT(CanvasGroup)

 public:
  static void Describe(TypeBuilder<CanvasGroup>& b);

  float alpha = 1.0f;  // 0..1 (values outside are read clamped)
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // What the enabled groups on o and its ancestors add up to.
  struct Combined {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static Combined Combine(const Object& o);
  // Folds this group into what the groups above it gave.
  void ApplyTo(Combined& c) const;
};

}  // namespace host
