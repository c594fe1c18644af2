#pragma once
// FirstLaunchHelp: the controls help that opens by itself on a player's first launch. It opens in
// the first play scene and stays for kSeconds of being on screen (it hides under panels, and that
// time does not count), or until the player presses F1; from then on it is remembered in the
// store under a settings key of our own, and later launches open the help only on F1.

#include <cstdint>

class FirstLaunchHelp {
 public:
  static constexpr const char* kSeenKey = "jibstack.settings.helpSeen";
  static constexpr float kSeconds = 20.0f;

  // Reads the store: nothing to do for a player who has seen it.
  FirstLaunchHelp();

  // Once a frame, before it is drawn. showHelp: the window's switch (F1 has toggled it since the
  // last call when the player pressed it), set here while the first help is on; helpDrawn:
  // whether the help was on screen last frame; playScene: the scene is one the crane is driven in.
  void Step(bool& showHelp, bool helpDrawn, bool playScene, float realDeltaTime);

  bool pending() const { return pending_; }

 private:
  void Remember();
  bool pending_ = false;
  bool forced_ = false;  // the help shown last frame was this one, not the player's F1
  float shownSeconds_ = 0.0f;
};
