#include "app/MenuServices.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/JibstackDataSchema.h"
#include "game/SceneNames.h"
#include "game/menu/LevelChooserController.h"
#include "kit/CurrentLudrin.h"
#include "kit/EventManagerBase.h"
#include "kit/ads/DynamicAdManager.h"
#include "kit/ads/LumbrixLayerAd.h"
#include "kit/badges/BadgeController.h"
#include "kit/ui/LXBadgePopup.h"

namespace {
// Real seconds after a tray ad's picture has come before the tray slides in: the menu has faded in.
constexpr float kTrayAdDelay = 0.5f;

bool ATrayAdHasItsPicture(const Tavrel::Lumbrix::DynamicAdManager& ads) {
  for (const host::Ref<Tavrel::Lumbrix::LumbrixLayerAd>& tray : ads.mainMenuAds)
    if (tray && tray->loadedMainImage) return true;
  return false;
}
}  // namespace

MenuServices::MenuServices(host::Runtime& runtime, std::string userData, std::string adRecords)
    : runtime_(runtime), adRecords_(std::move(adRecords)) {
  sceneHook_ = runtime_.AddSceneLoaded([this](host::Scene& scene) { SceneLoaded(scene.name()); });
  SceneLoaded(runtime_.activeScene().name());
  if (userData.empty()) return;
  signedIn_ = Tavrel::Lumbrix::CurrentLudrin::ParseUserData(userData);
  // The record itself is the player's: only the id may be logged.
  const std::string& luid = Tavrel::Lumbrix::CurrentLudrin::luid;
  if (!signedIn_) host::log::Warning("The user data was refused; playing on as the anonymous player");
  else if (luid.empty()) host::log::Warning("The user data names no player id; playing on as the anonymous player");
  else host::log::Info("Signed in as {}", host::log::Excerpt(luid));
  pendingLogIn_ = signedIn_;
}

MenuServices::~MenuServices() { runtime_.RemoveSceneLoaded(sceneHook_); }

void MenuServices::SceneLoaded(const std::string& sceneName) {
  menuOpen_ = sceneName == SceneNames::kMainMenu;
  menuStarted_ = false;
  openedAtFrame_ = runtime_.time().frameCount;
  badgeTime_ = false;
  popupShown_ = false;
  trayAdsShown_ = false;
}

void MenuServices::Step() {
  if (!menuOpen_) return;
  // The menu's views start in its first frame; the sign-in and ads go to them after it.
  if (runtime_.time().frameCount == openedAtFrame_) return;

  if (!menuStarted_) {
    menuStarted_ = true;
    if (pendingLogIn_) {
      pendingLogIn_ = false;
      if (Tavrel::Lumbrix::DynamicAdManager* ads = Tavrel::Lumbrix::DynamicAdManager::instance.get()) ads->LogIn();
      if (LevelChooserController* chooser = runtime_.FindObjectOfType<LevelChooserController>()) chooser->LogIn();
      return;  // the menu reloads; the ads go to the new one
    }
    if (!adRecords_.empty()) {
      if (Tavrel::Lumbrix::DynamicAdManager* ads = Tavrel::Lumbrix::DynamicAdManager::instance.get()) {
        const int taken = ads->ProcessReturnText(adRecords_);
        host::log::Info("{} ad record(s) delivered to the menu", taken);
      }
    }
    Tavrel::Lumbrix::EventManagerBase::ReadyToShowBadges();
  }

  // The tray ads come in once a record has brought one its picture (a tray without one stays hidden).
  if (!trayAdsShown_)
    if (Tavrel::Lumbrix::DynamicAdManager* ads = Tavrel::Lumbrix::DynamicAdManager::instance.get();
        ads && ATrayAdHasItsPicture(*ads)) {
      trayAdsShown_ = true;
      ads->ShowMainMenuAds(kTrayAdDelay);
    }

  // The platform says once when badges may be shown; from then on, while the menu is open, the
  // queue is shown one badge at a time as badges come.
  if (!badgeTime_) {
    if (Tavrel::Lumbrix::EventManagerBase::WaitForBadgeData() || JibstackDataSchema::GameShouldWaitForBadge()) return;
    if (!Tavrel::Lumbrix::EventManagerBase::GetShouldShowBadges()) return;
    badgeTime_ = true;
  }
  auto* popup = runtime_.FindObjectOfType<Tavrel::Lumbrix::UI::LXBadgePopup>();
  if (!popup || popup->currentBadge) return;  // the pop-up's continue control confirms and clears it
  if (!Tavrel::Lumbrix::BadgeController::CheckForQueuedBadges()) {
    if (popupShown_) {
      popup->Hide();
      popupShown_ = false;
    }
    return;
  }
  popup->ShowBadge(Tavrel::Lumbrix::BadgeController::GetLatestBadge(), false);
  popupShown_ = true;
}
