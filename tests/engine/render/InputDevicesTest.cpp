// The window's devices as the crane sees them: keys into the key queue (and through the input's
// binding table into the axes), gamepad sticks, and the on-screen sticks, all through real SDL
// event records.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/InputDevices.h"
#include "engine/render/VirtualSticks.h"
#include "engine/scene/Screen.h"
#include "tests/engine/render/TouchEvents.h"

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
  InputDevicesTest() { host::Screen::Reset(); }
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
  EXPECT_TRUE(input.fineControl());
  EXPECT_NEAR(Trolley(), 0.25f, 1e-5f);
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

TEST_F(InputDevicesTest, AGamepadsStartIsTheGamepadStartKey) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
  Send(e);
  Send(e);  // a second pad's Start while the first is down is no second press
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyDown(Key::GamepadStart));
  e.type = SDL_CONTROLLERBUTTONUP;
  Send(e);
  input.BeginFrame();
  EXPECT_TRUE(input.GetKeyUp(Key::GamepadStart));
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  Send(e);
  input.BeginFrame();
  EXPECT_FALSE(input.GetKeyDown(Key::GamepadStart));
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
