#pragma once
// DynamicAd: the base of every ad view. A view shows the picture, text and sponsor link set in
// content (the defaults) until the manager hands it a record for its AdID; then it shows the
// record's text and link at once and its pictures as their downloads end. A record member that is
// missing, empty or exactly one space keeps the default.
//
// The seven operations below Start are the views' extension points: every call, also from inside
// this class, goes through the virtual, so a derived view's override always takes effect.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace Tavrel::Lumbrix {

class DynamicAd : public host::Component {
  HOST_COMPONENT(DynamicAd)

 public:
  static void Describe(host::TypeBuilder<DynamicAd>& b);

  // ---- set in content ----
  host::AssetRef<host::Picture> defaultMainImage;
  host::AssetRef<host::Picture> defaultSecondaryImage;  // shown in the enlarged ad window
  std::string defaultText;
  std::string defaultSponsorURL;
  // ---- in use (the defaults, or a record's) ----
  host::AssetRef<host::Picture> loadedMainImage;
  host::AssetRef<host::Picture> loadedSecondaryImage;
  std::string loadedText;
  std::string loadedSponsorURL;
  std::string AdID;  // records are matched against it exactly
  nlohmann::json data;  // kept for views that want a record of their own; nothing here uses it

  // Runs SetToDefaults.
  void Start() override;
  // Sign-in reaches the views through the manager; the base has nothing to do.
  virtual void LogIn();
  // Back to the defaults.
  virtual void LogOut();
  // The four defaults into the four loaded fields.
  virtual void SetToDefaults();
  // Applies one record: text and link now, pictures through the manager's downloads (a picture
  // member without a usable address selects the default picture at once).
  virtual void ProcessReturnData(const nlohmann::json& record);
  // A picture in use from now on (none after a failed download).
  virtual void SetMainTexture(host::AssetRef<host::Picture> texture);
  virtual void SetSecondaryTexture(host::AssetRef<host::Picture> texture);

  // Asks the manager to open the enlarged ad window with this view's secondary picture, text and
  // link. Bound to taps on the view.
  void OnInteract();

 private:
  // Fetches address into one picture slot, or picks the slot's default when the record leaves it
  // blank.
  void RequestPicture(const std::string& address, bool main);

  // Counts picture requests per slot; a download lands only while it is still the latest.
  unsigned mainRequest_ = 0;
  unsigned secondaryRequest_ = 0;
};

}  // namespace Tavrel::Lumbrix
