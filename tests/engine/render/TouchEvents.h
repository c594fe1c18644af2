#pragma once
// SDL's touch records as a touch screen sends them, for tests that feed the window's devices.

#include <SDL_events.h>

#include "engine/core/Math.h"
#include "engine/scene/Screen.h"

namespace jibtest {

// A finger at `yUp`, in pixels from the bottom-left of the current Screen; SDL reports it 0..1
// across the window, y downwards.
inline SDL_Event Finger(Uint32 type, SDL_FingerID finger, const host::Vec2& yUp) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = yUp.x / static_cast<float>(host::Screen::width());
  e.tfinger.y = 1.0f - yUp.y / static_cast<float>(host::Screen::height());
  return e;
}

}  // namespace jibtest
