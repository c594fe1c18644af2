#pragma once
// The kit's Task: the same routine wrapper and deferred call as the game's, with its own pair of
// manager objects ("TaskManager" and "ImmortalTaskManager", like the game's).

#include "kit/TaskCore.h"

namespace Tavrel::Lumbrix {

// Selects the kit's own manager slots; its manager type registers under a name of its own so it
// does not replace the game's "TaskManager".
struct KitTaskTag {
  static constexpr const char* kManagerTypeName = "Tavrel.Lumbrix.TaskManager";
};

using Task = BasicTask<KitTaskTag>;

// Compiled once, in kit/Task.cpp.
extern template class BasicTask<KitTaskTag>;

}  // namespace Tavrel::Lumbrix
