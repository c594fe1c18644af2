#pragma once
// The game's layer of the test fixtures: every component type of the game and the kit registered
// (content names them), and every process-wide state of the game and the kit returned to its
// initial values before and after each test.

#include "game/GameState.h"
#include "tests/support/RuntimeFixture.h"

namespace jibtest {

// Returns every process-wide state of the game and kit (and the screen) to its initial values.
void ResetProcessState();

// Base (a runtime fixture of a lower layer) with the game's types registered and its state reset
// around each test; the runtime goes before the state is reset at the end.
template <class Base>
class WithGameState : public Base {
 protected:
  WithGameState() {
    RegisterGameTypes();
    ResetProcessState();
  }
  ~WithGameState() override {
    this->runtime_.reset();
    ResetProcessState();
  }
};

using GameTest = WithGameState<RuntimeTest>;

}  // namespace jibtest
