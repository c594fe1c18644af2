#pragma once
// EventVar: one badge variable of the badge batch: the event's name, its data key and the function
// that reads the value from the game when the batch is composed.

#include <functional>
#include <string>

namespace Tavrel::Lumbrix {

class EventVar {
 public:
  // Produces the value text, evaluated each time a batch is composed (so it reads the state of the
  // moment, including whoever is signed in then). The text goes into the batch unquoted: it must be
  // a JSON literal.
  using GetValueFromGame = std::function<std::string()>;

  EventVar(std::string _jsonTitle, std::string _jsonProp, GetValueFromGame _getFunction);

  // Event name: the tag followed by "Change".
  std::string jsonTitle;
  // Data key: the tag itself.
  std::string jsonProp;
  GetValueFromGame getFunction;
};

}  // namespace Tavrel::Lumbrix
