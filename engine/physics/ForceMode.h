#pragma once
// ForceMode: how Rigidbody::AddForce / AddTorque read their vector.

#include <cstdint>

namespace host {

enum class ForceMode : std::int32_t {
  Force,           // N (N·m for torque), spread over the next physics step; uses the mass
  Acceleration,    // m/s² (rad/s²), over the next step; ignores the mass
  Impulse,         // N·s (N·m·s), at once at the next step; uses the mass
  VelocityChange,  // m/s (rad/s), at once at the next step; ignores the mass
};

}  // namespace host
