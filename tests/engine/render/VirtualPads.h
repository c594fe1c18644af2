#pragma once
// A player's gamepads for tests: SDL's virtual joysticks, plugged in, moved and pulled out, with
// SDL's own events fed to an InputDevices as the window's event pump feeds them. An InputDevices
// that opened these pads must be gone, or have pumped their removal, before this goes (SDL frees
// its open pads when the subsystem stops).

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/InputDevices.h"

namespace rendertest {

class VirtualPads {
 public:
  // The motors' last levels, written by SDL when it rumbles a pad attached with them.
  using Motors = std::pair<Uint16, Uint16>;

  VirtualPads() { ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
  ~VirtualPads() {
    DetachAll();
    if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  VirtualPads(const VirtualPads&) = delete;
  VirtualPads& operator=(const VirtualPads&) = delete;
  bool ok() const { return ok_; }

  // A pad of SDL's standard layout (axes and buttons in SDL's own order, so SDL maps it itself),
  // or of a layout SDL does not know; returns its device index.
  int Attach(const char* name, Uint16 product, bool standard = true, Motors* rumble = nullptr) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = standard ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.vendor_id = 0x7a7a;
    d.product_id = product;
    d.name = name;
    if (rumble) {
      d.userdata = rumble;
      d.Rumble = [](void* to, Uint16 low, Uint16 high) {
        *static_cast<Motors*>(to) = {low, high};
        return 0;
      };
    }
    const int index = SDL_JoystickAttachVirtualEx(&d);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index;
  }
  // The test's own hold on a pad, to move its sticks and press its buttons.
  SDL_Joystick* Hold(int index) {
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    if (j) held_.push_back(j);
    return j;
  }
  // Pulls the held pad out.
  void Detach(SDL_Joystick* j) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    std::erase(held_, j);
    SDL_JoystickClose(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  void DetachAll() {
    for (SDL_Joystick* j : held_) SDL_JoystickClose(j);
    held_.clear();
    while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0)) SDL_JoystickDetachVirtual(0);
  }
  std::string GuidOf(int index) const {
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    return guid;
  }
  // What the window's event pump does between frames.
  static void Pump(host::InputDevices& devices, host::InputState& input) {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) devices.HandleEvent(e, input);
  }
  // Presses and lets go of a button, pumping after each.
  static void Tap(SDL_Joystick* pad, SDL_GameControllerButton button, const std::function<void()>& pump) {
    SDL_JoystickSetVirtualButton(pad, button, 1);
    pump();
    SDL_JoystickSetVirtualButton(pad, button, 0);
    pump();
  }

 private:
  bool ok_ = false;
  std::vector<SDL_Joystick*> held_;
};

}  // namespace rendertest
