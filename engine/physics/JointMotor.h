#pragma once
// JointMotor: the drive of a HingeJoint.

#include "engine/core/TypeInfo.h"

namespace host {

struct JointMotor {
  float targetVelocity = 0.0f;  // degrees per second, right-handed about the joint's axis
  float force = 0.0f;           // the largest torque (N·m) the motor may use

  friend bool operator==(const JointMotor&, const JointMotor&) = default;
  // Content writes {"targetVelocity": 90, "force": 500}; members may be left out.
  static const CustomOps& HostCustomOps();
};

}  // namespace host
