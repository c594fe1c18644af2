#pragma once
// Process-wide state of the game and the kit, returned to its initial values in one call (tests
// in one process must not leak into each other; the headless runner starts clean).

// Registers every component type of the game and the kit, so content can create them by name.
void RegisterGameTypes();
// Every static class and singleton slot back to its initial values.
void ResetGameState();

// The developer shortcuts (W wins the level in play, R shows the rank-up panel, left-Alt chords
// edit stored progress in the menu) answer only while this is on; a player's game has it off.
bool DeveloperMode();
void SetDeveloperMode(bool on);
