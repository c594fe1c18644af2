#pragma once
// OpenURL: a one-button link that hands a fixed address to the system browser. The ad views open
// their sponsor links through it; it may also be bound to buttons.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace Tavrel::Lumbrix {

class OpenURL : public host::Component {
  HOST_COMPONENT(OpenURL)

 public:
  static void Describe(host::TypeBuilder<OpenURL>& b);

  std::string URL;  // the address opened, as it stands
  // Configuration kept with the link for the platform; nothing here reads them.
  std::string pageTitle;
  bool zipCodeRedirect = false;
  bool raw = false;

  // Hands URL, unchanged, to the system browser (only http and https addresses are opened).
  void Launch();
};

}  // namespace Tavrel::Lumbrix
