/*
 * Marks its object at start to survive later scene loads.
 */
#include "game/scenery/DontKillMe.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

HOST_DEFINE_TYPE(DontKillMe, "DontKillMe")

void DontKillMe::Start() { host::RT().DontDestroyOnLoad(&gameObject()); }
