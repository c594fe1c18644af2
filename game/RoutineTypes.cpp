// Component types and process-wide state of the managed routines (the game's Task and the kit's).
#include "game/Task.h"
#include "kit/Task.h"

void RegisterRoutineTypes() {
  Task::RegisterTypes();
  Tavrel::Lumbrix::Task::RegisterTypes();
}

// Both pairs of manager slots back to none; the next task makes new managers.
void ResetRoutineState() {
  Task::ResetManagers();
  Tavrel::Lumbrix::Task::ResetManagers();
}
