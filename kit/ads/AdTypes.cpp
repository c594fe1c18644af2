// Component types of the dynamic ads, and their process-wide state.
#include "engine/core/TypeInfo.h"
#include "kit/ads/DynamicAd.h"
#include "kit/ads/DynamicAdManager.h"
#include "kit/ads/DynamicPopupAd.h"
#include "kit/ads/ExampleOfRendererBasedAd.h"
#include "kit/ads/LXAdPopup.h"
#include "kit/ads/LumbrixLayerAd.h"
#include "kit/ads/SiteSafetyDynamicAd.h"

namespace Tavrel::Lumbrix {

void RegisterAdTypes() {
  host::RegisterType<DynamicAd>();
  host::RegisterType<DynamicPopupAd>();
  host::RegisterType<LumbrixLayerAd>();
  host::RegisterType<ExampleOfRendererBasedAd>();
  host::RegisterType<SiteSafetyDynamicAd>();
  host::RegisterType<DynamicAdManager>();
  host::RegisterType<LXAdPopup>();
}

// The manager's handle is the ads' only process-wide state.
void ResetAdState() { DynamicAdManager::instance.reset(); }

}  // namespace Tavrel::Lumbrix
