#pragma once
// LumbrixButton: the platform's sign-in button, which shows the signed-in player's initials.
//
// It appears and disappears through two states of the animator on its own object,
// "LoginButtonAppear" and "LoginButtonDisappear", played only on a real change of `visible`;
// whether it can be pressed is set on every call, so a repeated call still repairs it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "kit/tweens/TweenAlpha_LX.h"

namespace Tavrel::Lumbrix::UI {

class LumbrixButton : public host::Component {
  HOST_COMPONENT(LumbrixButton)

 public:
  static constexpr const char* kAppearState = "LoginButtonAppear";
  static constexpr const char* kDisappearState = "LoginButtonDisappear";

  static void Describe(host::TypeBuilder<LumbrixButton>& b);

  host::Ref<host::Button> _button;
  host::Ref<host::Image> _buttonImage;
  host::Ref<host::Text> _initialsText;
  host::Ref<TweenAlpha_LX> _initialsTween;
  bool visible = false;

  // The button is interactable and its image catches touches exactly when touchable.
  void SetTouchable(bool touchable);
  void SetInitialsText(const std::string& initials);
  // The signed-in player's initials (CurrentLudrin::GetInitials) into the label, then faded in:
  // what the sign-in flow runs once a player is known.
  void ShowPlayerInitials();
  void ShowInitials();
  void HideInitials();
  void PlayAppearAnimation();
  void PlayDisappearAnimation();

 private:
  void PlayState(const char* state);
};

}  // namespace Tavrel::Lumbrix::UI
