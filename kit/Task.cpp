/*
 * Emits the task template's code for the kit's tag, which the header's extern declaration
 * suppresses elsewhere.
 */
#include "kit/Task.h"

namespace Tavrel::Lumbrix {

template class BasicTask<KitTaskTag>;

}  // namespace Tavrel::Lumbrix
