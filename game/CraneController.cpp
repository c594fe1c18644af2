#include "game/CraneController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ProgressKeys.h"

HOST_DEFINE_TYPE(CraneController, "CraneController")

void CraneController::Describe(host::TypeBuilder<CraneController>& t) {
  t.Field("boomRotateHinge", &CraneController::boomRotateHinge)
      .Field("boomRigidbody", &CraneController::boomRigidbody)
      .Field("boomMotorPower", &CraneController::boomMotorPower)
      .Field("trolleyRigidbody", &CraneController::trolleyRigidbody)
      .Field("trolleyLocker", &CraneController::trolleyLocker)
      .Field("grabber", &CraneController::grabber)
      .Field("trolleyMovePower", &CraneController::trolleyMovePower)
      .Field("pulleyJoint", &CraneController::pulleyJoint)
      .Field("pulleyPower", &CraneController::pulleyPower)
      .Field("yawDeadzone", &CraneController::yawDeadzone)
      .Field("trolleyDeadzone", &CraneController::trolleyDeadzone)
      .Field("trolleyOnlyCutoff", &CraneController::trolleyOnlyCutoff)
      .Field("pulleyDeadzone", &CraneController::pulleyDeadzone)
      .Field("reverseHoistToggle", &CraneController::reverseHoistToggle)
      .Message("DropButton_OnClick", &CraneController::DropButton_OnClick)
      .Message("ReverseHoist_OnToggle", &CraneController::ReverseHoist_OnToggle);
}

void CraneController::Start() {
  if (host::HingeJoint* hinge = boomRotateHinge.get()) hinge->useMotor = true;

  reverseHoist = host::Prefs().GetInt(ProgressKeys::kReverseHoist, 0) == 1;
  // Restoring the stored state is not a flip by the player: nothing to store again.
  if (host::Toggle* toggle = reverseHoistToggle.get()) toggle->SetIsOnWithoutNotify(reverseHoist);
}

void CraneController::Update() {
  if (const host::Toggle* toggle = reverseHoistToggle.get()) reverseHoist = toggle->isOn();
}

bool CraneController::Configured() {
  if (boomRigidbody && trolleyRigidbody && trolleyLocker && pulleyJoint) return true;
  if (!warnedUnconfigured_) {
    std::string missing;
    if (!boomRigidbody) missing += " boomRigidbody";
    if (!trolleyRigidbody) missing += " trolleyRigidbody";
    if (!trolleyLocker) missing += " trolleyLocker";
    if (!pulleyJoint) missing += " pulleyJoint";
    host::log::Warning("CraneController on '{}' is missing{}; the crane does not respond to its controls",
                       gameObject().name, missing);
    warnedUnconfigured_ = true;
  }
  return false;
}

void CraneController::FixedUpdate() {
  if (!Configured()) return;
  const float yaw = host::Input::GetAxis("Yaw");
  const float trolley = host::Input::GetAxis("Trolley");
  const float hoist = host::Input::GetAxis("Pulley");

  currentTrolleySpeed = 0.0f;
  trolleyLocker->freezePositionX = true;

  if (std::fabs(yaw) > yawDeadzone && std::fabs(trolley) <= trolleyOnlyCutoff) {
    RotateBoom(yaw);
  } else if (std::fabs(trolley) > trolleyDeadzone) {
    SlideTrolley(trolley);
    trolleyLocker->freezePositionX = false;
    currentTrolleySpeed = 2.0f * trolleyRigidbody->speed();
  }

  currentRotateSpeed = glm::length(boomRigidbody->angularVelocity()) / 0.2f;
  currentPulleySpeed = std::fabs(hoist);

  if (std::fabs(hoist) > pulleyDeadzone) {
    ReelPulley(hoist);
  } else {
    SetBeingLowered(false);
  }
}

void CraneController::RotateBoom(float inputPower) {
  if (host::Rigidbody* boom = boomRigidbody.get()) boom->AddTorque(host::Vec3(0.0f, 1.0f, 0.0f) * (boomMotorPower * inputPower));
}

void CraneController::SlideTrolley(float inputPower) {
  if (host::Rigidbody* body = trolleyRigidbody.get())
    body->AddRelativeForce(host::Vec3(1.0f, 0.0f, 0.0f) * (trolleyMovePower * inputPower));
}

void CraneController::ReelPulley(float inputPower) {
  host::SpringJoint* joint = pulleyJoint.get();
  if (!joint) return;
  const float change = reverseHoist ? inputPower : -inputPower;
  // A cable cannot be shorter than nothing; the joint would read a negative length as 0 anyway,
  // but the stored value must not run away below it either.
  joint->maxDistance = std::max(0.0f, joint->maxDistance + change * pulleyPower);
  if (change > 0.0f) SetBeingLowered(true);
}

void CraneController::DropButton_OnClick() { PressGrabber(); }

void CraneController::ReverseHoist_OnToggle() {
  const host::Toggle* toggle = reverseHoistToggle.get();
  if (!toggle) {
    host::log::Warning("CraneController on '{}' has no reverse-hoist toggle; nothing stored", gameObject().name);
    return;
  }
  host::Prefs().SetInt(ProgressKeys::kReverseHoist, toggle->isOn() ? 1 : 0);
}

void CraneController::PressGrabber() {
  if (Grabber* g = grabber.get()) {
    g->GrabButtonPressed();
    return;
  }
  host::log::Warning("CraneController on '{}' has no grabber attached; the grab button does nothing", gameObject().name);
}

void CraneController::SetBeingLowered(bool lowered) {
  if (Grabber* g = grabber.get()) g->beingLowered = lowered;
}
