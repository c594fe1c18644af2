/*
 * Gives the type system a name and a whole-struct copy for the drive settings of a hinge.
 */
#include "engine/physics/JointMotor.h"

namespace host {

const CustomOps& JointMotor::HostCustomOps() {
  static const CustomOps ops{"JointMotor", [](const void* from, void* to) {
                               *static_cast<JointMotor*>(to) = *static_cast<const JointMotor*>(from);
                             }};
  return ops;
}

}  // namespace host
