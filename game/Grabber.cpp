#include "game/Grabber.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/ui/NavigationGroup.h"
#include "engine/physics/FixedJoint.h"

HOST_DEFINE_TYPE(Grabber, "Grabber")

void Grabber::Describe(host::TypeBuilder<Grabber>& t) {
  t.Field("buttonUI", &Grabber::buttonUI)
      .Field("hookObjectRigidbody", &Grabber::hookObjectRigidbody)
      .Field("ropeJoint", &Grabber::ropeJoint)
      .Field("hookVelocityCutoff", &Grabber::hookVelocityCutoff)
      .Message("GrabButtonPressed", &Grabber::GrabButtonPressed);
}

float Grabber::CableSpan(const host::SpringJoint& rope, const host::Vec3& hookPosition) {
  // The joint holds its two anchor points apart, not the objects' origins: the hook's anchor sits
  // on top of the hook and the trolley's under the trolley, so measure between those.
  const host::Transform& hook = rope.transform();
  const host::Vec3 hookAnchor = hookPosition + hook.rotation() * (rope.anchor * hook.lossyScale());
  const host::Vec3 trolleyAnchor = rope.connectedBody->transform().TransformPoint(rope.connectedAnchor);
  return glm::distance(hookAnchor, trolleyAnchor);
}

float Grabber::HookSpeed() const {
  // No hook body: nothing moves, so a resting hook is the sound reading.
  return hookObjectRigidbody ? hookObjectRigidbody->speed() : 0.0f;
}

void Grabber::GrabButtonPressed() {
  if (snapping) return;  // already on its way to the load
  if (holdingAThing) {
    DropObject();
    return;
  }
  StartRoutine(moveAndGrab(host::Ref<Grabber>(this)));
}

host::Routine Grabber::moveAndGrab(host::Ref<Grabber> self) {
  Grabbable* load = self->currentHitGrabbable.get();
  if (!load) co_return;
  if (!load->hookTransform) {
    host::log::Warning("Grabber on '{}': load '{}' has no child named \"{}\"; it is not grabbed",
                       self->gameObject().name, load->gameObject().name, Grabbable::kGrabPointName);
    co_return;
  }
  if (self->buttonUI) self->buttonUI->MoveToDrop();
  host::SpringJoint* rope = self->ropeJoint.get();
  if (rope) rope->maxDistance += kGrabSlack;

  self->targetObject = load->hookTransform;
  host::Ref<Grabbable> loadRef(load);
  const host::Vec3 startPos = self->transform().position();
  const host::Quat startRot = self->transform().rotation();
  auto target = [&] {
    const host::Transform& grabPoint = *self->targetObject;
    self->targetPos = grabPoint.position() + grabPoint.up() * kGrabOffset;
    return self->targetPos;
  };
  const float way = glm::distance(startPos, target());
  const int steps = std::clamp(static_cast<int>(std::ceil(way / kSnapStep)), 1, kSnapMaxSteps);
  // Direct placements, one per physics step: the body follows its moved transform at the step's
  // sync. The grab point is followed as it goes (a load may ride a train).
  self->snapping = true;
  // Cleared however the easing ends, a stopped routine included.
  struct Easing {
    host::Ref<Grabber> grabber;
    ~Easing() {
      if (grabber) grabber->snapping = false;
    }
  } easing{self};
  for (int i = 1; i <= steps; ++i) {
    if (!loadRef || !self->targetObject) co_return;
    const float k = static_cast<float>(i) / static_cast<float>(steps);
    self->transform().SetPositionAndRotation(glm::mix(startPos, target(), k),
                                             glm::slerp(startRot, self->targetObject->rotation(), k));
    if (host::Rigidbody* body = self->hookObjectRigidbody.get()) {
      body->SetVelocity(host::Vec3(0.0f));
      body->SetAngularVelocity(host::Vec3(0.0f));
    }
    if (i < steps) co_yield host::Wait::PhysicsStep();
  }
  self->snapping = false;  // the weld comes now

  // Exactly taut at the new hook position.
  rope = self->ropeJoint.get();
  if (rope && rope->connectedBody) rope->maxDistance = CableSpan(*rope, rope->transform().position());
  self->GrabObject();
  co_yield host::NextFrame();
}

void Grabber::GrabObject() {
  Grabbable* load = currentHitGrabbable.get();
  if (!load) return;
  auto* weld = load->gameObject().AddComponent<host::FixedJoint>();
  weld->connectedBody = hookObjectRigidbody;
  load->joint = weld;
  holdingAThing = true;
  load->isGrabbed = true;
}

void Grabber::DropObject() {
  Grabbable* load = currentHitGrabbable.get();
  if (!load) return;
  if (load->inDropZone) {
    host::log::Info("ShouldHide = true");
    shouldHideButton = true;
  }
  if (buttonUI) buttonUI->Hide();
  load->isGrabbed = false;
  if (host::FixedJoint* weld = load->joint.get()) {
    // Out of the simulation now; the component itself goes at the end of the frame.
    weld->SetEnabled(false);
    host::RT().Destroy(weld);
  }
  load->joint.reset();
  holdingAThing = false;
  currentHitGrabbable.reset();
  hitAThing = false;
}

void Grabber::OfferGrab(host::Collider& other) {
  if (holdingAThing || snapping || shouldHideButton || other.gameObject().tag != kGrabPointTag) return;
  if (HookSpeed() > hookVelocityCutoff) return;  // offered on a later step, once it has slowed
  currentHitGrabbable = other.gameObject().GetComponentInParent<Grabbable>();
  hitAThing = true;
  if (buttonUI) buttonUI->Show();
}

void Grabber::OnTriggerEnter(host::Collider& other) { OfferGrab(other); }
void Grabber::OnTriggerStay(host::Collider& other) { OfferGrab(other); }

void Grabber::OnTriggerExit(host::Collider& other) {
  if (holdingAThing || snapping || other.gameObject().tag != kGrabPointTag) return;
  shouldHideButton = false;
  currentHitGrabbable.reset();
  hitAThing = false;
  if (buttonUI) buttonUI->Hide();
}

void Grabber::Update() {
  // The keyboard's grab: the "Grab" action's key (Space by default) does what a tap on the shown
  // button does, and only then, so a key pressed while nothing is offered (or while the game is
  // paused) changes nothing. Its pad button (A by default) does the same unless a panel over the
  // play screen listens to the pad (its A is for the panel).
  bool key = false;
  if (host::Input::GetActionDown(kGrabAction))
    if (const host::InputAction* grab = host::RT().input().FindAction(kGrabAction))
      for (host::Key k : grab->keys)
        key = key || (k != host::Key::Count && host::Input::GetKeyDown(k) &&
                      !(host::IsGamepadKey(k) && host::NavigationGroup::Live()));
  if (key && buttonUI && buttonUI->showing && host::Time::timeScale() > 0.0f) GrabButtonPressed();
  host::SpringJoint* rope = ropeJoint.get();
  if (beingLowered && hookObjectRigidbody && HookSpeed() <= kRestingSpeed) {
    if (glm::dot(ropeStoppedPosition, ropeStoppedPosition) < 1e-10f)
      ropeStoppedPosition = hookObjectRigidbody->transform().position();
    if (rope && rope->connectedBody) rope->maxDistance = CableSpan(*rope, ropeStoppedPosition);
    return;
  }
  ropeStoppedPosition = host::Vec3(0.0f);
}
