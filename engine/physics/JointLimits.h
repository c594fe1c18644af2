#pragma once
// JointLimits: the angle range of a HingeJoint.

#include "engine/core/TypeInfo.h"

namespace host {

struct JointLimits {
  float min = 0.0f;  // degrees, -180..180, relative to the pose when the joint was made
  float max = 0.0f;  // degrees, min..180

  friend bool operator==(const JointLimits&, const JointLimits&) = default;
  // Content writes {"min": -30, "max": 45}; members may be left out.
  static const CustomOps& HostCustomOps();
};

}  // namespace host
