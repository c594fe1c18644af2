// Component types of the player record and the kit's localization, and their process-wide state.
#include "engine/core/TypeInfo.h"
#include "kit/CurrentLudrin.h"
#include "kit/account/GenerateUUID.h"
#include "kit/localization/TLXLocalizationManager.h"
#include "kit/localization/TLXLocalizedText.h"
#include "kit/net/APIErrorMessages.h"

namespace Tavrel::Lumbrix {

void RegisterAccountTypes() {
  host::RegisterType<TLXLocalizationManager>();
  host::RegisterType<TLXLocalizedText>();
}

void ResetAccountState() {
  CurrentLudrin::Reset();
  GenerateUUID::Reset();
  Net::APIErrorMessages::Reset();
  TLXLocalizationManager::instance.reset();
}

}  // namespace Tavrel::Lumbrix
