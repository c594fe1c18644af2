#include "game/SwayDamper.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "game/CraneController.h"
#include "game/Grabber.h"

namespace {

using host::Vec3;

constexpr float kPi = 3.14159265f;

Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }
float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }
// An input of at least `floor` in the direction of v, or nothing for a negligible v.
float AtLeast(float v, float floor, float negligible) {
  if (std::fabs(v) < negligible) return 0.0f;
  return std::copysign(std::max(std::fabs(v), floor), v);
}
Vec3 UnitOr(const Vec3& v, const Vec3& otherwise) {
  const float length = glm::length(v);
  return length > 1e-3f ? v / length : otherwise;
}

}  // namespace

float Swing::size() const { return glm::length(offset); }

float Swing::amplitude() const {
  const float w = omega > 1e-6f ? omega : 1e-6f;
  return std::sqrt(glm::dot(offset, offset) + glm::dot(velocity, velocity) / (w * w));
}

bool MeasureSwing(const CraneController& crane, Swing& out) {
  const host::Rigidbody* boom = crane.boomRigidbody.get();
  const host::Rigidbody* trolley = crane.trolleyRigidbody.get();
  const Grabber* grabber = crane.grabber.get();
  const host::Rigidbody* hook = grabber ? grabber->hookObjectRigidbody.get() : nullptr;
  if (!boom || !trolley || !hook) return false;

  out.pivot = Flat(boom->transform().position());
  const Vec3 trolleyAt = Flat(trolley->transform().position()) - out.pivot;
  const Vec3 hookAt = Flat(hook->transform().position()) - out.pivot;
  out.reach = std::max(glm::length(trolleyAt), 1.0f);
  out.radial = glm::length(trolleyAt) > 1e-3f ? trolleyAt / glm::length(trolleyAt) : Vec3(1, 0, 0);
  out.tangent = Vec3(-out.radial.z, 0.0f, out.radial.x);

  out.offset = hookAt - trolleyAt;
  out.velocity = Flat(hook->velocity() - trolley->velocity());
  const Vec3& sway = out.offset;
  const Vec3& swayVelocity = out.velocity;
  out.radialOffset = glm::dot(sway, out.radial);
  out.tangentOffset = glm::dot(sway, out.tangent);
  out.radialSpeed = glm::dot(swayVelocity, out.radial);
  out.tangentSpeed = glm::dot(swayVelocity, out.tangent);
  // Positive yaw turns the boom about +y, which turns the angle measured here the other way.
  out.angleRate = -boom->angularVelocity().y;

  const float hang = std::max(2.0f, trolley->transform().position().y - hook->transform().position().y + 1.0f);
  out.period = 2.0f * kPi * std::sqrt(hang / 9.81f);
  out.omega = 2.0f * kPi / out.period;

  // The controls' own directions: the trolley is pushed along its own X, the boom turned about +y
  // (each by a power whose sign says which way is positive).
  const Vec3 trolleyWay = UnitOr(Flat(trolley->transform().TransformDirection(Vec3(1, 0, 0))), out.radial) *
                          (crane.trolleyMovePower < 0.0f ? -1.0f : 1.0f);
  const Vec3 yawWay = -out.tangent * (crane.boomMotorPower < 0.0f ? -1.0f : 1.0f);
  out.trolleyOut = glm::dot(trolleyWay, out.radial) < 0.0f ? -1.0f : 1.0f;
  out.yawTurn = crane.boomMotorPower < 0.0f ? 1.0f : -1.0f;
  out.alongTrolley = glm::dot(sway, trolleyWay);
  out.alongYaw = glm::dot(sway, yawWay);
  return true;
}

float SwayDamper::SlewInput(const CraneController& crane, float wantedRate, float angleRate) {
  // The boom's motor brakes it all the time with its full force; the input's torque must beat that
  // and the angular drag before the boom turns: a feed-forward for the wanted rate, plus feedback.
  if (std::fabs(wantedRate) < 1e-3f) {
    // Stopping: turn against the boom's rate as well, while that is more than the deadzone.
    const float stop = Clamp1(-8.0f * angleRate);
    return std::fabs(stop) > crane.yawDeadzone ? stop : 0.0f;
  }
  const float inputPerRate = crane.slewRatePerInput > 0.0f ? 1.0f / crane.slewRatePerInput : 3.1f;
  const float holdRate = crane.yawDeadzone + inputPerRate * std::fabs(wantedRate);
  return Clamp1(std::copysign(holdRate, wantedRate) + 8.0f * (wantedRate - angleRate));
}

SwayDamper::Axes SwayDamper::Damp(const CraneController& crane, const Swing& s, float radialError, float arcError) {
  const float omega = s.omega;
  const float gain = Gain(s);
  const float yawCut = crane.trolleyOnlyCutoff;
  const bool boomTurning = std::fabs(s.angleRate) * s.reach > 0.05f;
  // The way still to go counts with the swing, so a short way left over gets run too.
  const float radialEnergy = s.radialOffset * s.radialOffset + s.radialSpeed * s.radialSpeed / (omega * omega) +
                             radialError * radialError;
  const float tangentEnergy = s.tangentOffset * s.tangentOffset + s.tangentSpeed * s.tangentSpeed / (omega * omega) +
                              arcError * arcError;
  if (axis_ == 0 && tangentEnergy > 2.0f * radialEnergy + 0.01f) axis_ = 1;
  else if (axis_ == 1 && radialEnergy > 2.0f * tangentEnergy + 0.01f) axis_ = 0;

  Axes out;
  if (axis_ == 0) {
    const float speed = gain * s.radialOffset + 0.4f * radialError;
    out.trolley = AtLeast(std::clamp(speed / kTrolleySpeedPerInput, -yawCut, yawCut), crane.trolleyDeadzone + 0.03f,
                          0.5f * crane.trolleyDeadzone);
  } else {
    const float speed = gain * s.tangentOffset + 0.4f * arcError;
    if (std::fabs(speed) > 0.05f) out.yaw = -SlewInput(crane, std::clamp(speed, -1.5f, 1.5f) / s.reach, s.angleRate);
    else if (boomTurning) out.yaw = -SlewInput(crane, 0.0f, s.angleRate);
  }
  return out;
}
