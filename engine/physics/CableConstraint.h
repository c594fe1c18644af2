#pragma once
// CableConstraint: a one-row Bullet constraint that keeps the distance between two pivots within
// [minDistance, maxDistance]. The row exists only while the distance is outside the range and its
// impulse has one sign (pull beyond the maximum, push below the minimum), so the bodies move freely
// inside the range. Internal to engine/physics (SpringJoint's constraint).
//
// Hard mode removes the excess within the step (an inextensible cable) and acts speculatively,
// catching bodies at the limit instead of after they passed it; soft mode caps the row's impulse
// at (spring × excess + damper × separating speed) × dt. The mode is chosen per step: hard when
// spring × dt² >= (mass along the row) / 16, the stiffness past which an explicit spring of that
// step would oscillate out of control.

#include <btBulletDynamicsCommon.h>

namespace host {

class CableConstraint final : public btTypedConstraint {
 public:
  CableConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotInA, const btVector3& pivotInB);

  void SetRange(btScalar minDistance, btScalar maxDistance, btScalar tolerance);
  void SetSpring(btScalar spring, btScalar damper);
  btScalar minDistance() const { return min_; }
  btScalar maxDistance() const { return max_; }
  btScalar tolerance() const { return tolerance_; }
  btScalar spring() const { return spring_; }
  btScalar damper() const { return damper_; }
  const btVector3& pivotInA() const { return pivotA_; }
  const btVector3& pivotInB() const { return pivotB_; }
  // Distance between the pivots at the bodies' current poses.
  btScalar Distance() const;
  btVector3 PivotWorldA() const;

  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  struct Row {
    bool active = false;
    bool pull = true;  // beyond maxDistance (else below minDistance)
    bool hard = true;
    btScalar distance = 0;
    btScalar separating = 0;  // speed at which the pivots move apart
    btVector3 normal{0, 1, 0};  // from A's pivot towards B's
    btVector3 ra{0, 0, 0};
    btVector3 rb{0, 0, 0};
  };
  Row Evaluate(btScalar fps) const;

  btVector3 pivotA_;
  btVector3 pivotB_;
  btScalar min_ = 0;
  btScalar max_ = 0;
  btScalar tolerance_ = 0;
  btScalar spring_ = 0;
  btScalar damper_ = 0;
  btScalar fps_ = 50;
};

}  // namespace host
