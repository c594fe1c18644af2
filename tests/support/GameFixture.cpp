#include "tests/support/GameFixture.h"

#include "engine/scene/Screen.h"
#include "game/GameState.h"

namespace jibtest {

void ResetProcessState() {
  ResetGameState();
  host::Screen::Reset();
}

}  // namespace jibtest
