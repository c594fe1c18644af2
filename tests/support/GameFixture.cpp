/*
 * Resets the game state, then the screen, then the text size scale to 1.
 */
#include "tests/support/GameFixture.h"

#include "engine/scene/Screen.h"
#include "engine/ui/Text.h"
#include "game/GameState.h"

namespace jibtest {

void ResetProcessState() {
  ResetGameState();
  host::Screen::Reset();
  host::Text::SetSizeScale(1.0f);
}

}  // namespace jibtest
