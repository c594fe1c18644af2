#pragma once
// CraneController: turns the three control axes into forces on the crane's bodies. Each physics
// step it reads "Yaw", "Trolley" and "Pulley", slews the boom with a torque about the world up
// axis or drives the trolley with a force along its own X (at most one of the two per step),
// and pays the hoist cable out or in by changing the hoist joint's maximum distance. It never
// moves a transform itself.
//
// It also carries the play screen's crane buttons: the grab/release button and the reverse-hoist
// toggle, whose state is stored under "ReverseHoist" and restored at the next start. It publishes
// three speed readings each physics step for the motor sounds (CraneAudio).
//
// The keyboard reaches the three axes through the player's binding table (PlayerSettings), which
// the crane installs in the input when it wakes: by default A / D or Left / Right slew, I / K or
// Up / Down run the trolley, Q / E or PageUp / PageDown hoist; each ramps in and out like a step
// controller, Shift for fine control.
//
// Slew brake: the boom's hinge motor brakes it with boomBrakeForce while the yaw input is inside
// its deadzone, or while the boom turns faster than the input holds (slewRatePerInput), so a key
// let go at full slew stops the jib within about a metre, in half a second.
//
// Soft landing (on unless the player turned it off): while the cable is paid out, the hoist slows
// by itself over the last metres above whatever lies under the hook or the load it carries, so a
// held key sets them down below the speed at which a knock costs money. The stored setting is
// kSoftLandingKey (1 on, 0 off, default on), read when the crane starts (ControlSettings).
//
// Thresholds: an axis drives only when its absolute value is strictly above its deadzone; a
// trolley input strictly above trolleyOnlyCutoff wins over any yaw input, one at or below it is
// ignored while the boom is being slewed.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"
#include "engine/input/Input.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
// Toggle.h reads its group through a Ref and needs the complete type first.
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Toggle.h"
#include "game/Grabber.h"
#include "game/RigidbodyLocalLock.h"

namespace host {
class BoxCollider;
}

class CraneController : public host::Component {
  HOST_COMPONENT(CraneController)
 public:
  static void Describe(host::TypeBuilder<CraneController>& t);

  // The player's setting for soft landings (an int, 1 on and 0 off).
  static constexpr const char* kSoftLandingKey = "jibstack.settings.softLanding";
  // Metres of clearance under the hook or its load below which the pay-out starts to slow.
  static constexpr float kSlowZone = 3.0f;
  // Clearance (m) at and below which the pay-out runs no faster than kLandingSpeed.
  static constexpr float kLandingGap = 0.3f;
  // Fastest pay-out (m/s) at touch-down: well under the speed at which a knock is booked.
  static constexpr float kLandingSpeed = 0.4f;

  // The axes a gamepad's and the on-screen sticks drive: slew and trolley on the left stick,
  // the hoist on the right.
  static const host::StickAxes& DeviceAxes();

  // ---- scene ----
  host::Ref<Grabber> grabber;                   // the hook's grabber
  host::Ref<host::HingeJoint> boomRotateHinge;  // the slewing joint; its motor (target and force
                                                // as set in the scene) brakes the boom
  host::Ref<host::Rigidbody> boomRigidbody;
  float boomMotorPower = 0.0f;                  // N·m per unit of yaw input (sign: which way is "right")
  // The slew brake: the joint's motor force (N·m) while the slew input is inside its deadzone, or
  // while the boom turns faster than its input holds (the drive's torque is then left off), so the
  // boom's speed follows a key's ramp down and it stops within a short, steady distance once the
  // key is let go, as a crane's step controller brakes. The motor keeps its scene force while the
  // boom is driven; 0 (or less than that force) leaves the scene force on throughout.
  float boomBrakeForce = 0.0f;
  // The slew rate (rad/s) a steady yaw input holds against the motor and the angular drag, per
  // unit of input over the deadzone (measured on the crane). 0: the brake waits for the deadzone.
  float slewRatePerInput = 0.0f;
  host::Ref<host::Rigidbody> trolleyRigidbody;
  host::Ref<RigidbodyLocalLock> trolleyLocker;
  float trolleyMovePower = 0.0f;                // N per unit of trolley input, along the trolley's X
  host::Ref<host::SpringJoint> pulleyJoint;     // hook to trolley; maxDistance is the cable length
  float pulleyPower = 0.0f;                     // metres of cable per physics step per unit of input
  float yawDeadzone = 0.0f;
  float trolleyDeadzone = 0.0f;
  float trolleyOnlyCutoff = 0.0f;
  float pulleyDeadzone = 0.0f;
  host::Ref<host::Toggle> reverseHoistToggle;

  // ---- state ----
  bool softLanding = true;          // read from kSoftLandingKey when the crane starts
  bool reverseHoist = false;        // the toggle's state, copied every frame
  float currentRotateSpeed = 0.0f;  // boom angular speed (rad/s) / 0.2
  float currentTrolleySpeed = 0.0f; // 2 × trolley speed (m/s) in steps that drive it, else 0
  float currentPulleySpeed = 0.0f;  // |hoist input|

  // Torque boomMotorPower × inputPower about the world up axis, over the next physics step.
  void RotateBoom(float inputPower);
  // Force trolleyMovePower × inputPower along the trolley's own X, over the next physics step.
  void SlideTrolley(float inputPower);
  // Pays out (cable longer) or reels in by inputPower × pulleyPower; the sense follows
  // reverseHoist: with it off a positive input shortens the cable. The length stays >= 0.
  void ReelPulley(float inputPower);
  // Bound to the grab/release button.
  void DropButton_OnClick();
  // Bound to the reverse-hoist toggle: stores its state (1 on, 0 off).
  void ReverseHoist_OnToggle();

  // The hoist input the cable is reeled with: the player's, slowed over the last metres above
  // what lies below while paying out (unless softLanding is off).
  float SoftLanding(float hoistInput) const;
  // Metres between the bottom of the hook (or the load it carries) and whatever solid lies below,
  // looked for down to kSlowZone; kSlowZone when nothing is that near.
  float ClearanceBelow() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  // The hook's grabber is not part of the crane yet; these two are where it plugs in (a
  // `host::Ref<Grabber> grabber` field, then `grabber->GrabButtonPressed()` and
  // `grabber->beingLowered = lowered` here).
  void PressGrabber();
  void SetBeingLowered(bool lowered);
  // True when every body and joint the physics step needs is set; warns once otherwise.
  bool Configured();

  // Sets the slewing joint's motor force for this step: its scene force while driven, the brake
  // otherwise.
  void BrakeBoom(bool driven);
  // True when the boom turns the way yaw drives it, faster than that input holds.
  bool Overspeed(float yaw) const;

  bool warnedUnconfigured_ = false;
  float driveMotorForce_ = -1.0f;  // the joint motor's scene force, read when first braked
  // ClearanceBelow's boxes, kept: it runs every frame.
  mutable std::vector<host::BoxCollider*> clearanceBoxes_;
};
