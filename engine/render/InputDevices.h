#pragma once
// InputDevices: the window's keyboard, gamepads and on-screen sticks, fed into the runtime's
// input. Every key press and release the runtime names is queued; the keys reach the axes through
// the binding table the game installs in the input (see Input.h), the same way a replayed
// timeline's keys do. The gamepads and on-screen sticks write the axes the game names for them
// (SetStickAxes; none until it does), each axis taking the value of largest magnitude among them
// (and the keys): the left stick's x and y (up +) and the right stick's y (up +).
//
// The player's tuning of each axis (inverted, sensitivity) applies to the pads and sticks as it
// does to the keys (InputState::Tuned).
//
// Gamepad sticks pass a dead zone and a response curve (ShapeStick); while fine control is held
// (by the keys the binding table gives it: either trigger, GamepadTrigger, by default, as Shift on
// the keyboard) the pads and sticks run at the input's fine factor. A pad's buttons are keys
// (Start, Back, A, B, X, Y, the shoulders: GamepadStart and so on; either trigger past half way
// is GamepadTrigger), so the game's actions can be put on them; its d-pad and its left stick
// pushed most of the way are GamepadUp, GamepadDown, GamepadLeft and GamepadRight, for stepping
// through menus. Pads may come and go at any time: one pulled out lets
// go of its sticks and its buttons at once. Pads are known by SDL's controller database, the
// mappings shipped in the content and the player's own (LoadControllerMappings).
//
// Every device notes itself as the one in use (InputState::lastDevice): a pad's button or a stick
// or trigger starting to move, a key, a mouse press or a touch. Rumbles the game asks for play on
// the pads only while a pad is the device in use.
//
// The view (the game's orbiting camera) has axes of its own, written with the crane's:
//   "ViewDragX", "ViewDragY"  right- or middle-button drag, or a lone finger's drag away from the
//                             sticks and the UI, this frame, in screen heights (right, up +)
//   "ViewZoom"                wheel steps this frame away from any UI (+ forwards), or a two-finger
//                             pinch there (spreading +, kPinchSteps a doubling), at most one
//   "ViewTurn"                gamepad right stick x
//   "ViewZoomRate"            gamepad right trigger less left trigger (the triggers are fine control too)
//
// Mouse and touch also drive the UI: they are fed to the current runtime's EventSystem in screen
// pixels from the bottom-left (the left button and each finger as a pointer, the wheel as scroll
// at the mouse's position). A press that lands on UI catching touches goes to the UI even over a
// stick, so buttons in the stick corners work; any other press that takes a stick stays with the
// stick until it is released, and the UI never hears of it. Touch-emulated mouse events and
// mouse-emulated touch events are ignored, so one contact is never two pointers.
//
// The sticks are drawn only once this player has shown they drive by touch: a finger on the
// screen, or a mouse press that took a stick (a press in a lower corner where no UI is). A
// keyboard or gamepad player never sees them; the press that reveals them already drives.

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/VirtualSticks.h"

namespace host {

class InputDevices {
 public:
  static constexpr const char* kViewDragX = "ViewDragX";
  static constexpr const char* kViewDragY = "ViewDragY";
  static constexpr const char* kViewZoom = "ViewZoom";
  static constexpr const char* kViewTurn = "ViewTurn";
  static constexpr const char* kViewZoomRate = "ViewZoomRate";
  // Wheel steps a pinch makes of doubling the fingers' spread: with the orbit view's step of 12 %
  // that halves its distance, so the picture grows about as the fingers part.
  static constexpr float kPinchSteps = 5.0f;

  InputDevices() = default;
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // One SDL event. Key edges go straight into input's queue; the rest updates device state.
  // Pointer positions are read against the current Screen size.
  void HandleEvent(const SDL_Event& event, InputState& input);
  // The axes the sticks drive; an empty name is driven by nothing.
  void SetStickAxes(StickAxes axes) { stickAxes_ = std::move(axes); }
  // Writes the stick axes (and the view's) from the current device state. Once per frame.
  void ApplyAxes(InputState& input);
  // Plays the rumble the game asked for since the last call on every open pad, when a pad is the
  // device in use (else it is dropped). Once per frame, after the tick.
  void PlayRumble(InputState& input);
  // Focus lost: every held key is released (and queued as released), the sticks let go, and the
  // UI's presses and drags end without clicks.
  void ReleaseAll(InputState& input);

  // Whether the on-screen sticks take pointers (off: they let go and read 0).
  void SetOnScreenSticks(bool on);
  bool onScreenSticks() const { return sticksOn_; }
  const VirtualSticks& sticks() const { return sticks_; }
  // True once a touch or a stick press has been seen (see above); from then on they are drawn.
  bool sticksRevealed() const { return sticksRevealed_; }
  void RevealSticks() { sticksRevealed_ = true; }
  // Lays the sticks out for a screen of this many pixels when that size changed; call every frame.
  void LayoutSticks(int width, int height);
  // Drawable pixels per window unit (high-DPI displays report mouse positions in window units).
  void SetPointerScale(const Vec2& scale) { pointerScale_ = scale; }

  int gamepadCount() const { return static_cast<int>(pads_.size()); }

  // Adds the controller mappings shipped in the content (kMappingsResource, SDL's text format, one
  // pad a line) to SDL's own database, after SDL's start-up has read its built-in one and the
  // player's SDL_GAMECONTROLLERCONFIG and SDL_GAMECONTROLLERCONFIG_FILE; the player's file is read
  // again afterwards, so the player's own mappings win over the shipped ones. Call once after the
  // game-controller subsystem starts, before the first events are polled. Returns the number of
  // shipped mappings for pads SDL had none for (-1: the file is unreadable).
  static constexpr const char* kMappingsResource = "ProjectSettings/GameControllers.txt";
  static int LoadControllerMappings();

  // The controls as the help panel lists them, one line each: the keys from the input's binding
  // table, then the pads, the view and the sticks.
  static std::vector<std::string> ControlsHelp(const InputState& input);
  // The same for a player on a gamepad (shown while a pad is the device in use): the sticks, the
  // buttons the input's actions are on, the view and the menus.
  static std::vector<std::string> GamepadHelp(const InputState& input);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;  // none when the events came without an open
    float leftX = 0.0f, leftY = 0.0f, rightY = 0.0f;  // shaped
    float rightX = 0.0f;                              // raw (the view applies its own dead zone)
    float leftTrigger = 0.0f, rightTrigger = 0.0f;    // 0..1
    bool trigger = false;                             // either trigger pressed past half way
    std::uint32_t buttons = 0;    // pad keys its buttons hold (bit i: Key::GamepadStart + i)
    std::uint32_t stickKeys = 0;  // direction keys its left stick holds, as those bits
  };
  static bool Moving(const Pad& pad);  // a stick off its dead zone or a trigger pressed
  bool Holds(Key k) const;  // a key or pad key these devices hold now
  // Queues the edges of the pad keys held by any pad since the last call.
  void SyncPadKeys(InputState& input);
  void ClosePad(SDL_JoystickID id, InputState& input);
  Vec2 PointerPixels(float windowX, float windowY) const;
  void OpenPad(int deviceIndex);
  void HandlePointer(const SDL_Event& e);
  // Right and middle buttons and the wheel away from the UI turn and zoom the view.
  bool HandleViewPointer(const SDL_Event& e);
  void ApplyViewAxes(InputState& input);
  // A finger that landed away from the sticks and the UI moved to `pixels`: alone it turns the
  // view, with another it pinches.
  void MoveViewFinger(SDL_FingerID finger, const Vec2& pixels);
  // A press: true when the UI takes it, false when a stick does or nothing hears it.
  bool PressTakenByUi(VirtualSticks::PointerId stickId, int uiId, const Vec2& pixels);

  std::array<bool, static_cast<std::size_t>(Key::Count)> held_{};
  std::map<SDL_JoystickID, Pad> pads_;
  std::uint32_t padKeys_ = 0;  // the pad keys held over every pad, as last queued
  StickAxes stickAxes_;
  VirtualSticks sticks_;
  bool sticksOn_ = true;
  bool sticksRevealed_ = false;
  int laidOutWidth_ = 0, laidOutHeight_ = 0;
  Vec2 pointerScale_{1.0f, 1.0f};
  Vec2 mousePixels_{0.0f};  // last known mouse position, where wheel steps scroll
  bool mouseOnUi_ = false;                 // the left button's press went to the UI
  std::map<SDL_FingerID, int> uiFingers_;  // fingers pressed on the UI -> their UI pointer ids (0, 1, ...)
  Uint32 viewButtons_ = 0;   // SDL button masks of the view-dragging buttons held
  Vec2 viewDrag_{0.0f};      // pixels dragged since the last ApplyAxes
  std::map<SDL_FingerID, Vec2> viewFingers_;  // fingers driving the view -> their last pixels
  float viewWheel_ = 0.0f;   // wheel steps since the last ApplyAxes
};

}  // namespace host
