#pragma once
// MenuServices: the player platform's outside services as far as the main menu meets them, run
// by the app once per frame; it hears of each scene loaded through the runtime's hook.
// - Sign-in: a player record handed over at start-up (--user-data) is signed in through
//   CurrentLudrin::ParseUserData at once; the first time the menu opens after that, the level
//   chooser's LogIn reloads it under the player's keys and the ads hear of the sign-in.
// - Ads: every time the menu opens, the ad records (--ads) go to the ad manager, one frame after
//   the menu's views have started (they reset themselves when they start); once a tray ad has its
//   picture (downloaded for its record), the manager shows the menu's tray ads.
// - Badges: while the menu is open, queued badges are shown one at a time in the kit's pop-up,
//   once the platform's flags say badges may be shown; the pop-up's continue control confirms the
//   badge, and the next one follows.

#include <cstdint>
#include <string>

namespace host {
class Runtime;
}

class MenuServices {
 public:
  // userData / adRecords: the texts of the files given, empty for none.
  MenuServices(host::Runtime& runtime, std::string userData, std::string adRecords);
  ~MenuServices();
  MenuServices(const MenuServices&) = delete;
  MenuServices& operator=(const MenuServices&) = delete;

  // False when user data was given and refused (the game then plays on with the anonymous player).
  bool signedIn() const { return signedIn_; }

  // Once per frame, before the tick.
  void Step();

 private:
  // A scene was loaded (the runtime's hook, and the scene already there when made).
  void SceneLoaded(const std::string& sceneName);

  host::Runtime& runtime_;
  std::string adRecords_;
  bool signedIn_ = false;
  bool pendingLogIn_ = false;  // the menu has not yet been reloaded for the signed-in player
  int sceneHook_ = 0;
  bool menuOpen_ = false;       // the active scene is the main menu
  bool menuStarted_ = false;    // its first frame has run and the sign-in and ads went to it
  std::uint64_t openedAtFrame_ = 0;  // the runtime's frame count when the menu was loaded
  bool popupShown_ = false;    // the pop-up holds or held a badge this menu
  bool badgeTime_ = false;     // the platform has let badges be shown in this menu
  bool trayAdsShown_ = false;  // the tray ads were brought in for this menu
};
