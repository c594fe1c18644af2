/*
 * Joins ad views to ad records by ad id, whichever of the two turns up first. A record enters
 * through ProcessReturnData, is stored in adData and goes at once to the matching views in ads;
 * UpdateFromSavedData later offers the stored records to views found since. SearchForAds rebuilds
 * the view list in a routine, and findingAds makes updateRoutine wait until that list is complete.
 * Pictures take a separate path: a routine polls the download once per frame and passes the result
 * to the caller's callback.
 */
#include "kit/ads/DynamicAdManager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/net/WebDownload.h"
#include "kit/ads/AdRecord.h"
#include "kit/ads/DynamicAd.h"
#include "kit/ads/DynamicPopupAd.h"
#include "kit/ads/LXAdPopup.h"
#include "kit/ads/LumbrixLayerAd.h"

namespace Tavrel::Lumbrix {

HOST_DEFINE_TYPE(DynamicAdManager, "DynamicAdManager")

void DynamicAdManager::Describe(host::TypeBuilder<DynamicAdManager>& b) {
  // The working state (ads, adIds, adData, findingAds) is left out of this table; it is built at
  // run time.
  b.Field("mainMenuAds", &DynamicAdManager::mainMenuAds)
      .Field("fullscreenWindows", &DynamicAdManager::fullscreenWindows)
      .Field("adWindow", &DynamicAdManager::adWindow)
      .Field("useLocationServices", &DynamicAdManager::useLocationServices)
      .Message("SearchForAds", &DynamicAdManager::SearchForAds)
      .Message("LogIn", &DynamicAdManager::LogIn)
      .Message("LogOut", &DynamicAdManager::LogOut)
      .Message("UpdateFromSavedData", &DynamicAdManager::UpdateFromSavedData)
      .Message("CloseFullscreenAds", &DynamicAdManager::CloseFullscreenAds)
      .Message("HideMainMenuAds", &DynamicAdManager::HideMainMenuAds);
}

void DynamicAdManager::Awake() {
  // A Ref reads as none once its object is gone, so a manager that wakes after the previous one
  // was destroyed takes the place over.
  if (!instance) instance = this;
  else if (instance.get() != this) host::RT().Destroy(&gameObject());
  adData.clear();
}

void DynamicAdManager::Start() {
  // Content lists the trays, so they are known before any search has run.
  for (const host::Ref<LumbrixLayerAd>& tray : mainMenuAds) {
    if (!tray) continue;
    ads.emplace_back(tray.get());
    NoteAdId(tray->AdID);
  }
}

void DynamicAdManager::OnDestroy() {
  // A duplicate that destroys itself also comes through here; without the test it would clear the
  // surviving manager's registration.
  if (instance.get() == this) instance.reset();
}

bool DynamicAdManager::FullScreenAdIsActive() const {
  bool active = false;
  for (const host::Ref<DynamicPopupAd>& window : fullscreenWindows)
    if (window && window->IsVisible()) active = true;
  return active;
}

void DynamicAdManager::NoteAdId(const std::string& id) {
  // Views may share an id: noting "a", "b", "a" leaves "a", "b".
  if (std::find(adIds.begin(), adIds.end(), id) == adIds.end()) adIds.push_back(id);
}

void DynamicAdManager::SearchForAds() {
  // Only the views are forgotten; adIds keeps the ids noted earlier, and the scan adds to them.
  ads.clear();
  for (const host::Ref<LumbrixLayerAd>& tray : mainMenuAds)
    if (tray) ads.emplace_back(tray.get());
  StartRoutine(waitForSearch());
}

// Raises findingAds, waits, scans, and lowers the flag one frame after the scan. updateRoutine
// polls that flag, so each path through here has to lower it again.
host::Routine DynamicAdManager::waitForSearch() {
  findingAds = true;
  co_yield host::WaitForSeconds(0.5f);
  for (DynamicAd* view : host::RT().FindObjectsOfType<DynamicAd>()) {
    // The trays are already in the list and the scan can return them too. A second entry would
    // make ProcessReturnData apply each record to that view twice.
    const bool known = std::any_of(ads.begin(), ads.end(), [view](const host::Ref<DynamicAd>& a) { return a.get() == view; });
    if (!known) ads.emplace_back(view);
  }
  for (const host::Ref<DynamicAd>& view : ads)
    if (view) NoteAdId(view->AdID);
  co_yield host::NextFrame();
  findingAds = false;
  co_yield host::NextFrame();
}

void DynamicAdManager::UpdateAdData(bool hardRefresh) { StartRoutine(updateRoutine(hardRefresh)); }

host::Routine DynamicAdManager::updateRoutine(bool hardRefresh) {
  while (findingAds) co_yield host::NextFrame();
  // Clearing comes after the wait, so records that arrived during the search are forgotten as
  // well. With hardRefresh the call below then finds adData empty, and the views keep what they
  // show until new records arrive.
  if (hardRefresh) adData.clear();
  // The ids of adIds with no entry in adData are the ones still waiting for a record from the ad
  // service; asking for them is the service's business.
  UpdateFromSavedData();
  co_yield host::NextFrame();
}

void DynamicAdManager::LogIn() {
  host::log::Warning("User Logged In");
  StartRoutine(updateRoutine(true));
}

void DynamicAdManager::LogOut() {
  host::log::Warning("User Logged Out");
  // With the records gone, a later UpdateFromSavedData has nothing of the old session to put back
  // on the views.
  adData.clear();
  for (const host::Ref<DynamicAd>& view : ads)
    if (view) view->SetToDefaults();
}

void DynamicAdManager::ProcessReturnData(const nlohmann::json& record) {
  // The check comes before anything is stored, so a refused record leaves the saved one for its id
  // in place.
  if (const std::string why = AdRecordProblem(record); !why.empty()) {
    host::log::Warning("Ad record refused: {}", why);
    return;
  }
  const std::string adId = AdRecordText(record, kAdIdMember);
  // Saved before the views are told, and saved even if no view has this id yet: a view found later
  // gets it from UpdateFromSavedData. Of two records for one id, the later stays.
  adData.insert_or_assign(adId, record);
  // Views may be destroyed by what they do with the record; walk a copy of the list.
  const std::vector<host::Ref<DynamicAd>> views = ads;
  // The Ref is tested on each step because an earlier view in the loop may have destroyed this
  // one.
  for (const host::Ref<DynamicAd>& view : views)
    if (view && view->AdID == adId) view->ProcessReturnData(record);
}

// One bad record does not stop the others: a batch with three records and one problem logs one
// warning, hands on three records and returns 3.
int DynamicAdManager::ProcessReturnText(std::string_view text) {
  AdRecordBatch batch = ParseAdRecords(text);
  for (const std::string& why : batch.problems) host::log::Warning("Ad records refused: {}", why);
  for (const nlohmann::json& record : batch.records) ProcessReturnData(record);
  return static_cast<int>(batch.records.size());
}

void DynamicAdManager::DownloadTexture(std::string URL, PictureCallback callback) {
  StartRoutine(downloadTexture(std::move(URL), std::move(callback)));
}

// Both parameters are taken by value because the routine outlives the call that started it; a
// reference could dangle after the first yield.
host::Routine DynamicAdManager::downloadTexture(std::string URL, PictureCallback callback) {
  // The text may stand anywhere in the address, so "https" passes too, while an empty string does
  // not.
  if (URL.find("http") == std::string::npos) {
    // No download and no callback, but not without a word.
    host::log::Info("Ad picture '{}' is not fetched: it holds no \"http\"; the view keeps its picture",
                    host::log::Address(URL));
    co_return;
  }
  // Every request advances in the frame loop's poll; make sure this runtime has one.
  host::WebDownload::InstallFramePoll(host::RT());
  std::unique_ptr<host::WebDownload> request = host::WebDownload::Start(URL);
  while (!request->done()) co_yield host::NextFrame();
  // Stays none on either failure below, and the callback still runs, so the caller can tell that
  // the download has ended.
  host::AssetRef<host::Picture> picture;
  if (!request->error().empty()) {
    host::log::Info("Problem downloading image: {}", host::log::Excerpt(request->error()));
  } else if (std::optional<host::Picture> decoded = request->DecodePicture()) {
    picture = std::make_shared<host::Picture>(std::move(*decoded));
  } else {
    host::log::Info("Problem downloading image: {} is not a picture that can be shown", host::log::Address(URL));
  }
  // Frees the download before the callback runs code of the caller's. The test on the next line
  // matters because calling an empty std::function throws.
  request.reset();
  if (callback) callback(std::move(picture));
}

void DynamicAdManager::UpdateFromSavedData() {
  const std::vector<host::Ref<DynamicAd>> views = ads;
  for (const host::Ref<DynamicAd>& view : views) {
    if (!view) continue;
    const auto it = adData.find(view->AdID);
    // A view without a saved record is left as it is, not reset to its defaults.
    if (it == adData.end()) continue;
    // A copy: the view may hand it on while adData changes.
    const nlohmann::json record = it->second;
    view->ProcessReturnData(record);
  }
}

void DynamicAdManager::ShowAdWindow(DynamicAd& ad) {
  if (!adWindow) {
    host::log::Warning("DynamicAdManager on '{}' has no ad window to show '{}' in", gameObject().name, ad.AdID);
    return;
  }
  adWindow->ShowAd(ad.loadedSecondaryImage, ad.loadedText, ad.loadedSponsorURL);
}

void DynamicAdManager::ShowFullScreenAd(const std::string& adId) {
  for (const host::Ref<DynamicAd>& view : ads)
    if (view && view->AdID == adId) return;
  host::log::Warning("No full-screen ad found for: {}", host::log::Excerpt(adId));
}

void DynamicAdManager::CloseFullscreenAds() {
  for (const host::Ref<DynamicPopupAd>& window : fullscreenWindows)
    if (window) window->HideAd();
}

void DynamicAdManager::HideMainMenuAds() {
  for (const host::Ref<LumbrixLayerAd>& tray : mainMenuAds)
    if (tray) tray->HideAd();
}

void DynamicAdManager::ShowMainMenuAds(float delay) { StartRoutine(delayAds(delay)); }

// Trays are tested after the wait, as they may have gone meanwhile. One without a main picture
// stays shut, because OpenAd refuses it.
host::Routine DynamicAdManager::delayAds(float delay) {
  co_yield host::WaitForRealSeconds(delay);
  for (const host::Ref<LumbrixLayerAd>& tray : mainMenuAds)
    if (tray) tray->OpenAd();
}

}  // namespace Tavrel::Lumbrix
