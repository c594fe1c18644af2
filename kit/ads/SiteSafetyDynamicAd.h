#pragma once
// SiteSafetyDynamicAd: an ad view that only holds its data (text, link, pictures) for whoever
// reads it; it draws nothing itself.

#include "kit/ads/DynamicAd.h"

namespace Tavrel::Lumbrix {

class SiteSafetyDynamicAd : public DynamicAd {
  HOST_COMPONENT(SiteSafetyDynamicAd)

 public:
  static void Describe(host::TypeBuilder<SiteSafetyDynamicAd>& b);
};

}  // namespace Tavrel::Lumbrix
