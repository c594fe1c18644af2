// The shipped scenes played on a gamepad, SDL's virtual joystick fed through the window's devices
// frame by frame as the window feeds them: the stick drives the boom and pulling the pad out stops
// it, Start pauses and the pad works the pause menu, Y changes the camera and A grabs, the rank-up and result panels, the
// opportunities box and the main menu take the pad, the prompts name the pad's controls while it is in use,
// and the pad's buttons are remapped on the settings screen with the pad itself.
#include <gtest/gtest.h>

#include <string>

#include "app/Autopilot.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/InputDevices.h"
#include "engine/ui/NavigationGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/scene/Camera.h"
#include "game/CameraController.h"
#include "game/CraneController.h"
#include "game/GlobalData.h"
#include "game/Grabber.h"
#include "game/LevelButton.h"
#include "game/LevelData.h"
#include "game/PauseMenu.h"
#include "game/PlayerSettings.h"
#include "game/SettingsScreen.h"
#include "game/PromptLine.h"
#include "game/menu/ZPOOpportunitiesBoxController.h"
#include "tests/engine/render/VirtualPads.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

using host::NavigationGroup;

class GamepadPlayTest : public jibtest::PlaySceneTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pads.ok()) << SDL_GetError();
    devices.SetStickAxes(CraneController::DeviceAxes());  // as the app hands them to the window
  }
  // Plugs a standard pad in and lets the devices open it.
  SDL_Joystick* PlugIn() {
    SDL_Joystick* pad = pads.Hold(pads.Attach("Player Pad", 1));
    Frame();
    EXPECT_EQ(devices.gamepadCount(), 1);
    return pad;
  }
  // One frame as the window runs it: events, axes, the autopilot when one plays, the tick, rumble.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      rendertest::VirtualPads::Pump(devices, rt().input());
      devices.ApplyAxes(rt().input());
      if (pilot) pilot->Step();
      Tick();
      devices.PlayRumble(rt().input());
    }
  }
  void Tap(SDL_Joystick* pad, SDL_GameControllerButton button) {
    rendertest::VirtualPads::Tap(pad, button, [this] { Frame(); });
  }
  bool FrameUntil(const std::function<bool()>& done, float maxSeconds) {
    for (int i = 0; i < static_cast<int>(maxSeconds * 60.0f); ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // The autopilot brings the hook down onto the barrel and is stopped before it clicks the grab;
  // then the grab is offered.
  void BringHookOntoTheBarrel() {
    pilot = std::make_unique<Autopilot>(rt());
    ASSERT_TRUE(FrameUntil([&] { return pilot->phase() == Autopilot::Phase::Grab; }, 60.0f));
    pilot.reset();
    for (const char* axis : {"Yaw", "Trolley", "Pulley"}) rt().input().SetAxis(axis, 0.0f);
    const host::Selectable* grab = rt().Find("GrabButton")->GetComponent<host::Selectable>();
    ASSERT_TRUE(FrameUntil([&] { return NavigationGroup::CanReach(*grab); }, 2.0f));
    Frame(30);
    ASSERT_FALSE(rt().FindObjectOfType<Grabber>()->holdingAThing) << "nothing grabs before the player does";
  }
  // The name of the widget the pad's highlight is on; empty when none shows.
  static std::string Highlighted() {
    const NavigationGroup* g = NavigationGroup::Live();
    return g && g->highlightShown() && g->selected() ? g->selected()->gameObject().name : std::string();
  }
  float BoomYaw() { return rt().Find("Boom")->transform().eulerAngles().y; }
  std::string Scene() { return rt().activeScene().name(); }

  rendertest::VirtualPads pads;  // before the devices: they close their pads first
  host::InputDevices devices;
  std::unique_ptr<Autopilot> pilot;
};

TEST_F(GamepadPlayTest, TheLeftStickSlewsTheBoomAndPullingThePadOutMidSlewStopsIt) {
  Play("Level1");
  SDL_Joystick* pad = PlugIn();
  const float start = BoomYaw();
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Frame(120);
  EXPECT_GT(std::abs(BoomYaw() - start), 5.0f) << "two seconds of full stick slew the boom";
  EXPECT_EQ(host::Input::GetAxis("Yaw"), 1.0f);

  pads.Detach(pad);  // with the stick still pushed
  Frame();
  EXPECT_EQ(devices.gamepadCount(), 0);
  EXPECT_EQ(host::Input::GetAxis("Yaw"), 0.0f) << "let go at once";
  Frame(120);  // the slew winds down
  const float stopped = BoomYaw();
  Frame(60);
  EXPECT_NEAR(BoomYaw(), stopped, 0.05f) << "the boom stands still";
}

TEST_F(GamepadPlayTest, StartPausesAndThePadWorksThePauseMenu) {
  Play("Level1");
  SDL_Joystick* pad = PlugIn();
  PauseMenu* menu = rt().FindObjectOfType<PauseMenu>();
  ASSERT_NE(menu, nullptr);

  Tap(pad, SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(menu->paused);
  EXPECT_EQ(host::Time::timeScale(), 0.0f);
  EXPECT_EQ(Highlighted(), "ResumeButton") << "the pad's highlight is on Resume from the start";
  Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(Highlighted(), "RestartButton");
  Tap(pad, SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(menu->paused) << "B backs out of the menu";
  EXPECT_EQ(host::Time::timeScale(), 1.0f);
  EXPECT_EQ(Highlighted(), "") << "nothing on the play screen is highlighted";

  // Paused again, the highlight starts on Resume; the stick steps as the d-pad does.
  Tap(pad, SDL_CONTROLLER_BUTTON_START);
  ASSERT_TRUE(menu->paused);
  EXPECT_EQ(Highlighted(), "ResumeButton");
  for (int i = 0; i < 3; ++i) {  // past Restart and Settings
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 30000);  // pulled back: down
    Frame();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frame();
  }
  EXPECT_EQ(Highlighted(), "QuitButton");
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  Frame(40);
  EXPECT_EQ(Scene(), "MainMenu") << "A pressed the highlighted Quit";
}

// The settings screen opened from the pause menu takes the pad: the highlight steps its rows, A
// flips a toggle, and B backs out to the pause menu.
TEST_F(GamepadPlayTest, ThePadWorksTheSettingsScreenFromThePauseMenu) {
  Play("Level1");
  SDL_Joystick* pad = PlugIn();
  const SettingsScreen* settings = rt().FindObjectOfType<SettingsScreen>();
  ASSERT_NE(settings, nullptr);
  Tap(pad, SDL_CONTROLLER_BUTTON_START);
  for (int i = 0; i < 2; ++i) Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // past Restart
  ASSERT_EQ(Highlighted(), "SettingsButton");
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  Frame(10);
  ASSERT_TRUE(settings->isOpen()) << "A opened the settings";
  const std::string first = Highlighted();
  EXPECT_FALSE(first.empty()) << "the highlight is on the settings screen";
  Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_NE(Highlighted(), first) << "the pad steps the settings' rows";
  Tap(pad, SDL_CONTROLLER_BUTTON_B);
  Frame(10);
  EXPECT_FALSE(settings->isOpen()) << "B backs out of the settings";
  EXPECT_TRUE(rt().FindObjectOfType<PauseMenu>()->paused) << "to the pause menu";
  EXPECT_EQ(Highlighted(), "SettingsButton") << "with the highlight where the player left it";
}

TEST_F(GamepadPlayTest, YChangesTheCameraAndAGrabsWhenTheGrabIsOffered) {
  Play("Level1");
  SDL_Joystick* pad = PlugIn();
  const auto* cams = rt().FindObjectOfType<CameraController>();
  ASSERT_TRUE(cams && cams->sceneCameras.size() > 1);
  const host::Camera* before = CameraController::currentCam.get();
  Tap(pad, SDL_CONTROLLER_BUTTON_Y);
  EXPECT_NE(CameraController::currentCam.get(), before) << "Y is the camera button";
  for (std::size_t i = 1; i < cams->sceneCameras.size(); ++i) Tap(pad, SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(CameraController::currentCam.get(), before) << "once round the cameras";

  Grabber* grabber = rt().FindObjectOfType<Grabber>();
  ASSERT_NE(grabber, nullptr);
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(grabber->holdingAThing) << "nothing to grab yet: the button is not shown";

  BringHookOntoTheBarrel();
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(FrameUntil([&] { return grabber->holdingAThing; }, 2.0f)) << "A grabbed the barrel";
}

TEST_F(GamepadPlayTest, TheRankUpAndResultPanelsAndTheMainMenuTakeThePad) {
  Play("Level1");
  SDL_Joystick* pad = PlugIn();
  Tap(pad, SDL_CONTROLLER_BUTTON_X);  // the pad is the device in use
  lc->WinNow();
  ASSERT_TRUE(FrameUntil([&] { return Highlighted() == "RankUpNext"; }, 10.0f)) << "the rank-up panel takes the pad";
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(FrameUntil([&] { return lc->nextButton->interactable && Highlighted() == "NextButton"; }, 30.0f))
      << "the result panel takes the pad, Next first";
  // Named as a fifth level, Next brings up the opportunities box first, which takes the pad too.
  lc->levelData->levelName = "Apprentice Level 5";
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(lc->zpoPopup && lc->zpoPopup->showing()) << "A pressed Next";
  ASSERT_TRUE(FrameUntil([&] { return Highlighted() == "ContinueButton"; }, 5.0f));
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  Frame(40);
  EXPECT_EQ(Scene(), "PlayLevel");
  EXPECT_EQ(GlobalData::currentLevel(), "Level2") << "A pressed the box's Continue";

  // The main menu: the d-pad reaches the first level's button and A starts it.
  ASSERT_TRUE(rt().LoadSceneNow("MainMenu"));
  const LevelButton* first = nullptr;
  ASSERT_TRUE(FrameUntil(
      [&] {
        for (const LevelButton* b : rt().FindObjectsOfType<LevelButton>())
          if (b->levelName == "Level1") first = b;
        return first != nullptr;
      },
      5.0f))
      << "the menu lays out its level buttons";
  Frame(60);  // and fades in
  Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // shows the highlight, or steps once
  const host::Vec3 target = first->transform().position();
  for (int step = 0; step < 20 && Highlighted() != first->gameObject().name; ++step) {
    const NavigationGroup* g = NavigationGroup::Live();
    ASSERT_TRUE(g && g->selected()) << "the main menu takes the pad";
    const host::Vec3 at = g->selected()->transform().position();
    const host::Vec3 d = target - at;
    Tap(pad, std::abs(d.y) > 5.0f ? (d.y > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN)
                                  : (d.x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  }
  ASSERT_EQ(Highlighted(), first->gameObject().name) << "the first level's button is reached";
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  Frame(60);
  EXPECT_EQ(Scene(), "PlayLevel");
  EXPECT_EQ(GlobalData::currentLevel(), "Level1");
}

TEST_F(GamepadPlayTest, ThePromptNamesThePadsControlsWhileThePadIsInUse) {
  Play("Level1");
  SDL_Joystick* pad = PlugIn();
  PromptLine* prompt = rt().FindObjectOfType<PromptLine>();
  ASSERT_NE(prompt, nullptr);
  pilot = std::make_unique<Autopilot>(rt());
  ASSERT_TRUE(FrameUntil([&] { return prompt->line->activeInHierarchy(); }, 30.0f));
  EXPECT_EQ(prompt->label->text, "Lower the hook slowly onto the barrel");

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 20000);  // the player turns the view on the pad
  Frame();
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0);
  Frame();
  EXPECT_EQ(prompt->label->text, "Lower the hook slowly onto the barrel (right stick)");

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_LSHIFT;
  devices.HandleEvent(key, rt().input());
  Frame();
  EXPECT_EQ(prompt->label->text, "Lower the hook slowly onto the barrel") << "a key hands the line back";
  key.type = SDL_KEYUP;
  devices.HandleEvent(key, rt().input());

  Tap(pad, SDL_CONTROLLER_BUTTON_X);
  ASSERT_TRUE(FrameUntil([&] { return prompt->shown() == PromptStep::Grab; }, 60.0f));
  EXPECT_EQ(prompt->label->text, "Grab: press A");
}

}  // namespace

namespace {

TEST_F(GamepadPlayTest, TheTitleAndEndScreensTakeThePad) {
  struct Screen {
    const char* scene;
    const char* button;  // highlighted from the start
    const char* next;    // where A on it leads
  };
  const Screen screens[] = {
      // scene       button          next
      {"Start",     "StartButton",  "MainMenu"},
      {"EndScene",  "ReturnButton", "Start"},
  };
  Play("Level1");
  SDL_Joystick* pad = PlugIn();
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.scene);
    ASSERT_TRUE(rt().LoadSceneNow(s.scene));
    Tap(pad, SDL_CONTROLLER_BUTTON_X);  // the pad is the device in use
    ASSERT_TRUE(FrameUntil([&] { return Highlighted() == s.button; }, 5.0f));
    Tap(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(FrameUntil([&] { return Scene() == s.next; }, 5.0f)) << "A pressed " << s.button;
  }
}

// The pad's buttons remapped with the pad alone: the highlight goes to a row's pad slot, A waits
// for a button (the A itself is not taken), the next button is the action's, a button another
// action is on is shown on both rows, and what was chosen is stored under the game's own keys.
TEST_F(GamepadPlayTest, ThePadsButtonsAreRemappedOnTheSettingsScreenWithThePad) {
  Play("Level1");
  SDL_Joystick* pad = PlugIn();
  SettingsScreen* settings = rt().FindObjectOfType<SettingsScreen>();
  ASSERT_NE(settings, nullptr);
  Tap(pad, SDL_CONTROLLER_BUTTON_START);
  for (int i = 0; i < 2; ++i) Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  Frame(10);
  ASSERT_TRUE(settings->isOpen());
  const auto padSlotOf = [&](const std::string& action) {
    for (int i = 0; i < 40 && Highlighted().rfind(action + "Slot", 0) != 0 && Highlighted() != action + "Pad"; ++i)
      Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    for (int i = 0; i < 4 && Highlighted() != action + "Pad"; ++i) Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    return Highlighted() == action + "Pad";
  };
  const auto row = [&](const char* id) { return settings->View(id).value_or(SettingsScreen::RowView{}); };
  EXPECT_EQ(row("Grab").pad, "A");
  EXPECT_EQ(row("Pause").pad, "Start");
  EXPECT_EQ(row("HoistUp").pad, "") << "the sticks drive the axes: no pad slot";

  ASSERT_TRUE(padSlotOf("Grab")) << "the highlight reaches the pad slot, now on " << Highlighted();
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(settings->capturing());
  EXPECT_EQ(row("Grab").pad, "Press a button...");
  Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_TRUE(settings->capturing()) << "the d-pad steps menus; it is no button to give";
  Tap(pad, SDL_CONTROLLER_BUTTON_BACK);
  EXPECT_TRUE(settings->capturing()) << "Back is the help's button";
  Tap(pad, SDL_CONTROLLER_BUTTON_Y);  // the camera's
  EXPECT_FALSE(settings->capturing());
  EXPECT_EQ(row("Grab").pad, "Y");
  EXPECT_EQ(row("Grab").note, "Also used by: Next camera");
  EXPECT_EQ(row("Camera").note, "Also used by: Grab / release");
  EXPECT_EQ(Highlighted(), "GrabPad") << "the highlight stayed on the slot";
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  Tap(pad, SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(row("Grab").pad, "X");
  EXPECT_EQ(row("Camera").note, "") << "the conflict went with the change";
  EXPECT_EQ(host::Prefs().GetString("jibstack.settings.pad.Grab"), "GamepadX");

  // A key slot is the keyboard's: the pad's buttons do not land in it and B backs out of it.
  Tap(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  const std::string keySlot = Highlighted();
  ASSERT_EQ(keySlot.rfind("GrabSlot", 0), 0u) << keySlot;
  const std::string keys = row("Grab").slot0 + "|" + row("Grab").slot1;
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(settings->capturing());
  Tap(pad, SDL_CONTROLLER_BUTTON_Y);
  EXPECT_TRUE(settings->capturing());
  Tap(pad, SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(settings->capturing());
  EXPECT_TRUE(settings->isOpen()) << "B backed out of the slot, not the screen";
  EXPECT_EQ(row("Grab").slot0 + "|" + row("Grab").slot1, keys);
}

// Remapped pad buttons drive the game: X grabs (and the prompt says so) where A no longer does,
// the right shoulder is fine control where the trigger no longer is, the left shoulder pauses
// where Start no longer does; putting the settings back (as --reset-settings does) restores them.
TEST_F(GamepadPlayTest, RemappedPadButtonsDriveTheGameAndResetRestoresThem) {
  Play("Level1");
  SDL_Joystick* pad = PlugIn();
  PlayerSettings::SetPad("Grab", host::Key::GamepadX);
  PlayerSettings::SetPad("FineControl", host::Key::GamepadRightShoulder);
  PlayerSettings::SetPad("Pause", host::Key::GamepadLeftShoulder);
  PauseMenu* menu = rt().FindObjectOfType<PauseMenu>();
  ASSERT_NE(menu, nullptr);

  const auto trolleyWith = [&](SDL_GameControllerButton held, bool trigger) {
    if (held != SDL_CONTROLLER_BUTTON_INVALID) SDL_JoystickSetVirtualButton(pad, held, 1);
    if (trigger) SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed fully away
    Frame();
    const float v = host::Input::GetAxis("Trolley");
    if (held != SDL_CONTROLLER_BUTTON_INVALID) SDL_JoystickSetVirtualButton(pad, held, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frame();
    return v;
  };
  EXPECT_FLOAT_EQ(trolleyWith(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false), 0.25f) << "RB is fine control";
  EXPECT_FLOAT_EQ(trolleyWith(SDL_CONTROLLER_BUTTON_INVALID, true), 1.0f) << "the trigger no longer is";

  Tap(pad, SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(menu->paused) << "Start is on nothing now";
  Tap(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_TRUE(menu->paused) << "LB pauses";
  Tap(pad, SDL_CONTROLLER_BUTTON_B);
  ASSERT_FALSE(menu->paused);

  Grabber* grabber = rt().FindObjectOfType<Grabber>();
  PromptLine* prompt = rt().FindObjectOfType<PromptLine>();
  ASSERT_TRUE(grabber && prompt);
  BringHookOntoTheBarrel();
  Tap(pad, SDL_CONTROLLER_BUTTON_BACK);  // a pad button: the pad is the device in use
  ASSERT_TRUE(FrameUntil([&] { return prompt->shown() == PromptStep::Grab; }, 5.0f));
  EXPECT_EQ(prompt->label->text, "Grab: press X");
  Tap(pad, SDL_CONTROLLER_BUTTON_A);
  Frame(5);
  EXPECT_FALSE(grabber->holdingAThing) << "A is on nothing now";
  Tap(pad, SDL_CONTROLLER_BUTTON_X);
  EXPECT_TRUE(FrameUntil([&] { return grabber->holdingAThing; }, 2.0f)) << "X grabbed the barrel";

  EXPECT_GT(PlayerSettings::Reset(), 0);
  EXPECT_EQ(host::PadButtonLabel(rt().input(), "Grab"), "A");
  EXPECT_FALSE(host::Prefs().HasKey("jibstack.settings.pad.Grab"));
  Tap(pad, SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(menu->paused) << "Start pauses again";
  Tap(pad, SDL_CONTROLLER_BUTTON_B);
  EXPECT_FLOAT_EQ(trolleyWith(SDL_CONTROLLER_BUTTON_INVALID, true), 0.25f) << "the trigger is fine control again";
}

}  // namespace
