#include "engine/physics/CableConstraint.h"

#include <algorithm>

namespace host {

namespace {
// Below this distance the direction between the pivots is meaningless: no row.
constexpr btScalar kMinDirectionLength = btScalar(1e-5);
// Slack (m) within which a hard cable already takes part, besides this step's travel.
constexpr btScalar kSpeculativeMargin = btScalar(0.05);
}  // namespace

CableConstraint::CableConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotInA, const btVector3& pivotInB)
    // A type no Bullet debug drawer or serializer casts from.
    : btTypedConstraint(CONTACT_CONSTRAINT_TYPE, a, b), pivotA_(pivotInA), pivotB_(pivotInB) {}

void CableConstraint::SetRange(btScalar minDistance, btScalar maxDistance, btScalar tolerance) {
  min_ = std::max(btScalar(0), minDistance);
  max_ = std::max(btScalar(0), maxDistance);
  tolerance_ = std::max(btScalar(0), tolerance);
}

void CableConstraint::SetSpring(btScalar spring, btScalar damper) {
  spring_ = std::max(btScalar(0), spring);
  damper_ = std::max(btScalar(0), damper);
}

btVector3 CableConstraint::PivotWorldA() const { return m_rbA.getCenterOfMassTransform() * pivotA_; }

btScalar CableConstraint::Distance() const {
  return (m_rbB.getCenterOfMassTransform() * pivotB_ - PivotWorldA()).length();
}

CableConstraint::Row CableConstraint::Evaluate(btScalar fps) const {
  Row row;
  const btVector3 pa = PivotWorldA();
  const btVector3 pb = m_rbB.getCenterOfMassTransform() * pivotB_;
  const btVector3 delta = pb - pa;
  row.distance = delta.length();
  if (row.distance < kMinDirectionLength) return row;  // no direction to pull along
  row.normal = delta / row.distance;
  row.ra = pa - m_rbA.getCenterOfMassPosition();
  row.rb = pb - m_rbB.getCenterOfMassPosition();
  const btVector3 raxn = row.ra.cross(row.normal);
  const btVector3 rbxn = row.rb.cross(row.normal);
  const btScalar inverseMass = m_rbA.getInvMass() + m_rbB.getInvMass() + raxn.dot(m_rbA.getInvInertiaTensorWorld() * raxn) +
                               rbxn.dot(m_rbB.getInvInertiaTensorWorld() * rbxn);
  if (inverseMass <= SIMD_EPSILON) return row;  // two immovable bodies: nothing to solve
  const btScalar dt = 1 / fps;
  row.hard = spring_ * dt * dt * 16 >= 1 / inverseMass;
  const btVector3 va = m_rbA.getVelocityInLocalPoint(row.ra);
  const btVector3 vb = m_rbB.getVelocityInLocalPoint(row.rb);
  row.separating = row.normal.dot(vb - va);
  // A hard cable also takes part a little before it is taut (speculatively): it then lets the
  // bodies close the remaining slack within the step and no further, so a falling or lowered load
  // is caught without overshooting and bouncing. The margin covers this step's travel.
  const btScalar margin = row.hard ? kSpeculativeMargin + 2 * (vb - va).length() * dt : 0;
  const bool pull = row.distance > max_ - margin;
  const bool push = min_ > 0 && row.distance < min_ + margin;
  if (pull && push) {
    row.pull = row.distance >= (min_ + max_) / 2;
  } else {
    row.pull = pull;
  }
  row.active = pull || push;
  if (!row.hard) row.active = row.pull ? row.distance > max_ : row.distance < min_;
  return row;
}

void CableConstraint::getInfo1(btConstraintInfo1* info) {
  // The step length is not known here; Bullet's solver is stepped at a fixed rate, so the last
  // one seen serves (the first step assumes 50 Hz).
  const Row row = Evaluate(fps_);
  info->m_numConstraintRows = row.active ? 1 : 0;
  info->nub = row.active ? 5 : 6;
}

void CableConstraint::getInfo2(btConstraintInfo2* info) {
  fps_ = info->fps;
  const Row row = Evaluate(info->fps);
  if (!row.active) return;  // getInfo1 said otherwise only if the step length changed
  const btVector3& n = row.normal;
  const btVector3 raxn = row.ra.cross(n);
  const btVector3 rbxn = row.rb.cross(n);
  // J·v = -(separating speed): a positive impulse pulls the pivots together.
  for (int i = 0; i < 3; ++i) {
    info->m_J1linearAxis[i] = n[i];
    info->m_J1angularAxis[i] = raxn[i];
    info->m_J2linearAxis[i] = -n[i];
    info->m_J2angularAxis[i] = -rbxn[i];
  }

  // gap > 0: past the limit. Beyond the tolerance it is taken back within this step; inside the
  // tolerance it is only held (so a taut cable rests instead of jittering); a negative gap is the
  // slack the bodies may still close in this step.
  const btScalar gap = row.pull ? row.distance - max_ : min_ - row.distance;
  const btScalar beyond = gap > tolerance_ ? gap - tolerance_ : gap > 0 ? btScalar(0) : gap;
  const btScalar correction = info->fps * beyond;
  const btScalar dt = 1 / info->fps;
  const btScalar towards = row.pull ? row.separating : -row.separating;  // speed that grows the gap
  const btScalar bound =
      row.hard ? SIMD_INFINITY : (spring_ * std::max(btScalar(0), beyond) + damper_ * std::max(btScalar(0), towards)) * dt;
  if (row.pull) {
    info->m_constraintError[0] = correction;
    info->m_lowerLimit[0] = 0;
    info->m_upperLimit[0] = bound;
  } else {
    info->m_constraintError[0] = -correction;
    info->m_lowerLimit[0] = -bound;
    info->m_upperLimit[0] = 0;
  }
}

}  // namespace host
