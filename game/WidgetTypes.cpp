// Component types of the play screen's and the menu's widgets: fader, timer, countdown, hold
// timers, HUD readouts, the sway coach, level buttons, auto-scroll, label slide, the grab button and
// the pause menu.
#include "engine/core/TypeInfo.h"
#include "game/AutoScroll.h"
#include "game/BonusTimeSlider.h"
#include "game/ButtonTextSlide.h"
#include "game/ConnectButtonUI.h"
#include "game/FaderPanel.h"
#include "game/HoldTimerUI.h"
#include "game/HudReadouts.h"
#include "game/LevelButton.h"
#include "game/PauseMenu.h"
#include "game/SettingsScreen.h"
#include "game/SwayCoach.h"
#include "game/TimeBarController.h"
#include "game/TimerCountdown.h"

void RegisterWidgetTypes() {
  host::RegisterType<FaderPanel>();
  host::RegisterType<TimeBarController>();
  host::RegisterType<TimerCountdown>();
  host::RegisterType<BonusTimeSlider>();
  host::RegisterType<HoldTimerUI>();
  host::RegisterType<LevelButton>();
  host::RegisterType<AutoScroll>();
  host::RegisterType<ButtonTextSlide>();
  host::RegisterType<ConnectButtonUI>();
  host::RegisterType<TimeLeftLabel>();
  host::RegisterType<JobPayLabel>();
  host::RegisterType<PauseMenu>();
  host::RegisterType<SettingsScreen>();
  host::RegisterType<SwayAssist>();
  host::RegisterType<SwayGauge>();
}
