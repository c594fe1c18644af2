// The window's devices as the crane sees them: keys into the key queue (and through the input's
// binding table into the axes), gamepad sticks, and the on-screen sticks, all through real SDL
// event records; and gamepads as SDL itself reports them, through its virtual joysticks: plugged in
// and pulled out, known by the mappings, rumbling.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/content/Resources.h"
#include "engine/input/Input.h"
#include "engine/render/InputDevices.h"
#include "engine/render/VirtualSticks.h"
#include "engine/scene/Screen.h"
#include "tests/engine/render/TouchEvents.h"
#include "tests/engine/render/VirtualPads.h"

namespace {

using host::InputDevices;
using host::InputState;
using host::Key;
using host::Vec2;

SDL_Event KeyEvent(SDL_Keycode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

// Window coordinates are y-down; the sticks live in y-up pixels.
SDL_Event Mouse(Uint32 type, const Vec2& yUp, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  const int x = static_cast<int>(yUp.x);
  const int y = host::Screen::height() - static_cast<int>(yUp.y);
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

using jibtest::Finger;

class InputDevicesTest : public ::testing::Test {
 protected:
  InputDevicesTest() {
    host::Screen::Reset();
    devices.SetStickAxes({"Yaw", "Trolley", "Pulley"});
  }
  ~InputDevicesTest() override { host::Screen::Reset(); }

  void Send(const SDL_Event& e) { devices.HandleEvent(e, input); }
  void Axes() { devices.ApplyAxes(input); }
  float Yaw() const { return input.GetAxis("Yaw"); }
  float Trolley() const { return input.GetAxis("Trolley"); }
  float Pulley() const { return input.GetAxis("Pulley"); }

  InputDevices devices;
  InputState input;
};

TEST_F(InputDevicesTest, KeysReachTheAxesOnlyThroughTheBindingTable) {
  Send(KeyEvent(SDLK_d, true));
  Axes();
  input.BeginFrame(1.0f);
  EXPECT_EQ(Yaw(), 0) << "no table: the keys are only keys";
  input.SetKeyAxes({{"Yaw", Key::A, Key::D, true}});
  Axes();
  input.BeginFrame(1.0f);
  EXPECT_EQ(Yaw(), 1);
  Send(KeyEvent(SDLK_d, false));
  Axes();
  input.BeginFrame(1.0f);
  EXPECT_EQ(Yaw(), 0);
}

TEST_F(InputDevicesTest, EveryKeyReachesTheGameOnce) {
  Send(KeyEvent(SDLK_LALT, true));
  Send(KeyEvent(SDLK_c, true));
  Send(KeyEvent(SDLK_c, true, /*repeat=*/true));
  Send(KeyEvent(SDLK_F13, true));  // a key the runtime has no name for
  input.BeginFrame();
  EXPECT_TRUE(input.GetKey(Key::LeftAlt));
  EXPECT_TRUE(input.GetKeyDown(Key::C));
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyDown(Key::C)) << "auto-repeat is not a second press";
  EXPECT_TRUE(input.GetKey(Key::C));

  Send(KeyEvent(SDLK_w, true));
  Send(KeyEvent(SDLK_w, false));
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyUp(Key::W)) << "a tap inside one frame still shows";

  // Losing focus lets go of everything, so nothing stays stuck down.
  Send(KeyEvent(SDLK_LEFT, true));
  devices.ReleaseAll(input);
  Axes();
  input.BeginFrame();
  EXPECT_FALSE(input.GetKey(Key::LeftAlt));
  EXPECT_FALSE(input.GetKey(Key::C));
  EXPECT_EQ(Yaw(), 0);
}

TEST_F(InputDevicesTest, GamepadSticksAndTheLargestInputWins) {
  const SDL_JoystickID pad = 7, other = 9;
  Send(PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 16384));
  Send(PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768));  // pushed fully away
  Send(PadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767));  // pulled fully back
  Send(PadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767));  // drives nothing
  Axes();
  EXPECT_NEAR(Yaw(), host::ShapeStick(0.5f), 1e-3f) << "through the dead zone and the curve";
  EXPECT_LT(Yaw(), 0.3f);
  EXPECT_EQ(Trolley(), 1.0f);
  EXPECT_EQ(Pulley(), -1.0f);
  Send(PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 3000));  // resting a thumb on it
  Axes();
  EXPECT_EQ(Yaw(), 0.0f);

  Send(PadAxis(other, SDL_CONTROLLER_AXIS_LEFTX, -26000));
  Axes();
  EXPECT_NEAR(Yaw(), host::ShapeStick(-26000.0f / 32767.0f), 1e-4f) << "a second pad pushed harder";
  // Either pad's trigger is fine control for every stick.
  Send(PadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000));
  Axes();
  EXPECT_NEAR(Trolley(), 0.25f, 1e-5f) << "from the frame the trigger went in";
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown(Key::GamepadTrigger));
  EXPECT_TRUE(input.fineControl()) << "the keys' ramps too";
  EXPECT_NEAR(Yaw(), 0.25f * host::ShapeStick(-26000.0f / 32767.0f), 1e-4f);
  Send(PadAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));

  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  removed.cdevice.which = other;
  Send(removed);
  removed.cdevice.which = pad;
  Send(removed);
  Axes();
  EXPECT_EQ(devices.gamepadCount(), 0);
  EXPECT_EQ(Yaw(), 0);
  EXPECT_EQ(Trolley(), 0);
  EXPECT_EQ(Pulley(), 0);
}

TEST_F(InputDevicesTest, TheSticksDriveTheAxesTheGameNamesAndNoOthers) {
  devices.SetStickAxes({"Slew", "", "Hoist"});  // the left stick's y drives nothing
  Send(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 32767));
  Send(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTY, -32768));
  Send(PadAxis(3, SDL_CONTROLLER_AXIS_RIGHTY, -32768));
  Axes();
  EXPECT_EQ(input.GetAxis("Slew"), 1.0f);
  EXPECT_EQ(input.GetAxis("Hoist"), 1.0f);
  EXPECT_EQ(Yaw(), 0.0f);
  EXPECT_EQ(Trolley(), 0.0f);
  EXPECT_EQ(Pulley(), 0.0f);
  EXPECT_EQ(input.setAxes().count(""), 0u) << "an unnamed axis is never written";
}

TEST_F(InputDevicesTest, OnScreenSticksFollowMouseAndFingers) {
  const host::VirtualSticks::Stick left = devices.sticks().left();
  const host::VirtualSticks::Stick right = devices.sticks().right();
  const float r = left.radius;

  Send(Mouse(SDL_MOUSEBUTTONDOWN, left.centre + Vec2(r / 2, 0)));
  Axes();
  EXPECT_NEAR(Yaw(), 0.5f, 0.02f);
  EXPECT_NEAR(Trolley(), 0.0f, 0.02f);
  Send(Mouse(SDL_MOUSEMOTION, left.centre + Vec2(0, 3 * r)));
  Axes();
  EXPECT_NEAR(Yaw(), 0.0f, 0.02f);
  EXPECT_NEAR(Trolley(), 1.0f, 0.02f) << "held beyond the rim: full, not more";

  // A second thumb on the right stick while the mouse holds the left one; the mouse copy SDL
  // makes of a touch must not steal the left stick.
  Send(Finger(SDL_FINGERDOWN, 3, right.centre + Vec2(r, -r / 4)));
  Send(Mouse(SDL_MOUSEMOTION, left.centre, SDL_TOUCH_MOUSEID));
  Axes();
  EXPECT_NEAR(Pulley(), -0.25f, 0.02f);
  EXPECT_NEAR(Trolley(), 1.0f, 0.02f);
  Send(Finger(SDL_FINGERUP, 3, right.centre));
  Send(Mouse(SDL_MOUSEBUTTONUP, left.centre + Vec2(0, 3 * r)));
  Axes();
  EXPECT_EQ(Pulley(), 0);
  EXPECT_EQ(Trolley(), 0);

  // Presses away from both sticks take nothing; with the sticks off, neither do presses on them.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, Vec2(640, 360)));
  Send(Mouse(SDL_MOUSEMOTION, left.centre + Vec2(r, 0)));
  Axes();
  EXPECT_EQ(Yaw(), 0);
  Send(Mouse(SDL_MOUSEBUTTONUP, Vec2(640, 360)));
  devices.SetOnScreenSticks(false);
  Send(Mouse(SDL_MOUSEBUTTONDOWN, left.centre + Vec2(r, 0)));
  Axes();
  EXPECT_EQ(Yaw(), 0);
}

TEST_F(InputDevicesTest, ALoneFingerAwayFromTheSticksTurnsTheViewAndTwoPinchIt) {
  const host::VirtualSticks::Stick left = devices.sticks().left();
  const float h = static_cast<float>(host::Screen::height());
  auto dragX = [&] { return input.GetAxis(InputDevices::kViewDragX); };
  auto dragY = [&] { return input.GetAxis(InputDevices::kViewDragY); };
  auto zoom = [&] { return input.GetAxis(InputDevices::kViewZoom); };

  // One finger in the open: its motion, in screen heights, turns the view; the yaw stays still.
  Send(Finger(SDL_FINGERDOWN, 4, Vec2(600, 400)));
  Axes();
  EXPECT_EQ(dragX(), 0.0f) << "landing is no drag";
  Send(Finger(SDL_FINGERMOTION, 4, Vec2(630, 380)));
  Send(Finger(SDL_FINGERMOTION, 4, Vec2(672, 364)));
  Axes();
  EXPECT_NEAR(dragX(), 72.0f / h, 1e-3f);
  EXPECT_NEAR(dragY(), -36.0f / h, 1e-3f);
  EXPECT_EQ(Yaw(), 0.0f);
  Axes();
  EXPECT_EQ(dragX(), 0.0f) << "a drag counts in the frame it moved";

  // A second finger: the pair pinches, and neither turns. Spreading from 100 to 200 pixels is one
  // doubling; ViewZoom carries at most one step a frame, so it comes in small moves.
  Send(Finger(SDL_FINGERMOTION, 4, Vec2(600, 400)));
  Axes();
  Send(Finger(SDL_FINGERDOWN, 5, Vec2(700, 400)));
  float spread = 0.0f;
  for (int i = 1; i <= 10; ++i) {
    Send(Finger(SDL_FINGERMOTION, 5, Vec2(700.0f + 10.0f * static_cast<float>(i), 400)));
    Axes();
    EXPECT_EQ(dragX(), 0.0f);
    EXPECT_GT(zoom(), 0.0f) << "spreading brings the view nearer";
    spread += zoom();
  }
  EXPECT_NEAR(spread, InputDevices::kPinchSteps, 1e-3f);
  Send(Finger(SDL_FINGERMOTION, 4, Vec2(620, 400)));
  Axes();
  EXPECT_NEAR(zoom(), InputDevices::kPinchSteps * std::log2(180.0f / 200.0f), 1e-3f) << "closing takes it away";

  // One lifted: the other turns again; both lifted: nothing.
  Send(Finger(SDL_FINGERUP, 5, Vec2(800, 400)));
  Send(Finger(SDL_FINGERMOTION, 4, Vec2(580, 400)));
  Axes();
  EXPECT_NEAR(dragX(), -40.0f / h, 1e-3f);
  EXPECT_EQ(zoom(), 0.0f);
  Send(Finger(SDL_FINGERUP, 4, Vec2(580, 400)));
  Send(Finger(SDL_FINGERMOTION, 4, Vec2(700, 400)));
  Axes();
  EXPECT_EQ(dragX(), 0.0f);

  // A finger that took a stick drives the crane, not the view.
  Send(Finger(SDL_FINGERDOWN, 6, left.centre));
  Send(Finger(SDL_FINGERMOTION, 6, left.centre + Vec2(left.radius / 2, 0)));
  Axes();
  EXPECT_NEAR(Yaw(), 0.5f, 0.02f);
  EXPECT_EQ(dragX(), 0.0f);
}

SDL_Event PadButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

TEST_F(InputDevicesTest, APadsButtonsAreKeysAndEitherPadHoldsThem) {
  struct Case {
    SDL_GameControllerButton button;
    Key key;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_START, Key::GamepadStart},    {SDL_CONTROLLER_BUTTON_BACK, Key::GamepadBack},
      {SDL_CONTROLLER_BUTTON_A, Key::GamepadA},            {SDL_CONTROLLER_BUTTON_B, Key::GamepadB},
      {SDL_CONTROLLER_BUTTON_X, Key::GamepadX},            {SDL_CONTROLLER_BUTTON_Y, Key::GamepadY},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::GamepadUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::GamepadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::GamepadLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::GamepadRight},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::GamepadLeftShoulder}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::GamepadRightShoulder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(host::KeyName(c.key));
    Send(PadButton(1, c.button, true));
    Send(PadButton(2, c.button, true));  // a second pad's press while the first holds it is no second press
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyDown(c.key));
    EXPECT_TRUE(input.usingGamepad());
    Send(PadButton(1, c.button, false));
    input.BeginFrame();
    EXPECT_TRUE(input.GetKey(c.key)) << "the second pad still holds it";
    Send(PadButton(2, c.button, false));
    input.BeginFrame();
    EXPECT_TRUE(input.GetKeyUp(c.key));
  }
  Send(PadButton(1, SDL_CONTROLLER_BUTTON_GUIDE, true));  // a button the game has no key for
  input.BeginFrame();
  for (const Case& c : cases) EXPECT_FALSE(input.GetKey(c.key));

  // The window losing focus lets go of what a pad holds too: it hears nothing while away.
  Send(PadButton(1, SDL_CONTROLLER_BUTTON_A, true));
  Send(PadAxis(1, SDL_CONTROLLER_AXIS_LEFTX, 32767));
  input.BeginFrame();
  devices.ReleaseAll(input);
  Axes();
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyUp(Key::GamepadA));
  EXPECT_FALSE(input.GetKey(Key::GamepadRight));
  EXPECT_EQ(Yaw(), 0.0f);
}

TEST_F(InputDevicesTest, TheLeftStickStepsMenusOncePerPushAndTheDeviceInUseFollowsThePlayer) {
  struct Step {
    SDL_GameControllerAxis axis;
    Sint16 value;
    Key held;  // the direction key held after it (Count: none)
  };
  const Step steps[] = {
      // axis                    value   held
      {SDL_CONTROLLER_AXIS_LEFTY, -30000, Key::GamepadUp},     // pushed away
      {SDL_CONTROLLER_AXIS_LEFTY, -16000, Key::GamepadUp},     // eased off, still past the let-go point
      {SDL_CONTROLLER_AXIS_LEFTY, -20000, Key::GamepadUp},     // pushed again: no second step
      {SDL_CONTROLLER_AXIS_LEFTY, -10000, Key::Count},         // let go
      {SDL_CONTROLLER_AXIS_LEFTY, 25000, Key::GamepadDown},
      {SDL_CONTROLLER_AXIS_LEFTY, -25000, Key::GamepadUp},     // straight across
      {SDL_CONTROLLER_AXIS_LEFTY, 0, Key::Count},
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, Key::GamepadRight},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, Key::GamepadLeft},
      {SDL_CONTROLLER_AXIS_LEFTX, 0, Key::Count},
  };
  int downs = 0;
  for (const Step& s : steps) {
    Send(PadAxis(3, s.axis, s.value));
    input.BeginFrame();
    for (Key k : {Key::GamepadUp, Key::GamepadDown, Key::GamepadLeft, Key::GamepadRight}) {
      EXPECT_EQ(input.GetKey(k), k == s.held) << host::KeyName(k) << " after " << s.value;
      downs += input.GetKeyDown(k) ? 1 : 0;
    }
  }
  EXPECT_EQ(downs, 5) << "up, down, up, right, left: one step per push";
  EXPECT_TRUE(input.usingGamepad());

  // The d-pad and the stick pushed the same way are one press.
  Send(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTY, 30000));
  Send(PadButton(3, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
  Send(PadAxis(3, SDL_CONTROLLER_AXIS_LEFTY, 0));
  input.BeginFrame();
  EXPECT_TRUE(input.GetKey(Key::GamepadDown)) << "the d-pad holds it after the stick lets go";

  // A key, a mouse press or a touch hands the prompts back to the keyboard; a stick starting to
  // move takes them again, a stick resting in its dead zone does not.
  Send(KeyEvent(SDLK_LSHIFT, true));
  input.BeginFrame();
  EXPECT_FALSE(input.usingGamepad());
  Send(PadAxis(3, SDL_CONTROLLER_AXIS_RIGHTY, 2000));
  input.BeginFrame();
  EXPECT_FALSE(input.usingGamepad()) << "inside the dead zone";
  Send(PadAxis(3, SDL_CONTROLLER_AXIS_RIGHTY, 20000));
  input.BeginFrame();
  EXPECT_TRUE(input.usingGamepad());
  Send(Mouse(SDL_MOUSEBUTTONDOWN, Vec2(640, 360)));
  input.BeginFrame();
  EXPECT_FALSE(input.usingGamepad());
}

// Real SDL gamepads: SDL's virtual joysticks, reported through SDL's own events.
class VirtualPadTest : public InputDevicesTest {
 protected:
  void SetUp() override { ASSERT_TRUE(pads.ok()) << SDL_GetError(); }
  void TearDown() override {
    pads.DetachAll();
    Pump();  // the devices close what went
    host::Resources::Clear();
  }
  void Pump() { rendertest::VirtualPads::Pump(devices, input); }

  rendertest::VirtualPads pads;
};

TEST_F(VirtualPadTest, APadPluggedInWhilePlayingDrivesTheCraneAndPullingItOutLetsGoOfEverything) {
  Pump();
  ASSERT_EQ(devices.gamepadCount(), 0);
  SDL_Joystick* pad = pads.Hold(pads.Attach("Test Pad", 1));
  Pump();
  ASSERT_EQ(devices.gamepadCount(), 1) << "opened as it came";

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, -32768);  // pushed away: hook up
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
  Pump();
  Axes();
  input.BeginFrame();
  EXPECT_EQ(Yaw(), 1.0f);
  EXPECT_EQ(Pulley(), 1.0f);
  EXPECT_TRUE(input.GetKeyDown(Key::GamepadA));
  EXPECT_TRUE(input.GetKeyDown(Key::GamepadStart));
  EXPECT_TRUE(input.GetKey(Key::GamepadRight)) << "the stick pushed all the way steps a menu too";
  EXPECT_TRUE(input.usingGamepad());

  // Pulled out with the stick and the buttons held: nothing stays stuck.
  pads.Detach(pad);
  Pump();
  Axes();
  input.BeginFrame();
  EXPECT_EQ(devices.gamepadCount(), 0);
  EXPECT_EQ(Yaw(), 0.0f);
  EXPECT_EQ(Pulley(), 0.0f);
  for (Key k : {Key::GamepadA, Key::GamepadStart, Key::GamepadRight}) {
    EXPECT_TRUE(input.GetKeyUp(k)) << host::KeyName(k) << " let go when the pad went";
    EXPECT_FALSE(input.GetKey(k)) << host::KeyName(k);
  }

  // Plugged back in, it starts from rest and drives again.
  pad = pads.Hold(pads.Attach("Test Pad", 1));
  Pump();
  Axes();
  EXPECT_EQ(devices.gamepadCount(), 1);
  EXPECT_EQ(Yaw(), 0.0f);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // pulled back: trolley in
  Pump();
  Axes();
  EXPECT_EQ(Trolley(), -1.0f);
}

TEST_F(VirtualPadTest, PadsAreKnownByTheShippedMappingsAndThePlayersOwnWin) {
  // Three pads SDL has no mapping for; the GUIDs are SDL's for their names and ids.
  std::string guid[3];
  for (int i = 0; i < 3; ++i) guid[i] = pads.GuidOf(pads.Attach("Odd Pad", static_cast<Uint16>(10 + i), /*standard=*/false));
  EXPECT_FALSE(SDL_IsGameController(0)) << "unknown to SDL's own database";
  pads.DetachAll();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);  // SDL reads the player's mappings when it starts

  const std::string layout = ",a:b0,b:b1,x:b2,y:b3,start:b6,leftx:a0,lefty:a1,rightx:a2,righty:a3,platform:Linux,";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("jib-pads-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "ProjectSettings");
  {
    std::ofstream shipped(dir / "ProjectSettings" / "GameControllers.txt");
    shipped << "# the game's own\n";
    for (int i = 0; i < 3; ++i) shipped << guid[i] << ",Shipped " << i << layout << "\n";
    std::ofstream own(dir / "own.txt");
    own << guid[1] << ",Player File" << layout << "\n";
  }
  host::Resources::SetRoot(dir);
  setenv("SDL_GAMECONTROLLERCONFIG_FILE", (dir / "own.txt").c_str(), 1);
  setenv("SDL_GAMECONTROLLERCONFIG", (guid[2] + ",Player Variable" + layout).c_str(), 1);
  const int sdlInit = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  const int shipped = host::InputDevices::LoadControllerMappings();
  unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
  unsetenv("SDL_GAMECONTROLLERCONFIG");
  ASSERT_EQ(sdlInit, 0) << SDL_GetError();
  EXPECT_EQ(shipped, 1) << "the two pads the player maps already had a mapping of theirs";

  const char* expected[3] = {"Shipped 0", "Player File", "Player Variable"};
  for (int i = 0; i < 3; ++i) pads.Attach("Odd Pad", static_cast<Uint16>(10 + i), /*standard=*/false);
  Pump();
  EXPECT_EQ(devices.gamepadCount(), 3) << "each one opened as a gamepad";
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(SDL_IsGameController(i));
    EXPECT_STREQ(SDL_GameControllerNameForIndex(i), expected[i]);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(VirtualPadTest, AKnocksRumblePlaysOnThePadOnlyWhileThePadIsInUse) {
  rendertest::VirtualPads::Motors motors{0, 0};
  pads.Attach("Rumble Pad", 2, true, &motors);
  Pump();
  ASSERT_EQ(devices.gamepadCount(), 1);

  input.QueueDeviceUsed(host::InputDevice::Keyboard);
  input.BeginFrame();
  input.RequestRumble(0.5f, 0.2f);
  devices.PlayRumble(input);
  EXPECT_EQ(motors.first, 0) << "a keyboard player's idle pad stays still";
  EXPECT_FALSE(input.TakeRumble()) << "and the request is not kept for later";

  input.QueueDeviceUsed(host::InputDevice::Gamepad);
  input.BeginFrame();
  input.RequestRumble(0.25f, 0.1f);
  input.RequestRumble(0.5f, 0.2f);  // the stronger of one frame's knocks
  devices.PlayRumble(input);
  EXPECT_NEAR(motors.first, 32767, 2);
  EXPECT_NEAR(motors.second, 16383, 2);
}

TEST_F(InputDevicesTest, TheSticksShowOnceThisPlayerDrivesByTouch) {
  const host::VirtualSticks::Stick left = devices.sticks().left();
  // A click in the open middle is no sign of a touch player.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, Vec2(640, 360)));
  Send(Mouse(SDL_MOUSEBUTTONUP, Vec2(640, 360)));
  EXPECT_FALSE(devices.sticksRevealed());
  // A press on a stick drives at once, and from then on the sticks are drawn.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, left.centre + Vec2(left.radius / 2, 0)));
  Axes();
  EXPECT_NEAR(Yaw(), 0.5f, 0.02f);
  EXPECT_TRUE(devices.sticksRevealed());

  InputDevices fingers;
  SDL_Event e = Finger(SDL_FINGERDOWN, 7, Vec2(640, 360));
  fingers.HandleEvent(e, input);
  EXPECT_TRUE(fingers.sticksRevealed()) << "any finger on the screen";
}

TEST_F(InputDevicesTest, TheSticksAreLaidOutAgainWhenTheScreenChanges) {
  host::Screen::SetSize(800, 600);
  devices.LayoutSticks(800, 600);
  host::VirtualSticks expected;
  expected.Layout(800, 600);
  EXPECT_EQ(devices.sticks().right().centre, expected.right().centre) << "without a pointer moving";
  EXPECT_EQ(devices.sticks().left().radius, expected.left().radius);
}

TEST(VirtualSticks, LayoutKeepsBothSticksOnScreenAndApart) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1280, 720}, Case{2400, 1080}, Case{800, 600}, Case{320, 480}, Case{200, 100}}) {
    host::VirtualSticks s;
    s.Layout(c.w, c.h);
    for (const auto* stick : {&s.left(), &s.right()}) {
      EXPECT_GE(stick->centre.x - stick->radius, 0) << c.w << "x" << c.h;
      EXPECT_LE(stick->centre.x + stick->radius, c.w) << c.w << "x" << c.h;
      EXPECT_GE(stick->centre.y - stick->radius, 0) << c.w << "x" << c.h;
      EXPECT_LE(stick->centre.y + stick->radius, c.h) << c.w << "x" << c.h;
    }
    EXPECT_GT(glm::length(s.right().centre - s.left().centre), 2 * s.left().radius) << c.w << "x" << c.h;
    EXPECT_LT(s.left().centre.x, c.w / 2.0f);
    EXPECT_GT(s.right().centre.x, c.w / 2.0f);
  }
}

}  // namespace
