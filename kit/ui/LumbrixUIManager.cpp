/*
 * Defines the type of a component without behaviour of its own.
 */
#include "kit/ui/LumbrixUIManager.h"

namespace Tavrel::Lumbrix::UI {

HOST_DEFINE_TYPE(LumbrixUIManager, "LumbrixUIManager")

}  // namespace Tavrel::Lumbrix::UI
