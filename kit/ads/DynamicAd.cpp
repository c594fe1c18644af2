#include "kit/ads/DynamicAd.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "kit/ads/AdRecord.h"
#include "kit/ads/DynamicAdManager.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(DynamicAd, "DynamicAd")

void DynamicAd::Describe(host::TypeBuilder<DynamicAd>& b) {
  b.Field("defaultMainImage", &DynamicAd::defaultMainImage)
      .Field("defaultSecondaryImage", &DynamicAd::defaultSecondaryImage)
      .Field("defaultText", &DynamicAd::defaultText)
      .Field("defaultSponsorURL", &DynamicAd::defaultSponsorURL)
      .Field("loadedMainImage", &DynamicAd::loadedMainImage)
      .Field("loadedSecondaryImage", &DynamicAd::loadedSecondaryImage)
      .Field("loadedText", &DynamicAd::loadedText)
      .Field("loadedSponsorURL", &DynamicAd::loadedSponsorURL)
      .Field("AdID", &DynamicAd::AdID)
      .Message("OnInteract", &DynamicAd::OnInteract)
      .Message("LogIn", &DynamicAd::LogIn)
      .Message("LogOut", &DynamicAd::LogOut)
      .Message("SetToDefaults", &DynamicAd::SetToDefaults);
}

namespace {

// A record member that is missing, empty or a lone space means "keep the default"; two spaces
// are text like any other.
bool KeepsDefault(const std::string& value) { return value.empty() || value == " "; }

}  // namespace

void DynamicAd::Start() { SetToDefaults(); }

void DynamicAd::LogIn() {}

void DynamicAd::LogOut() { SetToDefaults(); }

void DynamicAd::SetToDefaults() {
  // A download still running for an earlier record must not land on top of the defaults.
  ++mainRequest_;
  ++secondaryRequest_;
  loadedMainImage = defaultMainImage;
  loadedSecondaryImage = defaultSecondaryImage;
  loadedText = defaultText;
  loadedSponsorURL = defaultSponsorURL;
}

void DynamicAd::ProcessReturnData(const nlohmann::json& record) {
  host::log::Info("processing: {}", AdID);

  const std::string text = AdRecordText(record, kAdTextMember);
  loadedText = KeepsDefault(text) ? defaultText : text;
  const std::string link = AdRecordText(record, kAdSponsorUrlMember);
  loadedSponsorURL = KeepsDefault(link) ? defaultSponsorURL : link;

  RequestPicture(AdRecordText(record, kAdMainPictureMember), /*main=*/true);
  RequestPicture(AdRecordText(record, kAdSecondaryPictureMember), /*main=*/false);
}

void DynamicAd::RequestPicture(const std::string& address, bool main) {
  // Only the latest request of a slot may land: a slower download for an earlier record arriving
  // after a newer one would otherwise put the old picture back.
  const unsigned request = main ? ++mainRequest_ : ++secondaryRequest_;
  if (KeepsDefault(address)) {
    if (main) SetMainTexture(defaultMainImage);
    else SetSecondaryTexture(defaultSecondaryImage);
    return;
  }
  DynamicAdManager* manager = DynamicAdManager::instance.get();
  if (!manager) {
    host::log::Warning("Ad view '{}' ({}) cannot fetch '{}': there is no ad manager", gameObject().name, AdID,
                       host::log::Address(address));
    return;
  }
  host::Ref<DynamicAd> self(this);
  manager->DownloadTexture(address, [self, main, request](host::AssetRef<host::Picture> picture) {
    DynamicAd* view = self.get();
    if (!view) return;
    if (main) {
      if (view->mainRequest_ == request) view->SetMainTexture(std::move(picture));
    } else if (view->secondaryRequest_ == request) {
      view->SetSecondaryTexture(std::move(picture));
    }
  });
}

void DynamicAd::SetMainTexture(host::AssetRef<host::Picture> texture) { loadedMainImage = std::move(texture); }

void DynamicAd::SetSecondaryTexture(host::AssetRef<host::Picture> texture) {
  loadedSecondaryImage = std::move(texture);
}

void DynamicAd::OnInteract() {
  DynamicAdManager* manager = DynamicAdManager::instance.get();
  if (!manager) {
    host::log::Warning("Ad view '{}' ({}) cannot open the ad window: there is no ad manager", gameObject().name,
                       AdID);
    return;
  }
  manager->ShowAdWindow(*this);
}

}  // namespace Tavrel::Lumbrix
