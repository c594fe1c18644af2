#pragma once
// PauseMenu: the play scenes' pause. The pause button, the "Pause" action's keys (Escape and a
// gamepad's Start by default; the window losing focus too) stop the game and show a menu over a dimmed screen; from it the player resumes,
// plays the scene again from its start, or quits to the main menu. Exactly one of the pause
// button and the menu's Resume is on screen at a time. While a level's result is showing there is
// nothing to pause: the pause button goes and the keys do nothing. While the fader still covers
// the screen black (the level is coming in) the menu could not be seen: a focus lost then pauses
// as soon as the screen shows.
//
// With a level clock (`timer`), pausing and resuming go through its pause and resume operations,
// so the clock, its countdown and the time scale come back exactly as they were; without one
// (the sandbox) the time scale alone is saved and restored.
//
// Leaving (restart or quit) sets the time scale back to 1, darkens the screen through `fader`
// when there is one, and loads the scene half a second later, as the result panel's buttons do.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "game/SceneNames.h"

class FaderPanel;
class SettingsScreen;
class LevelController;
class TimeBarController;

class PauseMenu : public host::Component {
  HOST_COMPONENT(PauseMenu)
 public:
  static void Describe(host::TypeBuilder<PauseMenu>& t);

  // ---- scene ----
  host::Ref<host::Object> pauseButton;      // shown while the game runs
  host::Ref<host::Object> menu;             // the dimmed screen with "Paused" and its buttons
  host::Ref<TimeBarController> timer;       // none: the time scale is paused directly
  host::Ref<FaderPanel> fader;              // none: the scene changes without a fade
  std::string menuScene = SceneNames::kMainMenu;  // where Quit goes
  host::Ref<SettingsScreen> settingsScreen;  // opened from the menu; while it shows the keys are its own
  static constexpr const char* kPauseAction = "Pause";

  // ---- state ----
  bool paused = false;

  void Pause_OnClick();
  void Resume_OnClick();
  // Plays the active scene again from its start (the same level in the play scene).
  void Restart_OnClick();
  void Quit_OnClick();

  // False while the level's result is showing, the screen is still black, or once the scene is
  // being left.
  bool CanPause() const;

  void Start() override;
  void Update() override;

 private:
  void Leave(const std::string& scene);
  void ShowState();

  host::Ref<LevelController> level_;  // the play scene's, found at start; none in the sandbox
  float timeScaleBeforePause_ = 1.0f;
  bool leaving_ = false;
  bool pauseWanted_ = false;  // the focus went while the screen was black
};
