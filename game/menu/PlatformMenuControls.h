#pragma once
// PlatformMenuControls: the main menu's controls for the player platform. Sign-out clears the
// player record, tells the ads and reloads the menu under the anonymous keys; the language
// control switches the kit's texts between English and Spanish. At start it shows the signed-in
// player's initials on the kit's button and the sign-out control only to a signed-in player.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "kit/ui/LumbrixButton.h"

class PlatformMenuControls : public host::Component {
  HOST_COMPONENT(PlatformMenuControls)
 public:
  static void Describe(host::TypeBuilder<PlatformMenuControls>& t);

  // ---- scene ----
  host::Ref<host::Object> signOutControl;                   // shown only while someone is signed in
  host::Ref<Tavrel::Lumbrix::UI::LumbrixButton> lumbrixButton;  // shows the player's initials

  void SignOut();
  void ToggleLanguage();

  void Start() override;
};
