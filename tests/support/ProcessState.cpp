/*
 * Makes ResetProcessState call ResetGameState and nothing else.
 */
#include "tests/support/RuntimeFixture.h"

#include "game/GameState.h"

namespace jibtest {

void ResetProcessState() { ResetGameState(); }

}  // namespace jibtest
