/*
 * Drives the window's help switch each frame until the help has had its screen time or the switch
 * is changed from outside, then marks it as seen.
 */
#include "app/FirstLaunchHelp.h"

#include "engine/prefs/PrefsStore.h"

FirstLaunchHelp::FirstLaunchHelp() : pending_(!host::Prefs().HasKey(kSeenKey)) {}

void FirstLaunchHelp::Remember() {
  pending_ = false;
  host::Prefs().SetInt(kSeenKey, 1);
}

void FirstLaunchHelp::Step(bool& showHelp, bool helpDrawn, bool playScene, float realDeltaTime) {
  if (!pending_) return;
  // forced_ still holds the value written on the previous call, so a mismatch means someone else
  // toggled the switch.
  if (showHelp != forced_) {
    Remember();  // F1: the player closed the first help, or opened it themselves
    return;
  }
  if (forced_ && helpDrawn) shownSeconds_ += realDeltaTime;
  forced_ = playScene && shownSeconds_ < kSeconds;
  showHelp = forced_;
  if (shownSeconds_ >= kSeconds) Remember();
}
