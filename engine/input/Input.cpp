#include "engine/input/Input.h"

#include <algorithm>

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
    "F11", "F12", "GamepadStart"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));
}  // namespace

std::string_view KeyName(Key k) { return kKeyNames[static_cast<std::size_t>(k)]; }

std::optional<Key> KeyFromName(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
    if (kKeyNames[i] == name) return static_cast<Key>(i);
  return std::nullopt;
}

void InputState::SetAxis(std::string_view axis, float value) {
  axes_[std::string(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void InputState::QueueKeyDown(Key k) { queued_.push_back({k, true}); }
void InputState::QueueKeyUp(Key k) { queued_.push_back({k, false}); }
void InputState::QueueFocus(bool focused) { queued_.push_back({Key::Count, focused, true}); }

void InputState::BeginFrame() {
  down_.fill(false);
  up_.fill(false);
  focusLost_ = false;
  for (const Event& e : queued_) {
    if (e.focus) {
      if (focused_ && !e.down) focusLost_ = true;
      focused_ = e.down;
      continue;
    }
    const std::size_t i = Index(e.key);
    if (e.down) {
      if (!held_[i]) down_[i] = true;
      held_[i] = true;
    } else {
      if (held_[i]) up_[i] = true;
      held_[i] = false;
    }
  }
  queued_.clear();
}

void InputState::Clear() {
  axes_.clear();
  queued_.clear();
  held_.fill(false);
  down_.fill(false);
  up_.fill(false);
  focused_ = true;
  focusLost_ = false;
}

float InputState::GetAxis(std::string_view axis) const {
  for (const auto& [k, v] : axes_)
    if (k == axis) return v;
  return 0.0f;
}

namespace Input {
float GetAxis(std::string_view axis) { return RT().input().GetAxis(axis); }
bool GetKey(Key k) { return RT().input().GetKey(k); }
bool GetKeyDown(Key k) { return RT().input().GetKeyDown(k); }
bool GetKeyUp(Key k) { return RT().input().GetKeyUp(k); }
bool FocusLost() { return RT().input().focusLost(); }
}  // namespace Input

}  // namespace host
