#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Runtime.h"

namespace host {
namespace {
constexpr std::string_view kKeyNames[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "PageUp", "PageDown", "Home", "End", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "F11", "F12", "GamepadStart", "GamepadBack", "GamepadA", "GamepadB", "GamepadX", "GamepadY",
    "GamepadUp", "GamepadDown", "GamepadLeft", "GamepadRight"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));
}  // namespace

std::string_view KeyName(Key k) { return kKeyNames[static_cast<std::size_t>(k)]; }

bool IsGamepadKey(Key k) { return k >= Key::GamepadStart && k < Key::Count; }

std::optional<Key> KeyFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

void InputState::SetAxis(std::string_view axis, float value) {
  axes_[std::string(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void InputState::QueueKeyDown(Key k) { queued_.push_back({k, true, false, std::nullopt}); }
void InputState::QueueKeyUp(Key k) { queued_.push_back({k, false, false, std::nullopt}); }
void InputState::QueueFocus(bool focused) { queued_.push_back({Key::Count, focused, true, std::nullopt}); }
void InputState::QueueDeviceUsed(InputDevice device) { queued_.push_back({Key::Count, false, false, device}); }

void InputState::RequestRumble(float strength, float seconds) {
  if (!(strength > 0.0f) || !(seconds > 0.0f)) return;
  const RumbleRequest r{std::min(strength, 1.0f), seconds};
  if (!rumble_ || r.strength * r.seconds > rumble_->strength * rumble_->seconds) rumble_ = r;
}

std::optional<RumbleRequest> InputState::TakeRumble() { return std::exchange(rumble_, std::nullopt); }

void InputState::BeginFrame(float dt) {
  down_.fill(false);
  up_.fill(false);
  focusLost_ = false;
  for (const Event& e : queued_) {
    if (e.focus) {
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
      if (!held_[i]) down_[i] = true;
      held_[i] = true;
    } else {
      if (held_[i]) up_[i] = true;
      held_[i] = false;
    }
  }
  queued_.clear();

  const float scale = fineControl() ? control_.fineFactor : 1.0f;
  for (auto& [axis, value] : keyAxes_) value = RampTowards(value, KeyDirection(axis) * scale, dt, control_.rampSeconds);
}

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

void InputState::SetKeyAxes(std::vector<KeyAxisBinding> bindings) {
  keyBindings_ = std::move(bindings);
  keyAxes_.clear();
  for (const KeyAxisBinding& b : keyBindings_)
    if (std::none_of(keyAxes_.begin(), keyAxes_.end(), [&](const auto& r) { return r.first == b.axis; }))
      keyAxes_.emplace_back(b.axis, 0.0f);
}

bool InputState::fineControl() const {
  return deviceFine_ || GetKey(Key::LeftShift) || GetKey(Key::RightShift);
}

float InputState::KeyDirection(std::string_view axis) const {
  const bool letters = !GetKey(Key::LeftAlt) && !GetKey(Key::RightAlt);
  bool minus = false, plus = false;
  for (const KeyAxisBinding& b : keyBindings_) {
    if (b.axis != axis || (b.letters && !letters)) continue;
    minus = minus || (b.minus != Key::Count && GetKey(b.minus));
    plus = plus || (b.plus != Key::Count && GetKey(b.plus));
  }
  return (plus ? 1.0f : 0.0f) - (minus ? 1.0f : 0.0f);
}

float InputState::KeyAxis(std::string_view axis) const {
  for (const auto& [name, value] : keyAxes_)
    if (name == axis) return value;
  return 0.0f;
}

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
bool FocusLost() { return RT().input().focusLost(); }
bool UsingGamepad() { return RT().input().usingGamepad(); }
void Rumble(float strength, float seconds) { RT().input().RequestRumble(strength, seconds); }
}  // namespace Input

}  // namespace host
