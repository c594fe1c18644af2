#include "kit/CurrentLudrin.h"

namespace Tavrel::Lumbrix {

void CurrentLudrin::Reset() { luid.clear(); }

}  // namespace Tavrel::Lumbrix
