#include "engine/ui/UiEvent.h"

namespace host {

std::vector<PersistentCall>& PersistentCallsOf(void* uiEventField) {
  // A standard-layout object and its first member share their address.
  return *static_cast<std::vector<PersistentCall>*>(uiEventField);
}

const CustomOps& UiEventCustomOps() {
  static const CustomOps ops{"UiEvent", [](const void* from, void* to) {
                               const auto& src = *static_cast<const std::vector<PersistentCall>*>(from);
                               auto& dst = PersistentCallsOf(to);
                               dst = src;
                               // A handle into the original's tree would point the copy at the
                               // original; calls with a path find their target again from the copy.
                               for (PersistentCall& c : dst)
                                 if (!c.targetPath.empty()) c.target.reset();
                             }};
  return ops;
}

}  // namespace host
