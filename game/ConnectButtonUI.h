#pragma once
// ConnectButtonUI: the play screen's hook/unhook button. Hidden; following a world point (shown
// over the hook's target, offering to grab); or at its release place on the screen while a load
// hangs on the hook, reached by a move during which it is not repositioned.

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/anim/TweenPosition.h"
#include "engine/anim/TweenScale.h"

class ConnectButtonUI : public host::Component {
  HOST_COMPONENT(ConnectButtonUI)
 public:
  static void Describe(host::TypeBuilder<ConnectButtonUI>& t);

  // ---- scene ----
  host::Ref<host::Transform> buttonSpawnWorldLocation;  // world point it floats over to offer a grab
  host::Ref<host::RectTransform> dropButtonLocation;    // its screen place while a load hangs
  host::Ref<host::RectTransform> rectTransform;         // its own rectangle
  host::Ref<host::TweenScale> showTween;
  host::Ref<host::TweenPosition> moveTween;
  host::Sprite hookButtonImage, unhookButtonImage;
  // How far above the world point the button's centre floats, in its own heights: 0 covers the
  // point; above it, the player still sees the hook and the load being offered. Where that would
  // leave the top of the screen it floats as far below instead.
  float liftInHeights = 0.0f;
  // ---- state ----
  host::Ref<host::Transform> currentPos;  // buttonSpawnWorldLocation or dropButtonLocation's transform
  bool showing = false;
  bool tweening = false;
  host::Ref<host::Image> buttonSprite;  // on the same object, found at start

  // Pops in over the world point with the grab picture.
  void Show();
  void Hide();
  // Moves to the release place and shows the release picture.
  void MoveToDrop();

  void Start() override;
  void Update() override;

 private:
  static host::Routine MoveRoutine(host::Ref<ConnectButtonUI> self);
  host::RoutineHandle move_{};
};
