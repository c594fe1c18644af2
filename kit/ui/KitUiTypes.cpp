// Component types of the kit's panels, banners and badge popup, and their process-wide state.
#include "engine/core/TypeInfo.h"
#include "kit/EventManagerBase.h"
#include "kit/badges/BadgeController.h"
#include "kit/ui/AlphaSetsInteractable.h"
#include "kit/ui/ErrorPanel.h"
#include "kit/ui/LXBadgePopup.h"
#include "kit/ui/LXMessageBanner.h"
#include "kit/ui/LX_Darkener.h"
#include "kit/ui/LoadingPanel.h"
#include "kit/ui/LumbrixButton.h"
#include "kit/ui/LumbrixUIManager.h"
#include "kit/ui/OverlayFadeController.h"
#include "kit/ui/SimplePanel.h"

namespace Tavrel::Lumbrix {
namespace {

// The badge reply hands its badges to whatever is installed in EventManagerBase::addNewBadge.
// Resetting the platform state empties that slot, so it is filled both at registration (the
// start of a run) and at every reset of this area, which runs after the platform's.
void InstallBadgeQueue() { EventManagerBase::addNewBadge = &BadgeController::AddNewBadge; }

}  // namespace

void RegisterKitUiTypes() {
  host::RegisterType<UI::SimplePanel>();
  host::RegisterType<UI::LXMessageBanner>();
  host::RegisterType<UI::LoadingPanel>();
  host::RegisterType<UI::ErrorPanel>();
  host::RegisterType<UI::OverlayFadeController>();
  host::RegisterType<UI::LX_Darkener>();
  host::RegisterType<UI::AlphaSetsInteractable>();
  host::RegisterType<UI::LumbrixButton>();
  host::RegisterType<UI::LumbrixUIManager>();
  host::RegisterType<UI::LXBadgePopup>();
  host::RegisterType<BadgeController>();
  InstallBadgeQueue();
}

void ResetKitUiState() {
  BadgeController::Reset();
  InstallBadgeQueue();
}

}  // namespace Tavrel::Lumbrix
