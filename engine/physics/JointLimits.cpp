/*
 * Gives the type system a name and a whole-struct copy for the angle range of a hinge.
 */
#include "engine/physics/JointLimits.h"

namespace host {

const CustomOps& JointLimits::HostCustomOps() {
  static const CustomOps ops{"JointLimits", [](const void* from, void* to) {
                               *static_cast<JointLimits*>(to) = *static_cast<const JointLimits*>(from);
                             }};
  return ops;
}

}  // namespace host
