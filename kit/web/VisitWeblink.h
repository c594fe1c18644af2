#pragma once
// VisitWeblink: the game's one-button link; its button hands link_url to the system browser.
// A game component (global namespace) kept beside the kit's link, which it mirrors.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

class VisitWeblink : public host::Component {
  HOST_COMPONENT(VisitWeblink)

 public:
  static void Describe(host::TypeBuilder<VisitWeblink>& b);

  std::string link_url;  // the address opened, as it stands

  // Hands link_url, unchanged, to the system browser (only http and https addresses are opened).
  void Launch();
};
