#pragma once
// Transform: an object's place in the hierarchy and in space. Embedded in its Object (one each),
// so a Transform lives exactly as long as its object.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace host {

class Object;

class Transform : public Trackable {
 public:
  explicit Transform(Object& owner) : object_(&owner) {}

  Object& gameObject() const { return *object_; }

  // Hierarchy. Children are ordered; the order is the sibling index (and the UI's draw order).
  Transform* parent() const { return parent_; }
  // Re-parents keeping the world placement (worldPositionStays) or the local values. Moving under
  // a transform of another scene moves the object (and its subtree) into that scene.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  Transform* Find(std::string_view childName) const;  // direct child by exact name
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* root();
  bool IsChildOf(const Transform& other) const;  // true for itself too

  // Local values, relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) { Assign(localPosition_, p); }
  void SetLocalRotation(const Quat& q) { Assign(localRotation_, glm::normalize(q)); }
  void SetLocalScale(const Vec3& s) { Assign(localScale_, s); }
  Vec3 localEulerAngles() const { return ToEulerDegrees(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }

  // World values. Each is worked out from the local values up the chain as before and kept until
  // this transform or one above it changes, so repeated reads in a frame cost nothing and give
  // exactly the same numbers.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
  void SetPosition(const Vec3& world);
  void SetRotation(const Quat& world);
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerDegrees(degrees)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const;
  Vec3 TransformVector(const Vec3& local) const;
  Vec3 InverseTransformVector(const Vec3& world) const;

  void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(const Vec3& eulerDegreesLocal) { SetLocalRotation(localRotation_ * EulerDegrees(eulerDegreesLocal)); }
  void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));

  // Changes whenever the world placement of this transform may have changed (its local values,
  // an ancestor's, or its parent). Equal stamps read at two times mean nothing above it or on it
  // was touched in between.
  std::uint64_t worldStamp() const;
  // Changes whenever this transform's own local position, rotation or scale is written with a new
  // value (stamps of both kinds come from one rising count).
  std::uint64_t localStamp() const { return localStamp_; }

 private:
  friend class Object;
  friend class Runtime;
  void DetachFromParent();
  // A local value written: world values below forget what they kept (bitwise-equal writes keep it).
  template <typename T>
  void Assign(T& field, const T& value) {
    if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
    field = value;
    LocalChanged();
  }
  void LocalChanged();
  void Moved() const;
  // Marks this transform and the ones above it as read since their last change, so the next
  // change reaches it (a transform nobody read need not be told again).
  void Observe() const;

  enum : std::uint8_t { kObserved = 1, kPositionKept = 2, kRotationKept = 4, kScaleKept = 8 };

  Object* object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  // Kept world values. Invariant: a transform with kept_ == 0 has only such transforms below it.
  mutable std::uint8_t kept_ = 0;
  mutable std::uint64_t stamp_ = 0;
  std::uint64_t localStamp_ = 0;
  mutable Vec3 worldPosition_{0, 0, 0};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1, 1, 1};
};

}  // namespace host
