#pragma once
// Input: named virtual axes in -1..1 and keyboard keys. The front end (or a test, or a replayed
// timeline) feeds it; components read it. Key edges are latched once per frame, in the frame's
// input phase, so what a component sees does not depend on when the events arrived.
//
// Keys can drive axes too, through a binding table the game installs (SetKeyAxes): a bound axis
// ramps towards the held keys' direction as a step controller does (AxisControl.h), at the fine
// factor of full speed while fine control is held (a fine-control key, Shift unless the game says
// otherwise, or a device's own fine-control button through SetFineControl). Because the keys come
// through the key queue, a window's keyboard and a replayed timeline's key events move the axes
// alike. An axis reads the larger in magnitude of the value set on it and the value its keys give.
//
// The player's tuning of an axis (inverted, a sensitivity) applies to what the player's hands give:
// the key ramps here, and the devices' sticks through Tuned. Values set by code (a timeline's axis
// events, the autopilot) are taken as they are.
//
// Actions: the game's named key actions ("Pause", "Grab", ...), each with the keys that trigger
// it, installed with SetActions; components ask for an action rather than a key, so remapping a
// key moves every reader at once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/input/AxisControl.h"

namespace host {

enum class Key : std::uint8_t {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  PageUp, PageDown, Home, End, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  // Any pad's buttons. Up, Down, Left and Right are its d-pad or its left stick pushed most of the
  // way (both at once count once), so menus step the same either way. GamepadTrigger is held while
  // either trigger is pressed past half way.
  GamepadStart, GamepadBack, GamepadA, GamepadB, GamepadX, GamepadY,
  GamepadUp, GamepadDown, GamepadLeft, GamepadRight,
  GamepadLeftShoulder, GamepadRightShoulder, GamepadTrigger,
  Count
};

std::string_view KeyName(Key k);
bool IsGamepadKey(Key k);
// A pad key the player may give an action: any but the d-pad's directions, which step menus.
bool IsPadButton(Key k);
// Accepts the names KeyName gives ("W", "LeftAlt", "Space", "Alpha1", ...).
std::optional<Key> KeyFromName(std::string_view name);

// The kind of device the player used last: prompts and help name its buttons.
enum class InputDevice : std::uint8_t { Keyboard, Gamepad };  // Keyboard: keyboard, mouse or touch

// A rumble the game asks the pads for: strength 0..1 for seconds of real time.
struct RumbleRequest {
  float strength = 0.0f;
  float seconds = 0.0f;
};

// One pair of keys driving one axis: minus gives -1, plus +1, both or neither 0.
struct KeyAxisBinding {
  std::string axis;
  Key minus = Key::Count;
  Key plus = Key::Count;
  // Letter keys drive nothing while an Alt key is held: Alt + letter is a chord, not a move.
  bool letters = false;
};

// The axes a device's two sticks drive (a gamepad's and the on-screen ones): the game names them.
struct StickAxes {
  std::string leftX;   // left stick across
  std::string leftY;   // left stick away from the player (+)
  std::string rightY;  // right stick away from the player (+)
};

// How the player wants an axis: the share of the hands' push it gets, and its sense.
struct AxisTuning {
  float sensitivity = 1.0f;  // the result is clamped to -1..1
  bool invert = false;
};

// One thing the player does with a key, as the game's binding table names it.
struct InputAction {
  std::string name;        // "Pause", "HoistUp", ...
  std::vector<Key> keys;   // any of them triggers it (a pad's buttons too); Key::Count is an empty slot
  std::string help;        // the help panel's line it is listed on ("" for none)
  std::string padHelp;     // what it does as the pad player's help names it ("" for none)
  friend bool operator==(const InputAction&, const InputAction&) = default;
};

// A key as a player reads it on the keyboard or the pad ("Left", "Page Up", "Left Shift", "1", "A", "LB").
std::string KeyLabel(Key k);
bool IsLetter(Key k);
// The help panel's lines for a table: actions sharing a help line are listed together in table
// order, "Slew the boom: A / D or Left / Right" (the first keys of each, then the second keys);
// the pad's buttons are left to the pad's lines.
std::vector<std::string> ActionHelpLines(const std::vector<InputAction>& actions);
// The pad player's lines for the actions on a pad button, "A: grab or release".
std::vector<std::string> PadHelpLines(const std::vector<InputAction>& actions);
// The label of the first pad button the action is on ("" when none is), for prompts.
class InputState;
std::string PadButtonLabel(const InputState& input, std::string_view action);

// When the on-screen sticks are drawn: once the player has shown they drive by touch, always (in
// the scenes that offer them), or never.
enum class StickMode : std::int32_t { Auto = 0, Always = 1, Never = 2 };

class InputState {
 public:
  // A key edge or focus change queued for the next frame.
  struct Event {
    Key key;
    bool down;
    bool focus = false;  // a focus change (down: gained) rather than a key
    std::optional<InputDevice> device;  // a device used rather than a key
  };

  // Feeding side.
  void SetAxis(std::string_view axis, float value);  // clamped to -1..1
  void QueueKeyDown(Key k);
  void QueueKeyUp(Key k);
  // The application gained or lost the player's attention (window focus, sent to the background).
  void QueueFocus(bool focused);
  // The player used this kind of device (a stick moved, a pointer pressed); key presses note
  // their own kind. Latched with the keys.
  void QueueDeviceUsed(InputDevice device);
  // Latches queued key events into this frame's edges and moves the key-driven axes on by dt
  // seconds (game time: nothing ramps while the game is paused). Called by the frame loop.
  void BeginFrame(float dt = 0.0f);
  // Forgets every axis value and key state; the binding table, the actions and the player's
  // tuning stay.
  void Clear();

  // The keys that drive axes (empty: keys drive nothing). Replaces the table; ramps restart at 0.
  void SetKeyAxes(std::vector<KeyAxisBinding> bindings);
  const std::vector<KeyAxisBinding>& keyAxes() const { return keyBindings_; }
  void SetAxisControl(const AxisControlSettings& s) { control_ = s; }
  const AxisControlSettings& axisControl() const { return control_; }
  // A device's fine-control button (a gamepad trigger); the fine-control keys count without it.
  void SetFineControl(bool held) { deviceFine_ = held; }
  bool fineControl() const;
  bool deviceFineControl() const { return deviceFine_; }

  // What has been fed since the last frame, for a recorder: the queued edges, and every axis value
  // set (not what keys add). DiscardQueued drops the edges unheard (a replay being watched keeps
  // the player's keys out).
  const std::vector<Event>& queued() const { return queued_; }
  const std::unordered_map<std::string, float>& setAxes() const { return axes_; }
  void DiscardQueued() { queued_.clear(); }
  // Every axis value set reads 0 again (what keys add is theirs).
  void ZeroSetAxes() {
    for (auto& [axis, value] : axes_) value = 0.0f;
  }
  // The keys that hold fine control (by default either Shift and the pad's trigger).
  void SetFineKeys(std::vector<Key> keys) { fineKeys_ = std::move(keys); }
  const std::vector<Key>& fineKeys() const { return fineKeys_; }

  void SetAxisTuning(std::string_view axis, const AxisTuning& tuning);
  AxisTuning axisTuning(std::string_view axis) const;
  // A value the player's hands give an axis, as the player tuned that axis.
  float Tuned(std::string_view axis, float value) const;

  // The player's choice for the on-screen sticks; the window front end follows it.
  void SetStickMode(StickMode m) { stickMode_ = m; }
  StickMode stickMode() const { return stickMode_; }

  // The game's actions (replaces the table; keys held stay held).
  void SetActions(std::vector<InputAction> actions) { actions_ = std::move(actions); }
  const std::vector<InputAction>& actions() const { return actions_; }
  const InputAction* FindAction(std::string_view name) const;

  // Reading side.
  float GetAxis(std::string_view axis) const;
  // The part of an axis its keys give now.
  float KeyAxis(std::string_view axis) const;
  bool GetKey(Key k) const { return held_[Index(k)]; }
  bool GetKeyDown(Key k) const { return down_[Index(k)]; }
  bool GetKeyUp(Key k) const { return up_[Index(k)]; }
  // Any of the action's keys went down (up) this frame; one of them is held.
  bool GetActionDown(std::string_view action) const;
  bool GetActionUp(std::string_view action) const;
  bool GetAction(std::string_view action) const;
  // The first key (in Key order) that went down this frame, if any.
  std::optional<Key> FirstKeyDown() const;
  bool hasFocus() const { return focused_; }
  // The kind of device of the latest key press or device use latched.
  InputDevice lastDevice() const { return lastDevice_; }
  bool usingGamepad() const { return lastDevice_ == InputDevice::Gamepad; }

  // Output to the pads: the game asks for a rumble; the front end takes it once a frame and plays
  // it on the pad in use. Until taken, the strongest request stands (headless, nothing takes it).
  void RequestRumble(float strength, float seconds);
  std::optional<RumbleRequest> TakeRumble();
  // The focus went in this frame (edges latched like keys).
  bool focusLost() const { return focusLost_; }

 private:
  static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
  static std::vector<Key> DefaultFineKeys();  // either Shift, GamepadTrigger
  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  bool AnyActionKey(std::string_view action, const std::array<bool, kKeys>& state) const;
  // Where the held keys push an axis: -1, 0 or +1 before fine control.
  float KeyDirection(std::string_view axis) const;

  std::unordered_map<std::string, float> axes_;
  std::vector<KeyAxisBinding> keyBindings_;
  std::vector<std::pair<std::string, float>> keyAxes_;  // one ramp per bound axis, in table order
  AxisControlSettings control_;
  std::vector<Key> fineKeys_ = DefaultFineKeys();
  std::unordered_map<std::string, AxisTuning> tuning_;
  std::vector<InputAction> actions_;
  bool deviceFine_ = false;
  StickMode stickMode_ = StickMode::Auto;
  std::vector<Event> queued_;
  std::array<bool, kKeys> held_{};
  std::array<bool, kKeys> down_{};
  std::array<bool, kKeys> up_{};
  bool focused_ = true;
  bool focusLost_ = false;
  InputDevice lastDevice_ = InputDevice::Keyboard;
  std::optional<RumbleRequest> rumble_;
};

// The current runtime's input, for components.
namespace Input {
float GetAxis(std::string_view axis);
bool GetKey(Key k);
bool GetKeyDown(Key k);
bool GetKeyUp(Key k);
bool GetActionDown(std::string_view action);
bool GetAction(std::string_view action);
// The application lost focus this frame.
bool FocusLost();
// The player's latest input came from a gamepad.
bool UsingGamepad();
// A short rumble of the pad in use, strength 0..1; nothing without one (or headless).
void Rumble(float strength, float seconds);
}  // namespace Input

}  // namespace host
