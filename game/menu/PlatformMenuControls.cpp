/*
 * Shows or hides the player controls according to whether a player id is stored, and handles the
 * sign-out and language messages. The id in the kit's player record is the one test of being
 * signed in, shared by Start and SignOut. Scene references and kit instances are checked before
 * use, so a menu lacking one skips that step.
 */
#include "game/menu/PlatformMenuControls.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/menu/LevelChooserController.h"
#include "kit/CurrentLudrin.h"
#include "kit/ads/DynamicAdManager.h"
#include "kit/localization/TLXLocalizationManager.h"

HOST_DEFINE_TYPE(PlatformMenuControls, "PlatformMenuControls")

void PlatformMenuControls::Describe(host::TypeBuilder<PlatformMenuControls>& t) {
  t.Field("signOutControl", &PlatformMenuControls::signOutControl)
      .Field("lumbrixButton", &PlatformMenuControls::lumbrixButton)
      .Message("SignOut", &PlatformMenuControls::SignOut)
      .Message("ToggleLanguage", &PlatformMenuControls::ToggleLanguage);
}

void PlatformMenuControls::Start() {
  // Read once at start: a later change of the id does not refresh the controls by itself.
  const bool signedIn = !Tavrel::Lumbrix::CurrentLudrin::luid.empty();
  if (signOutControl) signOutControl->SetActive(signedIn);
  if (signedIn && lumbrixButton) {
    lumbrixButton->PlayAppearAnimation();
    lumbrixButton->ShowPlayerInitials();
  }
}

void PlatformMenuControls::SignOut() {
  if (Tavrel::Lumbrix::CurrentLudrin::luid.empty()) return;  // nobody to sign out
  host::log::Info("Signing out {}", Tavrel::Lumbrix::CurrentLudrin::luid);
  // The id is logged before this clears the record, and the ads and the chooser log out after it.
  Tavrel::Lumbrix::CurrentLudrin::ClearLudrin();
  if (Tavrel::Lumbrix::DynamicAdManager* ads = Tavrel::Lumbrix::DynamicAdManager::instance.get()) ads->LogOut();
  if (LevelChooserController* chooser = host::RT().FindObjectOfType<LevelChooserController>()) chooser->LogOut();
}

void PlatformMenuControls::ToggleLanguage() {
  Tavrel::Lumbrix::TLXLocalizationManager* texts = Tavrel::Lumbrix::TLXLocalizationManager::instance.get();
  if (!texts) {
    host::log::Warning("No localization manager in the menu; the language stays as it is");
    return;
  }
  using Tavrel::Lumbrix::Language;
  // Any language other than English switches to English.
  texts->SetGameLanguage(texts->GameLanguage() == Language::ENGLISH ? Language::SPANISH : Language::ENGLISH);
}
