#include "engine/render/InputDevices.h"

#include <SDL_hints.h>
#include <SDL_rwops.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/KeyMapping.h"
#include "engine/ui/EventSystem.h"
#include "engine/scene/Screen.h"

namespace host {
namespace {

// The pointer id of the mouse among finger ids.
constexpr VirtualSticks::PointerId kMousePointer = VirtualSticks::kNoPointer + 1;

float StickValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

float Larger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }

// A pad key's bit in Pad::buttons and Pad::stickKeys.
std::uint32_t PadBit(Key k) { return 1u << (static_cast<unsigned>(k) - static_cast<unsigned>(Key::GamepadStart)); }
constexpr unsigned kPadKeys = static_cast<unsigned>(Key::Count) - static_cast<unsigned>(Key::GamepadStart);
static_assert(kPadKeys <= 32, "the pad keys fit a bit mask");

std::optional<Key> PadKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_START: return Key::GamepadStart;
    case SDL_CONTROLLER_BUTTON_BACK: return Key::GamepadBack;
    case SDL_CONTROLLER_BUTTON_A: return Key::GamepadA;
    case SDL_CONTROLLER_BUTTON_B: return Key::GamepadB;
    case SDL_CONTROLLER_BUTTON_X: return Key::GamepadX;
    case SDL_CONTROLLER_BUTTON_Y: return Key::GamepadY;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::GamepadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::GamepadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::GamepadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::GamepadRight;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::GamepadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::GamepadRightShoulder;
    default: return std::nullopt;
  }
}

// The left stick steps a menu once pushed this far (of full), and lets go below kStickStepOff, so
// a thumb resting near the threshold does not step twice.
constexpr float kStickStepOn = 0.6f;
constexpr float kStickStepOff = 0.4f;

// The direction bits of one stick axis: `minus` held below -on, `plus` above +on, each kept until
// back inside off.
std::uint32_t StickSteps(std::uint32_t held, float value, Key minus, Key plus) {
  const std::uint32_t m = PadBit(minus), p = PadBit(plus);
  if (value <= -kStickStepOn) return (held & ~p) | m;
  if (value >= kStickStepOn) return (held & ~m) | p;
  if (value > -kStickStepOff) held &= ~m;
  if (value < kStickStepOff) held &= ~p;
  return held;
}

// How long the pads' rumble lasts at most, and their two motors' share of the strength: the heavy
// motor carries the knock, the light one its edge.
constexpr float kMaxRumbleSeconds = 1.0f;
constexpr float kLightMotorShare = 0.5f;

// The UI's event system, none when no runtime is current (device tests, shutdown).
EventSystem* CurrentEventSystem() { return Runtime::Current() ? &EventSystem::Current() : nullptr; }

}  // namespace

InputDevices::~InputDevices() {
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerClose(pad.controller);
}

std::vector<std::string> InputDevices::ControlsHelp(const InputState& input) {
  std::vector<std::string> lines = ActionHelpLines(input.actions());
  for (const char* line : {
           "Gamepad: left stick slews and runs the trolley, right stick hoists",
           "Orbit view: right-drag or right stick turns it, wheel or triggers zoom",
           "Touch or mouse: drag in the lower corners (on-screen sticks)",
           "Touch: drag on the site turns the view, pinch zooms",
       })
    lines.emplace_back(line);
  return lines;
}

std::vector<std::string> InputDevices::GamepadHelp(const InputState& input) {
  std::vector<std::string> lines = {
      "Slew the boom: left stick left / right",
      "Trolley out / in: left stick up / down",
      "Hook up / down: right stick up / down",
  };
  for (std::string& line : PadHelpLines(input.actions())) lines.push_back(std::move(line));
  for (const char* line : {
           "Orbit view: right stick turns it, triggers zoom",
           "Menus: d-pad or left stick moves, A presses, B goes back",
           "Back: this help",
       })
    lines.emplace_back(line);
  return lines;
}

int InputDevices::LoadControllerMappings() {
  int shipped = 0;
  if (const std::optional<std::filesystem::path> file = Resources::Resolve(kMappingsResource)) {
    SDL_RWops* rw = SDL_RWFromFile(file->string().c_str(), "rb");
    shipped = rw ? SDL_GameControllerAddMappingsFromRW(rw, 1) : -1;
    if (shipped < 0) log::Warning("The gamepad mappings '{}' could not be read: {}", file->string(), SDL_GetError());
  }
  // SDL read the player's file before ours; read it again so the player's mappings stand.
  if (const char* own = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE); own && *own) {
    if (SDL_GameControllerAddMappingsFromFile(own) < 0)
      log::Warning("The gamepad mappings in SDL_GAMECONTROLLERCONFIG_FILE '{}' could not be read: {}", own, SDL_GetError());
  }
  log::Info("Gamepads: SDL's database has {} mappings ({} new from the game's content)", SDL_GameControllerNumMappings(),
            std::max(shipped, 0));
  return shipped;
}

Vec2 InputDevices::PointerPixels(float windowX, float windowY) const {
  const float x = windowX * pointerScale_.x;
  const float yDown = windowY * pointerScale_.y;
  return Vec2(x, static_cast<float>(Screen::height()) - yDown);
}

void InputDevices::OpenPad(int deviceIndex) {
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    log::Warning("A gamepad was plugged in but could not be opened: {}", SDL_GetError());
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (pads_.count(id) && pads_[id].controller) {
    SDL_GameControllerClose(c);  // already open (SDL reports pads present at start-up too)
    return;
  }
  pads_[id].controller = c;
  const char* name = SDL_GameControllerName(c);
  log::Info("Gamepad connected: {}", name ? name : "unnamed");
}

bool InputDevices::Moving(const Pad& pad) {
  return pad.leftX != 0.0f || pad.leftY != 0.0f || pad.rightY != 0.0f || ShapeStick(pad.rightX) != 0.0f || pad.trigger;
}

void InputDevices::ClosePad(SDL_JoystickID id, InputState& input) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  if (it->second.controller) SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  SyncPadKeys(input);  // what it held is let go now, not when it comes back
  log::Info("Gamepad disconnected");
}

void InputDevices::SyncPadKeys(InputState& input) {
  std::uint32_t held = 0;
  for (const auto& [id, pad] : pads_) held |= pad.buttons | pad.stickKeys | (pad.trigger ? PadBit(Key::GamepadTrigger) : 0u);
  const std::uint32_t changed = held ^ padKeys_;
  padKeys_ = held;
  for (unsigned i = 0; i < kPadKeys; ++i) {
    const Key k = static_cast<Key>(static_cast<unsigned>(Key::GamepadStart) + i);
    if (!(changed & PadBit(k))) continue;
    if (held & PadBit(k)) input.QueueKeyDown(k);
    else input.QueueKeyUp(k);
  }
}

void InputDevices::PlayRumble(InputState& input) {
  const std::optional<RumbleRequest> r = input.TakeRumble();
  if (!r || !input.usingGamepad()) return;
  const float strength = std::clamp(r->strength, 0.0f, 1.0f);
  const auto heavy = static_cast<Uint16>(strength * 65535.0f);
  const auto light = static_cast<Uint16>(strength * kLightMotorShare * 65535.0f);
  const auto ms = static_cast<Uint32>(std::clamp(r->seconds, 0.0f, kMaxRumbleSeconds) * 1000.0f);
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerRumble(pad.controller, heavy, light, ms);  // a pad without motors ignores it
}

void InputDevices::HandleEvent(const SDL_Event& e, InputState& input) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const std::optional<Key> k = KeyFromSdl(e.key.keysym.sym);
      if (!k) return;
      const bool down = e.type == SDL_KEYDOWN;
      held_[static_cast<std::size_t>(*k)] = down;
      if (e.key.repeat) return;
      if (down) input.QueueKeyDown(*k);
      else input.QueueKeyUp(*k);
      return;
    }
    case SDL_CONTROLLERDEVICEADDED:
      OpenPad(e.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      ClosePad(e.cdevice.which, input);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const std::optional<Key> k = PadKey(e.cbutton.button);
      if (!k) return;
      Pad& pad = pads_[e.cbutton.which];
      if (e.type == SDL_CONTROLLERBUTTONDOWN) pad.buttons |= PadBit(*k);
      else pad.buttons &= ~PadBit(*k);
      SyncPadKeys(input);
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad& pad = pads_[e.caxis.which];
      const float raw = StickValue(e.caxis.value);
      const float v = ShapeStick(raw);
      const bool wasMoving = Moving(pad);
      // SDL's stick y grows downwards; pushing a stick away from you is +1 here.
      // A trigger is fine control for the crane and, in the orbit view, its zoom as well.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) pad.leftTrigger = raw;
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) pad.rightTrigger = raw;
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        pad.leftX = v;
        pad.stickKeys = StickSteps(pad.stickKeys, raw, Key::GamepadLeft, Key::GamepadRight);
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        pad.leftY = -v;
        pad.stickKeys = StickSteps(pad.stickKeys, -raw, Key::GamepadDown, Key::GamepadUp);
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) pad.rightY = -v;
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX) pad.rightX = raw;
      pad.trigger = pad.leftTrigger > 0.5f || pad.rightTrigger > 0.5f;
      if (Moving(pad) && !wasMoving) input.QueueDeviceUsed(InputDevice::Gamepad);
      SyncPadKeys(input);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
      input.QueueDeviceUsed(InputDevice::Keyboard);  // a pointer player reads the keyboard's prompts
      HandlePointer(e);
      return;
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      HandlePointer(e);
      return;
    default:
      return;
  }
}

bool InputDevices::PressTakenByUi(VirtualSticks::PointerId stickId, int uiId, const Vec2& pixels) {
  EventSystem* ui = CurrentEventSystem();
  // UI that catches touches wins over a stick beneath it: a button in a lower corner must work.
  if (ui && ui->IsPointerOverUi(pixels)) {
    ui->PointerDown(uiId, pixels);
    return true;
  }
  if (sticksOn_ && sticks_.PointerDown(stickId, pixels)) {
    sticksRevealed_ = true;
    return false;
  }
  if (!ui) return false;
  ui->PointerDown(uiId, pixels);  // on nothing: the UI still tracks it (a drag may begin on nothing)
  return true;
}

bool InputDevices::HandleViewPointer(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      if (e.button.button != SDL_BUTTON_RIGHT && e.button.button != SDL_BUTTON_MIDDLE) return false;
      const Uint32 mask = SDL_BUTTON(e.button.button);
      if (e.type == SDL_MOUSEBUTTONDOWN) viewButtons_ |= mask;
      else viewButtons_ &= ~mask;
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || viewButtons_ == 0) return false;
      viewDrag_ += Vec2(static_cast<float>(e.motion.xrel) * pointerScale_.x, -static_cast<float>(e.motion.yrel) * pointerScale_.y);
      return false;  // the UI still hears where the mouse is
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      EventSystem* ui = CurrentEventSystem();
      if (ui && ui->IsPointerOverUi(mousePixels_)) return false;  // scrolls the list under it
      const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      viewWheel_ += static_cast<float>(e.wheel.y) * sign;
      return true;
    }
    default:
      return false;
  }
}

void InputDevices::MoveViewFinger(SDL_FingerID finger, const Vec2& pixels) {
  const auto it = viewFingers_.find(finger);
  if (it == viewFingers_.end()) return;
  if (viewFingers_.size() == 1) {
    viewDrag_ += pixels - it->second;
    it->second = pixels;
    return;
  }
  // The first two fingers pinch; a third only rests.
  const auto a = viewFingers_.begin(), b = std::next(a);
  const float before = glm::length(b->second - a->second);
  it->second = pixels;
  const float after = glm::length(b->second - a->second);
  if (before > 1.0f && after > 1.0f) viewWheel_ += kPinchSteps * std::log2(after / before);
}

void InputDevices::ApplyViewAxes(InputState& input) {
  const float screenHeight = static_cast<float>(std::max(Screen::height(), 1));
  input.SetAxis(kViewDragX, viewDrag_.x / screenHeight);
  input.SetAxis(kViewDragY, viewDrag_.y / screenHeight);
  input.SetAxis(kViewZoom, viewWheel_);
  viewDrag_ = Vec2(0.0f);
  viewWheel_ = 0.0f;
  float turn = 0.0f, zoom = 0.0f;
  for (const auto& [id, pad] : pads_) {
    turn = Larger(turn, pad.rightX);
    zoom = Larger(zoom, pad.rightTrigger - pad.leftTrigger);
  }
  input.SetAxis(kViewTurn, turn);
  input.SetAxis(kViewZoomRate, zoom);
}

void InputDevices::HandlePointer(const SDL_Event& e) {
  LayoutSticks(Screen::width(), Screen::height());
  if (HandleViewPointer(e)) return;
  EventSystem* ui = CurrentEventSystem();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touches arrive as finger events as well; their mouse copies would be a second pointer.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      mousePixels_ = PointerPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (sticks_.Holds(kMousePointer) || mouseOnUi_) return;  // a second down without an up
      mouseOnUi_ = PressTakenByUi(kMousePointer, kMousePointerId, mousePixels_);
      return;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      mousePixels_ = PointerPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      if (sticks_.Holds(kMousePointer)) sticks_.PointerUp(kMousePointer);
      else if (mouseOnUi_ && ui) ui->PointerUp(kMousePointerId, mousePixels_);
      mouseOnUi_ = false;
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      mousePixels_ = PointerPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      if (sticks_.Holds(kMousePointer)) sticks_.PointerMove(kMousePointer, mousePixels_);
      else if (ui) ui->PointerMove(kMousePointerId, mousePixels_);  // a drag, or hovering
      return;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID || !ui) return;
      const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      ui->Scroll(mousePixels_, Vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * sign);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse's copies: it is fed as the mouse
      // Finger positions are 0..1 across the window, y downwards.
      const Vec2 p(e.tfinger.x * static_cast<float>(Screen::width()),
                   (1.0f - e.tfinger.y) * static_cast<float>(Screen::height()));
      const VirtualSticks::PointerId id = e.tfinger.fingerId == kMousePointer ? kMousePointer + 1 : e.tfinger.fingerId;
      const auto onUi = uiFingers_.find(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) {
        sticksRevealed_ = true;  // a touch screen: the sticks are how this player drives
        if (sticks_.Holds(id) || onUi != uiFingers_.end()) return;
        int uiId = 0;  // the lowest id no finger on the UI has
        while (std::any_of(uiFingers_.begin(), uiFingers_.end(), [&](const auto& f) { return f.second == uiId; })) ++uiId;
        const bool overUi = ui && ui->IsPointerOverUi(p);
        if (PressTakenByUi(id, uiId, p)) uiFingers_[e.tfinger.fingerId] = uiId;
        // On open ground the finger drives the view too (the UI still hears it, as on nothing).
        if (!overUi && !sticks_.Holds(id)) viewFingers_[e.tfinger.fingerId] = p;
      } else if (e.type == SDL_FINGERMOTION) {
        if (sticks_.Holds(id)) sticks_.PointerMove(id, p);
        else if (onUi != uiFingers_.end() && ui) ui->PointerMove(onUi->second, p);
        MoveViewFinger(e.tfinger.fingerId, p);
      } else {
        if (sticks_.Holds(id)) sticks_.PointerUp(id);
        if (onUi != uiFingers_.end()) {
          if (ui) ui->PointerUp(onUi->second, p);
          uiFingers_.erase(onUi);
        }
        viewFingers_.erase(e.tfinger.fingerId);
      }
      return;
    }
    default:
      return;
  }
}

void InputDevices::ApplyAxes(InputState& input) {
  float leftX = 0.0f, leftY = 0.0f, rightY = 0.0f;
  for (const auto& [id, pad] : pads_) {
    leftX = Larger(leftX, pad.leftX);
    leftY = Larger(leftY, pad.leftY);
    rightY = Larger(rightY, pad.rightY);
  }
  leftX = Larger(leftX, sticks_.leftX());
  leftY = Larger(leftY, sticks_.leftY());
  rightY = Larger(rightY, sticks_.rightY());
  // Fine control is held on the keys the binding table gives it (either Shift and GamepadTrigger
  // unless remapped), read as these devices hold them now rather than as the last frame latched.
  const bool fine = input.deviceFineControl() ||
                    std::any_of(input.fineKeys().begin(), input.fineKeys().end(), [this](Key k) { return Holds(k); });
  const float scale = fine ? input.axisControl().fineFactor : 1.0f;
  for (const auto& [axis, value] : {std::pair{&stickAxes_.leftX, leftX}, {&stickAxes_.leftY, leftY}, {&stickAxes_.rightY, rightY}})
    if (!axis->empty()) input.SetAxis(*axis, input.Tuned(*axis, value * scale));
  ApplyViewAxes(input);
}

bool InputDevices::Holds(Key k) const {
  if (k == Key::Count) return false;
  return IsGamepadKey(k) ? (padKeys_ & PadBit(k)) != 0 : held_[static_cast<std::size_t>(k)];
}

void InputDevices::ReleaseAll(InputState& input) {
  for (std::size_t i = 0; i < held_.size(); ++i)
    if (held_[i]) {
      held_[i] = false;
      input.QueueKeyUp(static_cast<Key>(i));
    }
  // Pads send nothing while the window is away: what they held is let go now.
  for (auto& [id, pad] : pads_) pad = Pad{pad.controller};
  SyncPadKeys(input);
  sticks_.ReleaseAll();
  if (EventSystem* ui = CurrentEventSystem()) ui->CancelAll();
  mouseOnUi_ = false;
  uiFingers_.clear();
  viewButtons_ = 0;
  viewFingers_.clear();
  viewDrag_ = Vec2(0.0f);
  viewWheel_ = 0.0f;
}

void InputDevices::LayoutSticks(int width, int height) {
  if (width == laidOutWidth_ && height == laidOutHeight_) return;
  laidOutWidth_ = width;
  laidOutHeight_ = height;
  sticks_.Layout(width, height);
}

void InputDevices::SetOnScreenSticks(bool on) {
  sticksOn_ = on;
  if (!on) sticks_.ReleaseAll();
}

}  // namespace host
