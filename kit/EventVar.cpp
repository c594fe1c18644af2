/*
 * Builds a badge variable from two texts and a value function.
 */
#include "kit/EventVar.h"

#include <utility>

#include "engine/core/Assert.h"

namespace Tavrel::Lumbrix {

EventVar::EventVar(std::string _jsonTitle, std::string _jsonProp, GetValueFromGame _getFunction)
    : jsonTitle(std::move(_jsonTitle)), jsonProp(std::move(_jsonProp)), getFunction(std::move(_getFunction)) {
  // Tests the member, since the parameter has already been moved from.
  HOST_ASSERT(static_cast<bool>(getFunction), "EventVar needs a value function");
}

}  // namespace Tavrel::Lumbrix
