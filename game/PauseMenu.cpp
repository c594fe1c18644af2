/*
 * Stops and resumes play in a scene, and leaves it for another. The click messages and Update only
 * change flags, and ShowState works out from them which objects are active, so the screen is
 * brought into line again every frame. Leaving is one way: once leaving_ is set, neither pausing
 * nor resuming does anything, and the scene load follows from a deferred call.
 */
#include "game/PauseMenu.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/FaderPanel.h"
#include "game/LevelController.h"
#include "game/PlayerSettings.h"
#include "game/SceneNames.h"
#include "game/SettingsScreen.h"
#include "game/Task.h"
#include "game/TimeBarController.h"

HOST_DEFINE_TYPE(PauseMenu, "PauseMenu")

namespace {
// As the result panel's buttons: the fade runs for 0.4 s and the scene changes at 0.5 s.
constexpr float kFadeSeconds = 0.4f;
constexpr float kLeaveSeconds = 0.5f;
}  // namespace

void PauseMenu::Describe(host::TypeBuilder<PauseMenu>& t) {
  t.Field("pauseButton", &PauseMenu::pauseButton)
      .Field("menu", &PauseMenu::menu)
      .Field("timer", &PauseMenu::timer)
      .Field("fader", &PauseMenu::fader)
      .Field("menuScene", &PauseMenu::menuScene)
      .Field("settingsScreen", &PauseMenu::settingsScreen)
      .Message("Pause_OnClick", &PauseMenu::Pause_OnClick)
      .Message("Resume_OnClick", &PauseMenu::Resume_OnClick)
      .Message("Restart_OnClick", &PauseMenu::Restart_OnClick)
      .Message("Quit_OnClick", &PauseMenu::Quit_OnClick);
}

void PauseMenu::Start() {
  PlayerSettings::InstallControlsIfNone(host::RT().input());
  // Without that object level_ stays empty, and CanPause then skips its test for a finished level.
  if (host::Object* o = host::RT().Find(ObjectNames::kLevelController)) level_ = o->GetComponent<LevelController>();
  ShowState();
}

bool PauseMenu::CanPause() const {
  if (leaving_) return false;
  if (fader && fader->_image && fader->_image->color.a >= 0.99f) return false;
  const LevelController* lc = level_.get();
  return !(lc && (lc->levelCompleted || lc->loseStarted));
}

void PauseMenu::Pause_OnClick() {
  if (paused || !CanPause()) return;
  paused = true;
  if (timer) {
    timer->PauseButton_OnClick();
  } else {
    // The early return on `paused` keeps this from running twice: a second pass would save 0, and
    // Resume would then leave the game standing still.
    timeScaleBeforePause_ = host::Time::timeScale();
    host::Time::SetTimeScale(0.0f);
  }
  ShowState();
}

void PauseMenu::Resume_OnClick() {
  if (!paused || leaving_) return;
  paused = false;
  if (timer) timer->Unpause_OnClick();
  else host::Time::SetTimeScale(timeScaleBeforePause_);
  ShowState();
}

void PauseMenu::Restart_OnClick() { Leave(host::RT().activeScene().name()); }

void PauseMenu::Quit_OnClick() { Leave(menuScene); }

void PauseMenu::Leave(const std::string& scene) {
  if (leaving_) return;
  leaving_ = true;
  if (fader) fader->FadeToBlack(kFadeSeconds);
  // First: the deferred load counts scaled time, which stands still while the game is paused.
  host::Time::SetTimeScale(1.0f);
  host::log::Info("Leaving '{}' for '{}' from the pause menu", host::RT().activeScene().name(), scene);
  // The name is captured by value, since the caller's string may be gone when the call runs half a
  // second later.
  Task::DeferredCall(kLeaveSeconds, [scene] {
    if (host::Runtime* rt = host::Runtime::Current()) rt->LoadScene(scene);
  });
}

void PauseMenu::ShowState() {
  if (menu && menu->activeSelf() != paused) menu->SetActive(paused);
  const bool buttonShown = !paused && CanPause();
  if (pauseButton && pauseButton->activeSelf() != buttonShown) pauseButton->SetActive(buttonShown);
}

void PauseMenu::Update() {
  if (!leaving_) {
    // The settings screen over the menu takes the keys: its own Escape goes back to the menu.
    const bool settingsOpen = settingsScreen && settingsScreen->ownsKeys();
    if (!settingsOpen && host::Input::GetActionDown(kPauseAction)) {
      if (paused) Resume_OnClick();
      else Pause_OnClick();
    }
    // A game left running behind another window would lose its level unseen.
    if (host::Input::FocusLost()) pauseWanted_ = true;
    // `paused` is let through so that a focus lost behind the open menu uses up the wish here,
    // where Pause_OnClick returns at once; otherwise the game would pause again right after
    // Resume.
    if (pauseWanted_ && (paused || CanPause())) {
      pauseWanted_ = false;
      Pause_OnClick();
    }
  }
  // Runs while leaving too: CanPause is false by then, so the pause button goes.
  ShowState();
}
