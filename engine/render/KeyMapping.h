#pragma once
// The runtime's key for an SDL key code (by the character the layout gives the key, so a key
// labelled W is Key::W on any layout). Keys the runtime does not name have none.

#include <SDL_keycode.h>

#include <optional>

#include "engine/input/Input.h"

namespace host {

std::optional<Key> KeyFromSdl(SDL_Keycode code);

}  // namespace host
