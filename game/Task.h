#pragma once
// The game's Task: start, pause, resume and stop a routine from anywhere and hear when it has
// finished; Task::DeferredCall runs an action after a delay (every step that waits for a fade).
// Its managers are the objects "TaskManager" (current scene) and "ImmortalTaskManager" (kept
// across loads); the kit's copy in kit/Task.h has a separate pair under the same names.

#include "kit/TaskCore.h"

// Selects the game's own manager slots and registered manager type.
struct GameTaskTag {
  static constexpr const char* kManagerTypeName = "TaskManager";
};

using Task = Tavrel::Lumbrix::BasicTask<GameTaskTag>;

// Compiled once, in game/Task.cpp.
extern template class Tavrel::Lumbrix::BasicTask<GameTaskTag>;
