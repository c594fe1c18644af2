/*
 * Registers a view type that takes its fields and behaviour from DynamicAd.
 */
#include "kit/ads/SiteSafetyDynamicAd.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(SiteSafetyDynamicAd, "SiteSafetyDynamicAd")

void SiteSafetyDynamicAd::Describe(host::TypeBuilder<SiteSafetyDynamicAd>& b) { b.Base<DynamicAd>(); }

}  // namespace Tavrel::Lumbrix
