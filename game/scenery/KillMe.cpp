/*
 * Offers a message that hands the component's own object to the runtime's Destroy.
 */
#include "game/scenery/KillMe.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

HOST_DEFINE_TYPE(KillMe, "KillMe")

void KillMe::Describe(host::TypeBuilder<KillMe>& t) { t.Message("Kill", &KillMe::Kill); }

void KillMe::Kill() { host::RT().Destroy(&gameObject()); }
