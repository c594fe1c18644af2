#include "game/GameState.h"

// Each area of the game and kit registers its own component types and resets its own state.
void RegisterProgressTypes();
void ResetProgressState();
void RegisterRoutineTypes();
void ResetRoutineState();

void RegisterGameTypes() {
  RegisterProgressTypes();
  RegisterRoutineTypes();
}

void ResetGameState() {
  ResetProgressState();
  ResetRoutineState();
}
