/*
 * Supplies the name and copy function through which type-erased code can assign a Rect.
 */
#include "engine/ui/Rect.h"

namespace host {

const CustomOps& Rect::HostCustomOps() {
  static const CustomOps ops{"Rect", [](const void* from, void* to) {
                               *static_cast<Rect*>(to) = *static_cast<const Rect*>(from);
                             }};
  return ops;
}

}  // namespace host
