#include "engine/physics/Joint.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace host {

namespace {
// The rotation taking +Z to the (unit) axis; deterministic for every axis.
Quat ZTo(const Vec3& axis) {
  if (glm::dot(axis, Vec3(0, 0, 1)) < -0.9999f) return Quat(0, 1, 0, 0);  // half turn about X
  return glm::normalize(glm::rotation(Vec3(0, 0, 1), axis));
}

// btJointFeedback has no constructor that clears it.
void Clear(btJointFeedback& f) {
  const btVector3 zero(0, 0, 0);
  f.m_appliedForceBodyA = f.m_appliedTorqueBodyA = f.m_appliedForceBodyB = f.m_appliedTorqueBodyB = zero;
}
}  // namespace

HOST_DEFINE_TYPE(Joint, "Joint")

void Joint::Describe(TypeBuilder<Joint>& t) {
  t.Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("axis", &Joint::axis)
      .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
      .Field("connectedAnchor", &Joint::connectedAnchor)
      .Field("breakForce", &Joint::breakForce)
      .Field("breakTorque", &Joint::breakTorque)
      .Field("enableCollision", &Joint::enableCollision);
}

Joint::Joint() = default;

Joint::~Joint() {
  if (world_) world_->RemoveJoint(*this);
}

void Joint::OnEnable() {
  Runtime* r = gameObject().runtime();
  HOST_ASSERT(r, "a Joint enabled outside a runtime");
  r->Service<PhysicsWorld>().AddJoint(*this);
}

void Joint::OnDisable() {
  if (world_) world_->RemoveJoint(*this);
}

void Joint::CaptureFrames(Rigidbody& a, Rigidbody* b) {
  const Transform& ta = a.transform();
  const Vec3 pa = ta.position();
  const Quat qa = ta.rotation();
  const Vec3 anchorWorld = ta.TransformPoint(anchor);
  Vec3 axisWorld = ta.TransformDirection(axis);
  axisWorld = glm::length(axisWorld) > 1e-6f ? glm::normalize(axisWorld) : Vec3(1, 0, 0);
  const Quat basis = ZTo(axisWorld);
  framePosA_ = glm::inverse(qa) * (anchorWorld - pa);
  frameRotA_ = glm::normalize(glm::inverse(qa) * basis);

  Vec3 pivotB;
  if (autoConfigureConnectedAnchor) {
    pivotB = anchorWorld;
    connectedAnchor = b ? b->transform().InverseTransformPoint(anchorWorld) : anchorWorld;
  } else {
    pivotB = b ? b->transform().TransformPoint(connectedAnchor) : connectedAnchor;
  }
  if (b) {
    const Vec3 pb = b->transform().position();
    const Quat qb = b->transform().rotation();
    framePosB_ = glm::inverse(qb) * (pivotB - pb);
    frameRotB_ = glm::normalize(glm::inverse(qb) * basis);
  } else {
    framePosB_ = pivotB;
    frameRotB_ = basis;
  }
  framesFor_ = b;
  hasFrames_ = true;
}

bool Joint::Build(PhysicsWorld& world, float dt) {
  Rigidbody* a = gameObject().GetComponent<Rigidbody>();
  if (!a || !a->world_) {
    if (!warned_) {
      log::Warning("{} on '{}' needs an enabled Rigidbody on the same object; it does nothing until there is one",
                   Type().name(), gameObject().name);
      warned_ = true;
    }
    Remove();
    return false;
  }
  Rigidbody* b = connectedBody.get();
  if (b == a) {
    if (!warned_) {
      log::Warning("{} on '{}' is connected to its own body; it does nothing", Type().name(), gameObject().name);
      warned_ = true;
    }
    Remove();
    return false;
  }
  if (!a->inWorld_ || (b && (!b->world_ || !b->inWorld_))) {
    Remove();
    return false;  // waits for the bodies
  }
  warned_ = false;

  const bool current = constraint_ && builtA_ == a && builtB_ == b && builtGenerationA_ == a->generation_ &&
                       (!b || builtGenerationB_ == b->generation_) && framesFor_ == b &&
                       appliedEnableCollision_ == enableCollision;
  if (current) {
    if (UpdateConstraint(*constraint_, dt)) {
      a->body_->activate(true);
      if (b) b->body_->activate(true);
    }
    return true;
  }

  Remove();
  if (!hasFrames_ || framesFor_ != b) CaptureFrames(*a, b);
  // Object frames to body frames: the body's Bullet frame is its object frame moved to the centre
  // of mass and turned to the principal axes.
  const btTransform frameA = bt::ToBt(a->principalPos_, a->principalRot_).inverse() * bt::ToBt(framePosA_, frameRotA_);
  btTransform frameB = bt::ToBt(framePosB_, frameRotB_);  // the world: the fixed body sits at the origin
  btRigidBody* bodyB = &btTypedConstraint::getFixedBody();
  if (b) {
    frameB = bt::ToBt(b->principalPos_, b->principalRot_).inverse() * frameB;
    bodyB = b->body_.get();
  }
  pivotInA_ = bt::FromBt(frameA.getOrigin());
  constraint_ = CreateConstraint(*a->body_, *bodyB, frameA, frameB);
  if (!feedback_) feedback_ = std::make_unique<btJointFeedback>();
  Clear(*feedback_);
  constraint_->setJointFeedback(feedback_.get());
  constraint_->enableFeedback(true);
  UpdateConstraint(*constraint_, dt);
  // Collision between the two bodies is switched off through Bullet's constraint references; the
  // shared fixed body of world joints is left out of that.
  world.bulletWorld().addConstraint(constraint_.get(), b != nullptr && !enableCollision);
  appliedEnableCollision_ = enableCollision;
  builtA_ = a;
  builtB_ = b;
  builtGenerationA_ = a->generation_;
  builtGenerationB_ = b ? b->generation_ : 0;
  a->body_->activate(true);
  if (b) b->body_->activate(true);
  return true;
}

void Joint::Remove() {
  if (constraint_ && world_) world_->bulletWorld().removeConstraint(constraint_.get());
  constraint_.reset();
  builtA_ = nullptr;
  builtB_ = nullptr;
}

bool Joint::ReadFeedback() {
  if (!constraint_ || !builtA_) return false;
  const btRigidBody& body = *builtA_->body_;
  const btVector3 force = feedback_->m_appliedForceBodyA;
  const btVector3 pivot = body.getCenterOfMassTransform() * bt::ToBt(pivotInA_);
  // The solver reports the torque on A about A's centre of mass; about the anchor it is what is
  // left after the moment of the joint force.
  const btVector3 torque = feedback_->m_appliedTorqueBodyA - (pivot - body.getCenterOfMassPosition()).cross(force);
  currentForce_ = bt::FromBt(force);
  currentTorque_ = bt::FromBt(torque);
  Clear(*feedback_);  // the solver adds to it: start the next step from zero
  return glm::length(currentForce_) >= breakForce || glm::length(currentTorque_) >= breakTorque;
}

}  // namespace host
