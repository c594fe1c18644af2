#pragma once
// DynamicAdManager: the scene's one ad manager. It knows the scene's ad views and their ids,
// keeps every ad record received (in memory only, by ad id), hands each record to the views of
// its id, downloads the pictures records name, opens the enlarged ad window and opens or hides
// the main menu's tray ads.
//
// Records come from the platform's ad service through ProcessReturnData; sign-in and sign-out
// reach the ads through LogIn and LogOut. Nothing here asks for records: the ids in adIds that
// adData does not hold yet are the ones still waiting for one.
//
// The first manager to wake becomes `instance`; a later one destroys its own scene object.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"

namespace Tavrel::Lumbrix {

class DynamicAd;
class DynamicPopupAd;
class LumbrixLayerAd;
class LXAdPopup;

class DynamicAdManager : public host::Component {
  HOST_COMPONENT(DynamicAdManager)

 public:
  static void Describe(host::TypeBuilder<DynamicAdManager>& b);

  using PictureCallback = std::function<void(host::AssetRef<host::Picture>)>;

  // The live manager; none while there is none (it reads as none once its manager is gone).
  static inline host::Ref<DynamicAdManager> instance;

  // ---- set in content ----
  std::vector<host::Ref<LumbrixLayerAd>> mainMenuAds;  // the main menu's tray ads
  std::vector<host::Ref<DynamicPopupAd>> fullscreenWindows;
  host::Ref<LXAdPopup> adWindow;  // the enlarged ad window
  bool useLocationServices = true;  // configuration only: nothing reads it

  // ---- working state ----
  std::vector<host::Ref<DynamicAd>> ads;  // every view known, in order of discovery
  std::vector<std::string> adIds;         // their distinct ids, in order of discovery
  std::map<std::string, nlohmann::json> adData;  // the records received, by ad id
  bool findingAds = false;  // true while a search runs, until the frame after the scan

  // True when some full-screen window is showing (every window is asked).
  bool FullScreenAdIsActive() const;

  // Forgets the views found so far, keeps the tray ads, and looks for the scene's active views
  // half a second of game time from now.
  void SearchForAds();
  // Once no search runs: with hardRefresh forgets every record, then hands each known view the
  // record saved for its id.
  void UpdateAdData(bool hardRefresh);
  // The platform's sign-in: a hard update.
  void LogIn();
  // The platform's sign-out: every record is forgotten and every known view goes back to its
  // defaults.
  void LogOut();
  // One record from the ad service: saved under its "adid" (replacing an earlier one) and applied
  // to every known view of that id. A node that is no usable record is refused with a warning and
  // changes nothing.
  void ProcessReturnData(const nlohmann::json& record);
  // Ad records as text (a JSON array of records, or one record), each handed to ProcessReturnData;
  // what cannot be read is refused with a warning. The number of records accepted.
  int ProcessReturnText(std::string_view text);
  // Fetches a picture on this manager: callback gets it, or none when the download fails. An
  // address without "http" in it fetches nothing and never calls back (it says so in the log).
  void DownloadTexture(std::string URL, PictureCallback callback);
  // Hands every known view the record saved for its id, in list order.
  void UpdateFromSavedData();
  // Opens the enlarged ad window with ad's secondary picture, text and link.
  void ShowAdWindow(DynamicAd& ad);
  // Looks for a known view of adId; warns when there is none.
  void ShowFullScreenAd(const std::string& adId);
  void CloseFullscreenAds();
  void HideMainMenuAds();
  // Opens every tray ad after delay seconds of real time (so a paused game still shows them).
  void ShowMainMenuAds(float delay);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  host::Routine waitForSearch();
  host::Routine updateRoutine(bool hardRefresh);
  host::Routine downloadTexture(std::string URL, PictureCallback callback);
  host::Routine delayAds(float delay);

  // Appends id to adIds unless it is there.
  void NoteAdId(const std::string& id);
};

}  // namespace Tavrel::Lumbrix
