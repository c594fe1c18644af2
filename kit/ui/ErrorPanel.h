#pragma once
// ErrorPanel: a full-screen overlay that shows one error message. Like the loading panel it
// blocks touches while shown. It takes its tween and group only when it starts, so a Show before
// then has nothing to fade unless content set them.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "kit/tweens/TweenAlpha_LX.h"

namespace Tavrel::Lumbrix::UI {

class ErrorPanel : public host::Component {
  HOST_COMPONENT(ErrorPanel)

 public:
  static void Describe(host::TypeBuilder<ErrorPanel>& b);

  host::Ref<TweenAlpha_LX> showTween;
  host::Ref<host::CanvasGroup> canvasGroup;
  host::Ref<host::Text> errorLabel;

  // The message is shown as given (it is not a localization key).
  void Show(const std::string& errorMessage);
  void Hide();

  void Start() override;
};

}  // namespace Tavrel::Lumbrix::UI
