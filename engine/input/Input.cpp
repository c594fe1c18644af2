/*
 * Turns queued key, focus and device events into per-frame input state, and answers questions
 * about keys, named actions and axes from it. The Queue methods only record; BeginFrame replays
 * the queue in order, sets the down, up and held arrays, then ramps the key-driven axes. Readers
 * therefore see one steady state between two BeginFrame calls, apart from values set directly,
 * such as SetAxis. The help functions build display text from the action table, and the Input
 * namespace forwards to the runtime's InputState.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Runtime.h"

namespace host {
namespace {
// Indexed by the numeric value of Key, so the order must follow the enum. The assertion below
// catches a missing or extra name, but not two swapped ones.
constexpr std::string_view kKeyNames[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "PageUp", "PageDown", "Home", "End", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "F11", "F12", "GamepadStart", "GamepadBack", "GamepadA", "GamepadB", "GamepadX", "GamepadY",
    "GamepadUp", "GamepadDown", "GamepadLeft", "GamepadRight",
    "GamepadLeftShoulder", "GamepadRightShoulder", "GamepadTrigger"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));
}  // namespace

// k must be a real key: Key::Count would index one past the end of the table.
std::string_view KeyName(Key k) { return kKeyNames[static_cast<std::size_t>(k)]; }

bool IsGamepadKey(Key k) { return k >= Key::GamepadStart && k < Key::Count; }

bool IsPadButton(Key k) { return IsGamepadKey(k) && !(k >= Key::GamepadUp && k <= Key::GamepadRight); }

// The match is exact and case-sensitive. Key::Count has no name here, so it can't come back from a
// lookup.
std::optional<Key> KeyFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

// The value stays until the axis is set again or Clear runs; BeginFrame does not reset it.
void InputState::SetAxis(std::string_view axis, float value) {
  axes_[std::string(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void InputState::QueueKeyDown(Key k) { queued_.push_back({k, true, false, std::nullopt}); }
void InputState::QueueKeyUp(Key k) { queued_.push_back({k, false, false, std::nullopt}); }
// Focus and device events carry Key::Count because they concern no key; a focus event reuses the
// down flag to mean focused.
void InputState::QueueFocus(bool focused) { queued_.push_back({Key::Count, focused, true, std::nullopt}); }
void InputState::QueueDeviceUsed(InputDevice device) { queued_.push_back({Key::Count, false, false, device}); }

void InputState::RequestRumble(float strength, float seconds) {
  // Written as negated comparisons so that NaN is rejected along with zero and negative values.
  if (!(strength > 0.0f) || !(seconds > 0.0f)) return;
  const RumbleRequest r{std::min(strength, 1.0f), seconds};
  // One request is pending at a time, and the larger strength times seconds wins. With 0.5 for 0.2
  // s waiting (0.1), a new 1.0 for 0.05 s (0.05) is dropped; a tie keeps the earlier one.
  if (!rumble_ || r.strength * r.seconds > rumble_->strength * rumble_->seconds) rumble_ = r;
}

// Taking the request also clears it, so each one is handed out once.
std::optional<RumbleRequest> InputState::TakeRumble() { return std::exchange(rumble_, std::nullopt); }

// Edges last one frame, so they are cleared before the queue is replayed. Focus and device events
// must be handled before Index is reached, since their key is Key::Count.
void InputState::BeginFrame(float dt) {
  down_.fill(false);
  up_.fill(false);
  focusLost_ = false;
  for (const Event& e : queued_) {
    if (e.focus) {
      // Set only on the change from focused to unfocused. It stays set for the frame even if a
      // later event in the same queue restores focus.
      if (focused_ && !e.down) focusLost_ = true;
      focused_ = e.down;
      continue;
    }
    if (e.device) {
      lastDevice_ = *e.device;
      continue;
    }
    const std::size_t i = Index(e.key);
    if (e.down) {
      lastDevice_ = IsGamepadKey(e.key) ? InputDevice::Gamepad : InputDevice::Keyboard;
      // A repeated down for a held key makes no new edge. A press and release within one queue
      // sets both down_ and up_ and leaves held_ false, so a quick tap is still seen.
      if (!held_[i]) down_[i] = true;
      held_[i] = true;
    } else {
      if (held_[i]) up_[i] = true;
      held_[i] = false;
    }
  }
  queued_.clear();

  // Runs after the replay so the ramps follow this frame's keys. With the default settings and dt
  // 0.02 the step is 0.05, so fine control reaches its 0.25 in five frames. Pressing a fine key at
  // full speed ramps down to 0.25 rather than jumping.
  const float scale = fineControl() ? control_.fineFactor : 1.0f;
  for (auto& [axis, value] : keyAxes_) value = RampTowards(value, KeyDirection(axis) * scale, dt, control_.rampSeconds);
}

// Drops the input state but keeps the configuration: key bindings, tuning, actions and fine keys
// survive. The ramps are zeroed in place because keyAxes_ must keep one entry per bound axis.
void InputState::Clear() {
  axes_.clear();
  queued_.clear();
  held_.fill(false);
  down_.fill(false);
  up_.fill(false);
  focused_ = true;
  focusLost_ = false;
  for (auto& ramp : keyAxes_) ramp.second = 0.0f;
  deviceFine_ = false;
  lastDevice_ = InputDevice::Keyboard;
  rumble_.reset();
}

// Several bindings may name the same axis, yet they share one ramp, so each axis name is added
// once. Replacing the bindings restarts the ramps from zero.
void InputState::SetKeyAxes(std::vector<KeyAxisBinding> bindings) {
  keyBindings_ = std::move(bindings);
  keyAxes_.clear();
  for (const KeyAxisBinding& b : keyBindings_)
    if (std::none_of(keyAxes_.begin(), keyAxes_.end(), [&](const auto& r) { return r.first == b.axis; }))
      keyAxes_.emplace_back(b.axis, 0.0f);
}

std::vector<Key> InputState::DefaultFineKeys() {
  std::vector<Key> keys;
  keys.push_back(Key::LeftShift);
  keys.push_back(Key::RightShift);
  keys.push_back(Key::GamepadTrigger);
  return keys;
}

bool InputState::fineControl() const {
  return deviceFine_ || std::any_of(fineKeys_.begin(), fineKeys_.end(), [&](Key k) { return k != Key::Count && GetKey(k); });
}

// Gives -1, 0 or 1. Opposite keys held together cancel to 0, and two plus keys for the same axis
// still give 1, as bindings are combined with or, not added.
float InputState::KeyDirection(std::string_view axis) const {
  const bool chord = GetKey(Key::LeftAlt) || GetKey(Key::RightAlt);
  bool minus = false, plus = false;
  for (const KeyAxisBinding& b : keyBindings_) {
    if (b.axis != axis) continue;
    // A remapped table may pair a letter with a key that is not one: only the letter waits for Alt.
    const auto drives = [&](Key k) { return k != Key::Count && GetKey(k) && !(b.letters && chord && IsLetter(k)); };
    minus = minus || drives(b.minus);
    plus = plus || drives(b.plus);
  }
  return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
}

// Tuning is applied on reading and the stored ramp stays untuned, so a changed setting shows at
// once without disturbing the ramp. An axis with no binding reads 0.
float InputState::KeyAxis(std::string_view axis) const {
  for (const auto& [name, value] : keyAxes_)
    if (name == axis) return Tuned(axis, value);
  return 0.0f;
}

void InputState::SetAxisTuning(std::string_view axis, const AxisTuning& tuning) { tuning_[std::string(axis)] = tuning; }

AxisTuning InputState::axisTuning(std::string_view axis) const {
  const auto it = tuning_.find(std::string(axis));
  return it == tuning_.end() ? AxisTuning{} : it->second;
}

// The clamp comes last, so sensitivity changes the response but not the limit: at sensitivity 2,
// 0.25 becomes 0.5 and 0.75 becomes 1, not 1.5.
float InputState::Tuned(std::string_view axis, float value) const {
  const AxisTuning t = axisTuning(axis);
  return std::clamp(value * t.sensitivity * (t.invert ? -1.0f : 1.0f), -1.0f, 1.0f);
}

// The first action with the name wins. The pointer leads into actions_, so don't hold it across a
// change to that list.
const InputAction* InputState::FindAction(std::string_view name) const {
  for (const InputAction& a : actions_)
    if (a.name == name) return &a;
  return nullptr;
}

// Shared by the three queries below, which differ only in the array they pass. An unknown action
// counts as not pressed.
bool InputState::AnyActionKey(std::string_view action, const std::array<bool, kKeys>& state) const {
  const InputAction* a = FindAction(action);
  if (!a) return false;
  // Alt + a letter is a chord, not the letter's action.
  const bool chord = GetKey(Key::LeftAlt) || GetKey(Key::RightAlt);
  return std::any_of(a->keys.begin(), a->keys.end(),
                     [&](Key k) { return k != Key::Count && state[Index(k)] && !(chord && IsLetter(k)); });
}

bool InputState::GetActionDown(std::string_view action) const { return AnyActionKey(action, down_); }
// True when one of the action's keys was released, even if another of its keys is still held.
bool InputState::GetActionUp(std::string_view action) const { return AnyActionKey(action, up_); }
bool InputState::GetAction(std::string_view action) const { return AnyActionKey(action, held_); }

// With several keys pressed in one frame, the lowest in enum order is returned, not the earliest
// pressed.
std::optional<Key> InputState::FirstKeyDown() const {
  for (std::size_t i = 0; i < kKeys; ++i)
    if (down_[i]) return static_cast<Key>(i);
  return std::nullopt;
}

bool IsLetter(Key k) { return k >= Key::A && k <= Key::Z; }

std::string KeyLabel(Key k) {
  // Digits are worked out by offset, which needs Alpha0 to Alpha9 to be consecutive: Alpha3 gives
  // '0' + 3, so "3".
  if (k >= Key::Alpha0 && k <= Key::Alpha9) return std::string(1, static_cast<char>('0' + (static_cast<int>(k) - static_cast<int>(Key::Alpha0))));
  switch (k) {
    case Key::LeftArrow: return "Left";
    case Key::RightArrow: return "Right";
    case Key::UpArrow: return "Up";
    case Key::DownArrow: return "Down";
    case Key::LeftShift: return "Left Shift";
    case Key::RightShift: return "Right Shift";
    case Key::LeftControl: return "Left Ctrl";
    case Key::RightControl: return "Right Ctrl";
    case Key::LeftAlt: return "Left Alt";
    case Key::RightAlt: return "Right Alt";
    case Key::PageUp: return "Page Up";
    case Key::PageDown: return "Page Down";
    case Key::Return: return "Enter";
    case Key::GamepadStart: return "Start";
    case Key::GamepadBack: return "Back";
    case Key::GamepadA: return "A";
    case Key::GamepadB: return "B";
    case Key::GamepadX: return "X";
    case Key::GamepadY: return "Y";
    case Key::GamepadUp: return "D-pad up";
    case Key::GamepadDown: return "D-pad down";
    case Key::GamepadLeft: return "D-pad left";
    case Key::GamepadRight: return "D-pad right";
    case Key::GamepadLeftShoulder: return "LB";
    case Key::GamepadRightShoulder: return "RB";
    case Key::GamepadTrigger: return "Trigger";
    case Key::Count: return "";
    // Letters, function keys and others whose table name already reads well are shown as they are.
    default: return std::string(KeyName(k));
  }
}

// Actions sharing a caption are merged into one line, grouped by key slot. Two actions captioned
// "Move" with keys A, LeftArrow and D, RightArrow give "Move: A / D or Left / Right".
std::vector<std::string> ActionHelpLines(const std::vector<InputAction>& actions) {
  std::vector<std::string> captions;
  for (const InputAction& a : actions)
    if (!a.help.empty() && std::find(captions.begin(), captions.end(), a.help) == captions.end()) captions.push_back(a.help);
  std::vector<std::string> lines;
  for (const std::string& caption : captions) {
    // The longest key list sets the slot count; actions with fewer keys simply drop out of the
    // later groups.
    std::size_t slots = 0;
    for (const InputAction& a : actions)
      if (a.help == caption) slots = std::max(slots, a.keys.size());
    std::string keys;
    for (std::size_t slot = 0; slot < slots; ++slot) {
      std::string group;
      for (const InputAction& a : actions) {
        if (a.help != caption || slot >= a.keys.size() || a.keys[slot] == Key::Count || IsGamepadKey(a.keys[slot])) continue;
        group += (group.empty() ? "" : " / ") + KeyLabel(a.keys[slot]);
      }
      if (!group.empty()) keys += (keys.empty() ? "" : " or ") + group;
    }
    lines.push_back(caption + ": " + (keys.empty() ? "no key" : keys));
  }
  return lines;
}

// Unlike the keyboard lines, these are not merged: each action with pad help gives one line for
// its first gamepad key, or none if it has no such key.
std::vector<std::string> PadHelpLines(const std::vector<InputAction>& actions) {
  std::vector<std::string> lines;
  for (const InputAction& a : actions) {
    if (a.padHelp.empty()) continue;
    for (Key k : a.keys)
      if (IsGamepadKey(k)) {
        lines.push_back(KeyLabel(k) + ": " + a.padHelp);
        break;
      }
  }
  return lines;
}

// An empty result means either that the action is unknown or that it has no gamepad key.
std::string PadButtonLabel(const InputState& input, std::string_view action) {
  if (const InputAction* a = input.FindAction(action))
    for (Key k : a->keys)
      if (IsGamepadKey(k)) return KeyLabel(k);
  return {};
}

// The stronger source wins instead of the two being summed: keys at -1 beat a set value of 0.4,
// and a tie goes to the set value. Tuning is applied here to the key part only.
float InputState::GetAxis(std::string_view axis) const {
  float set = 0.0f;
  for (const auto& [k, v] : axes_)
    if (k == axis) set = v;
  const float keys = KeyAxis(axis);
  return std::fabs(keys) > std::fabs(set) ? keys : set;
}

namespace Input {
float GetAxis(std::string_view axis) { return RT().input().GetAxis(axis); }
bool GetKey(Key k) { return RT().input().GetKey(k); }
bool GetKeyDown(Key k) { return RT().input().GetKeyDown(k); }
bool GetKeyUp(Key k) { return RT().input().GetKeyUp(k); }
bool GetActionDown(std::string_view action) { return RT().input().GetActionDown(action); }
bool GetAction(std::string_view action) { return RT().input().GetAction(action); }
bool FocusLost() { return RT().input().focusLost(); }
bool UsingGamepad() { return RT().input().usingGamepad(); }
void Rumble(float strength, float seconds) { RT().input().RequestRumble(strength, seconds); }
}  // namespace Input

}  // namespace host
