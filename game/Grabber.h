#pragma once
// Grabber: the hook's end of grabbing. When the hook's trigger is over a load's "GrabPoint"
// volume and the hook is moving slowly, it offers the grab button; pressing it snaps the hook onto
// the load's grab point and welds the two with a fixed joint, pressing again releases the load.
// It also pins the hoist cable's length while the player pays out onto a hook that has come to
// rest, so the cable does not pile up slack on the ground or a load.
//
// It holds at most one load: while holdingAThing no grab is offered and the button releases.
//
// The snap onto the grab point is eased over a few physics steps (at most kSnapStep metres each),
// so the hook glides onto the load rather than jumping; the load is welded once the hook is there.
// The grab points sit where a hook resting on the load has its origin kGrabOffset above them, so
// a hook lowered onto a load is not moved at all.
//
// After a release inside the load's zone the button stays hidden until the hook leaves a grab
// volume: other volumes the hook passes (a detection volume, a zone) do not bring it back.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeInfo.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "game/ConnectButtonUI.h"
#include "game/Grabbable.h"

class Grabber : public host::Component {
  HOST_COMPONENT(Grabber)
 public:
  static void Describe(host::TypeBuilder<Grabber>& t);

  static constexpr const char* kGrabPointTag = "GrabPoint";
  // The key action that presses the shown grab/release button (see Update).
  static constexpr const char* kGrabAction = "Grab";
  // Metres the hook sits above a grab point, along the grab point's up axis, once it has grabbed.
  static constexpr float kGrabOffset = 0.22f;
  // Metres of cable given before the hook jumps, so the jump never fights a taut cable.
  static constexpr float kGrabSlack = 0.5f;
  // Hook speed (m/s) at or below which a hook being lowered counts as resting.
  static constexpr float kRestingSpeed = 0.01f;
  // Longest move (m) of the hook in one physics step while it eases onto a grab point.
  static constexpr float kSnapStep = 0.03f;
  // Most physics steps the easing takes; a longer way takes longer steps.
  static constexpr int kSnapMaxSteps = 25;

  // ---- scene ----
  host::Ref<ConnectButtonUI> buttonUI;
  host::Ref<host::Rigidbody> hookObjectRigidbody;  // a grabbed load is welded to it
  host::Ref<host::SpringJoint> ropeJoint;          // the hoist cable; its connected body is the trolley
  float hookVelocityCutoff = 0.0f;                 // m/s: the fastest hook that is offered a grab

  // ---- state ----
  host::Ref<Grabbable> currentHitGrabbable;  // the load in reach or held
  bool hitAThing = false;
  bool holdingAThing = false;
  bool shouldHideButton = false;  // released in its zone: no new offer until the trigger leaves a volume
  bool beingLowered = false;      // written by the crane: the cable is being paid out
  host::Vec3 ropeStoppedPosition{0};  // where the hook came to rest while lowered; zero: none
  host::Ref<host::Transform> targetObject;  // the grab point of the load being grabbed
  host::Vec3 targetPos{0};                  // where the hook is put when grabbing
  bool snapping = false;                    // easing onto a grab point; the weld comes at the end

  // Bound (through the crane) to the grab/release button: releases a held load, else grabs the
  // load in reach (the grab happens at once; its routine ends a frame later).
  void GrabButtonPressed();
  // Welds the load in reach to the hook where they stand. Nothing without a load in reach.
  void GrabObject();
  // Releases the load. Nothing without a load.
  void DropObject();

  void OnTriggerEnter(host::Collider& other) override;
  void OnTriggerStay(host::Collider& other) override;
  void OnTriggerExit(host::Collider& other) override;
  // Cable trimming, once per frame.
  void Update() override;

 private:
  static host::Routine moveAndGrab(host::Ref<Grabber> self);
  // The same test on entering a volume and on every physics step inside it.
  void OfferGrab(host::Collider& other);
  float HookSpeed() const;
  // The cable length that leaves the hoist joint exactly taut with the hook's origin at
  // hookPosition (the hook's rotation as it is now).
  static float CableSpan(const host::SpringJoint& rope, const host::Vec3& hookPosition);
};
