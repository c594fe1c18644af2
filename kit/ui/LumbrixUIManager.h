#pragma once
// LumbrixUIManager: marks the root of the kit's UI. It has no fields and does nothing.

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace Tavrel::Lumbrix::UI {

class LumbrixUIManager : public host::Component {
  HOST_COMPONENT(LumbrixUIManager)
};

}  // namespace Tavrel::Lumbrix::UI
