#include "tests/support/GameFixture.h"

#include "engine/ui/Screen.h"
#include "game/GameState.h"

namespace jibtest {

void ResetProcessState() {
  ResetGameState();
  host::Screen::Reset();
}

}  // namespace jibtest
