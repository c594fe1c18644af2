/*
 * Keeps a button over a world point seen through the current camera, or at the drop button's place
 * after a move. currentPos selects which: Show points it at the spawn location, MoveToDrop at the
 * drop button. While MoveRoutine waits for the tween, tweening holds Update back so the two do not
 * both write the position.
 */
#include "game/ConnectButtonUI.h"

#include "engine/core/Object.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "game/CameraController.h"

HOST_DEFINE_TYPE(ConnectButtonUI, "ConnectButtonUI")

void ConnectButtonUI::Describe(host::TypeBuilder<ConnectButtonUI>& t) {
  t.Field("buttonSpawnWorldLocation", &ConnectButtonUI::buttonSpawnWorldLocation)
      .Field("dropButtonLocation", &ConnectButtonUI::dropButtonLocation)
      .Field("rectTransform", &ConnectButtonUI::rectTransform)
      .Field("showTween", &ConnectButtonUI::showTween)
      .Field("moveTween", &ConnectButtonUI::moveTween)
      .Field("hookButtonImage", &ConnectButtonUI::hookButtonImage)
      .Field("unhookButtonImage", &ConnectButtonUI::unhookButtonImage)
      .Field("liftInHeights", &ConnectButtonUI::liftInHeights)
      .Message("Show", &ConnectButtonUI::Show)
      .Message("Hide", &ConnectButtonUI::Hide)
      .Message("MoveToDrop", &ConnectButtonUI::MoveToDrop);
}

void ConnectButtonUI::Start() { buttonSprite = gameObject().GetComponent<host::Image>(); }

void ConnectButtonUI::Show() {
  currentPos = buttonSpawnWorldLocation;
  if (showTween) showTween->PlayForward();
  showing = true;
  // Looked up here as well because Show may be called before Start has run.
  if (!buttonSprite) buttonSprite = gameObject().GetComponent<host::Image>();
  if (buttonSprite) buttonSprite->sprite = hookButtonImage;
}

void ConnectButtonUI::Hide() {
  if (showTween) showTween->PlayReverse();
  showing = false;
}

void ConnectButtonUI::MoveToDrop() {
  currentPos = dropButtonLocation ? &dropButtonLocation->transform() : nullptr;
  // A second move restarts the first, so the first's end cannot release the button mid-move.
  if (move_) StopRoutine(move_);
  move_ = StartRoutine(MoveRoutine(host::Ref<ConnectButtonUI>(this)));
  if (!buttonSprite) buttonSprite = gameObject().GetComponent<host::Image>();
  if (buttonSprite) buttonSprite->sprite = unhookButtonImage;
}

// Takes a Ref so that, after the wait, it can tell whether the component still exists before
// touching it.
host::Routine ConnectButtonUI::MoveRoutine(host::Ref<ConnectButtonUI> self) {
  self->tweening = true;
  float seconds = 0.0f;
  if (self->moveTween) {
    if (self->rectTransform) {
      // Starts from wherever the button is now, so the slide begins without a jump.
      const host::Vec2 a = self->rectTransform->anchoredPosition();
      self->moveTween->from = host::Vec3(a.x, a.y, 0.0f);
    }
    if (self->dropButtonLocation) {
      const host::Vec2 b = self->dropButtonLocation->anchoredPosition();
      self->moveTween->to = host::Vec3(b.x, b.y, 0.0f);
    }
    self->moveTween->ResetToBeginning();
    self->moveTween->PlayForward();
    seconds = self->moveTween->duration;
  }
  co_yield host::WaitForSeconds(seconds);
  if (!self) co_return;
  self->tweening = false;
  self->move_ = {};
}

void ConnectButtonUI::Update() {
  if (!showing || tweening || !currentPos) return;
  // The spawn location is a world point and needs projecting; the drop button's position is used
  // directly as a screen place.
  if (currentPos == buttonSpawnWorldLocation) {
    host::Camera* cam = CameraController::currentCam.get();
    if (!cam) return;  // no play camera: nothing to project through
    host::Vec3 screen = cam->WorldToScreenPoint(currentPos->position());
    if (liftInHeights != 0.0f && rectTransform) {
      // The unscaled height, so the pop-in's growing scale does not move the button.
      const host::Transform* parent = rectTransform->transform().parent();
      const float height = rectTransform->rect().height * (parent ? parent->lossyScale().y : 1.0f);
      const float lift = height * liftInHeights;
      // The lifted centre plus half a height must fit on the screen. With height 50, lift 60 and a
      // 600 pixel screen, y = 500 reaches 585 and goes up to 560, while y = 530 would reach 615
      // and goes down to 470.
      const bool roomAbove = screen.y + lift + height * 0.5f <= static_cast<float>(host::Screen::height());
      screen.y += roomAbove ? lift : -lift;
    }
    transform().SetPosition(host::Vec3(screen.x, screen.y, 0.0f));
  } else {
    const host::Vec3 p = currentPos->position();
    transform().SetPosition(host::Vec3(p.x, p.y, 0.0f));
  }
}
