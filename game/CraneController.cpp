/*
 * Runs the crane in a fixed order each physics step: lock the trolley, set the boom's brake, drive
 * the boom or the trolley, publish the speed readings, then reel the cable. Slewing goes through
 * Overspeed, BrakeBoom and RotateBoom. Hoisting goes through SoftLanding, which asks
 * ClearanceBelow how much room is left, and then ReelPulley. Start takes over the settings in
 * force, and Update then keeps the hoist's sense in step with the toggle.
 */
#include "game/CraneController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ControlSettings.h"
#include "game/PlayerSettings.h"
#include "game/ProgressKeys.h"

HOST_DEFINE_TYPE(CraneController, "CraneController")

void CraneController::Describe(host::TypeBuilder<CraneController>& t) {
  t.Field("boomRotateHinge", &CraneController::boomRotateHinge)
      .Field("boomRigidbody", &CraneController::boomRigidbody)
      .Field("boomMotorPower", &CraneController::boomMotorPower)
      .Field("boomBrakeForce", &CraneController::boomBrakeForce)
      .Field("slewRatePerInput", &CraneController::slewRatePerInput)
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

const host::StickAxes& CraneController::DeviceAxes() {
  static const host::StickAxes axes{"Yaw", "Trolley", "Pulley"};
  return axes;
}

void CraneController::Awake() { PlayerSettings::ApplyControls(host::RT().input()); }

void CraneController::Start() {
  const ControlSettings settings = ControlSettings::Current();
  softLanding = settings.softLanding;
  // The motor has to be on for BrakeBoom to have an effect, since it only changes the motor's
  // force.
  if (host::HingeJoint* hinge = boomRotateHinge.get()) hinge->useMotor = true;

  reverseHoist = settings.reverseHoist;
  // Restoring the stored state is not a flip by the player: nothing to store again.
  if (host::Toggle* toggle = reverseHoistToggle.get()) toggle->SetIsOnWithoutNotify(reverseHoist);
}

void CraneController::Update() {
  if (const host::Toggle* toggle = reverseHoistToggle.get()) reverseHoist = toggle->isOn();
}

// The hinge, the grabber and the toggle are not required here: each is checked where it is used,
// so a crane lacking them still moves.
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
  // Locked anew each step and released only in the branch that drives the trolley, so it cannot
  // slide along the jib while the boom slews or the input rests.
  trolleyLocker->freezePositionX = true;

  const bool slewing = std::fabs(yaw) > yawDeadzone && std::fabs(trolley) <= trolleyOnlyCutoff;
  const bool driven = slewing && !Overspeed(yaw);
  BrakeBoom(driven);
  // On overspeed the torque is left off but the step still counts as slewing, so a small trolley
  // input does not take over while the boom is being braked.
  if (slewing) {
    if (driven) RotateBoom(yaw);
  } else if (std::fabs(trolley) > trolleyDeadzone) {
    SlideTrolley(trolley);
    trolleyLocker->freezePositionX = false;
    currentTrolleySpeed = 2.0f * trolleyRigidbody->speed();
  }

  currentRotateSpeed = glm::length(boomRigidbody->angularVelocity()) / 0.2f;
  // This is the raw input, so the hoist's motor sound does not follow the slowing done by
  // SoftLanding.
  currentPulleySpeed = std::fabs(hoist);

  if (std::fabs(hoist) > pulleyDeadzone) {
    // The deadzone is tested on the player's input, not on the slowed one, so a pay-out that
    // SoftLanding reduces below the deadzone still goes on.
    ReelPulley(SoftLanding(hoist));
  } else {
    SetBeingLowered(false);
  }
}

void CraneController::RotateBoom(float inputPower) {
  if (host::Rigidbody* boom = boomRigidbody.get()) boom->AddTorque(host::Vec3(0.0f, 1.0f, 0.0f) * (boomMotorPower * inputPower));
}

void CraneController::BrakeBoom(bool driven) {
  host::HingeJoint* hinge = boomRotateHinge.get();
  if (!hinge) return;
  // Read before the first write below; later the motor's force may be the brake's, and the scene
  // value could no longer be recovered from it.
  if (driveMotorForce_ < 0.0f) driveMotorForce_ = hinge->motor.force;
  hinge->motor.force = driven ? driveMotorForce_ : std::max(driveMotorForce_, boomBrakeForce);
}

bool CraneController::Overspeed(float yaw) const {
  if (slewRatePerInput <= 0.0f || !boomRigidbody) return false;
  // The way a positive torque about +y turns the boom is the way this input drives it.
  const float rate = boomRigidbody->angularVelocity().y * (boomMotorPower * yaw < 0.0f ? -1.0f : 1.0f);
  // With a deadzone of 0.1 and slewRatePerInput 0.2, a yaw of 0.6 holds 0.1 rad/s, and the brake
  // comes in above 0.13. A boom still turning against the input has a negative rate, so it gets
  // the drive's torque rather than the brake.
  const float holds = (std::fabs(yaw) - yawDeadzone) * slewRatePerInput;
  // A tenth over, so a steady input's own speed never trips it, and a little more, so the small
  // corrections of the sway damping (which steer the rate by feedback) are not braked.
  return rate > 1.1f * holds + 0.02f;
}

void CraneController::SlideTrolley(float inputPower) {
  if (host::Rigidbody* body = trolleyRigidbody.get())
    body->AddRelativeForce(host::Vec3(1.0f, 0.0f, 0.0f) * (trolleyMovePower * inputPower));
}

void CraneController::ReelPulley(float inputPower) {
  host::SpringJoint* joint = pulleyJoint.get();
  if (!joint) return;
  // From here on, positive means paying out. With reverseHoist off, an input of 0.5 and a
  // pulleyPower of 0.02 shorten the cable by 0.01 m in this step.
  const float change = reverseHoist ? inputPower : -inputPower;
  // A cable cannot be shorter than nothing; the joint would read a negative length as 0 anyway,
  // but the stored value must not run away below it either.
  joint->maxDistance = std::max(0.0f, joint->maxDistance + change * pulleyPower);
  if (change > 0.0f) SetBeingLowered(true);
}

float CraneController::SoftLanding(float hoistInput) const {
  const float change = reverseHoist ? hoistInput : -hoistInput;
  const float dt = host::RT().time().fixedDeltaTime;
  // Reeling in is never slowed. The zero checks also protect the divisions below: fullSpeed needs
  // a positive step time, and a zero input, which would make asked 0, leaves here.
  if (!softLanding || change <= 0.0f || pulleyPower <= 0.0f || dt <= 0.0f) return hoistInput;
  const float fullSpeed = pulleyPower / dt;
  const float share = std::clamp((ClearanceBelow() - kLandingGap) / (kSlowZone - kLandingGap), 0.0f, 1.0f);
  // The limit falls linearly from full speed at kSlowZone to kLandingSpeed at kLandingGap. If full
  // speed is 2 m/s, a clearance of 1.65 m gives share 0.5 and a limit of 1.2 m/s: full input is
  // scaled by 0.6, while half input asks for 1 m/s and passes unchanged.
  const float allowed = kLandingSpeed + (fullSpeed - kLandingSpeed) * share;
  const float asked = std::fabs(hoistInput) * fullSpeed;
  return asked <= allowed ? hoistInput : hoistInput * (allowed / asked);
}

float CraneController::ClearanceBelow() const {
  const host::Rigidbody* hook = grabber ? grabber->hookObjectRigidbody.get() : nullptr;
  // Without a hook body there is nothing to measure from; reporting the whole zone as clear leaves
  // the pay-out at the player's speed.
  if (!hook) return kSlowZone;
  const Grabbable* load = grabber->holdingAThing ? grabber->currentHitGrabbable.get() : nullptr;
  const host::Rigidbody* loadBody = load ? load->mRigidbody.get() : nullptr;
  host::PhysicsWorld& world = host::PhysicsWorld::Current();
  const host::Vec3 down(0.0f, -kSlowZone, 0.0f);
  float clearance = kSlowZone;
  // Every solid box of the hook and of the load hanging on it, each swept straight down.
  auto sweep = [&](const host::Object& o) {
    // The list is kept between calls and the search appends to it, so boxes from the previous
    // object must go first.
    clearanceBoxes_.clear();
    o.AppendComponentsInChildren(clearanceBoxes_);
    for (const host::BoxCollider* box : clearanceBoxes_) {
      if (box->isTrigger || !box->enabled() || (box->attachedRigidbody() != hook && box->attachedRigidbody() != loadBody)) continue;
      const host::Bounds b = box->bounds();
      // The hook and its load are excluded from the hits, or they would count as obstacles to each
      // other. The result is a fraction of the sweep: 0.5 means 1.5 m, and the smallest over the
      // boxes wins.
      if (auto share = world.SweepBox(b.center, b.extents, down, {hook, loadBody}))
        clearance = std::min(clearance, *share * kSlowZone);
    }
  };
  sweep(hook->gameObject());
  if (load) sweep(load->gameObject());
  return clearance;
}

void CraneController::DropButton_OnClick() { PressGrabber(); }

void CraneController::ReverseHoist_OnToggle() {
  const host::Toggle* toggle = reverseHoistToggle.get();
  if (!toggle) {
    host::log::Warning("CraneController on '{}' has no reverse-hoist toggle; nothing stored", gameObject().name);
    return;
  }
  // A replay's flips are shown, not the player's to keep.
  if (!ControlSettings::overridden()) host::Prefs().SetInt(ProgressKeys::kReverseHoist, toggle->isOn() ? 1 : 0);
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
