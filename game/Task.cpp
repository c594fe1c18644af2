/*
 * Emits the single compiled copy of the template for the game's tag.
 */
#include "game/Task.h"

template class Tavrel::Lumbrix::BasicTask<GameTaskTag>;
