/*
 * Derives world position, rotation and scale from local values through the parent chain. A world
 * read below a root caches its result and marks the transform and its ancestors; LocalChanged()
 * and reparenting clear those marks downwards through Moved(). A marked transform has only marked
 * ancestors, which lets both walks stop early. Reparenting also carries the subtree into the new
 * parent's scene when that differs.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace host {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->gameObject().name == childName) return c;
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    // Roots: position among the scene's roots.
    Scene* s = object_->scene();
    if (!s) return 0;
    auto roots = s->RootObjects();
    auto it = std::find(roots.begin(), roots.end(), object_);
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // root order is creation order
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // Clamped after the removal, so the largest index is one less than the child count: with
  // children A, B, C, moving A to 2 or to 9 gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

namespace {
// Stamps are unique across transforms, so a transform taking another's place (a freed one's
// address reused) never repeats a stamp a reader kept.
std::uint64_t gLastStamp = 0;
}  // namespace

void Transform::Observe() const {
  // Stops at the first marked transform, since its ancestors are marked already. Only unmarked
  // ones take a new stamp, so a stamp holds until Moved() clears the mark.
  for (const Transform* t = this; t && !t->kept_; t = t->parent_) {
    t->kept_ = kObserved;
    t->stamp_ = ++gLastStamp;
  }
}

void Transform::LocalChanged() {
  localStamp_ = ++gLastStamp;
  Moved();
}

void Transform::Moved() const {
  if (!kept_) return;  // nobody read it or anything below since the last change
  kept_ = 0;
  for (const Transform* c : children_) c->Moved();
}

std::uint64_t Transform::worldStamp() const {
  Observe();
  return stamp_;
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  Moved();
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
  Object::HierarchyChanged();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  HOST_ASSERT(!newParent || !newParent->IsChildOf(*this), "a transform cannot become its own descendant");
  const bool wasActive = object_->activeInHierarchy();
  // World values are taken while the old parent is still linked; after the detach they would come
  // from the local values alone.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  DetachFromParent();
  if (newParent) {
    // DetachFromParent() returns early for a root, so its marks have to be dropped here; otherwise
    // a marked subtree could hang under an unmarked parent, and a later move of that parent would
    // stop before reaching it.
    Moved();
    parent_ = newParent;
    newParent->children_.push_back(this);
    Object::HierarchyChanged();
    Scene* target = newParent->gameObject().scene();
    if (target && target != object_->scene()) {
      Scene* from = object_->scene();
      if (from) from->MoveTree(*object_, *target);
      else object_->SetSceneRecursive(target);
    }
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    if (parent_) {
      // World scale is a per-axis product, so the local one is a quotient: world 6 under a parent
      // of 2 gives 3. A zero parent axis gives 0 instead of dividing by zero.
      const Vec3 ps = parent_->lossyScale();
      Assign(localScale_, Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0));
    } else {
      Assign(localScale_, ws);
    }
  }
  object_->ApplyActiveChange(wasActive);
}

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  if (kept_ & kPositionKept) return worldPosition_;
  worldPosition_ = parent_->TransformPoint(localPosition_);
  // Has to come before the flag is set: with any bit already in kept_, Observe() would stop at
  // once and leave the ancestors unmarked, so their moves would not clear this value.
  Observe();
  kept_ |= kPositionKept;
  return worldPosition_;
}

Quat Transform::rotation() const {
  if (!parent_) return localRotation_;
  if (kept_ & kRotationKept) return worldRotation_;
  worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
  Observe();
  kept_ |= kRotationKept;
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  if (kept_ & kScaleKept) return worldScale_;
  worldScale_ = parent_->lossyScale() * localScale_;
  Observe();
  kept_ |= kScaleKept;
  return worldScale_;
}

void Transform::SetPosition(const Vec3& world) {
  Assign(localPosition_, parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quat& world) {
  Assign(localRotation_, parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world));
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  const Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint() from the root down, reversing its steps: with scale 2, position 1 and no
// rotation, local 3 maps to 7 and back as (7 - 1) / 2 = 3. An axis scaled by 0 has no inverse and
// yields 0.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
  return Vec3(localScale_.x != 0 ? unrotated.x / localScale_.x : 0,
              localScale_.y != 0 ? unrotated.y / localScale_.y : 0,
              localScale_.z != 0 ? unrotated.z / localScale_.z : 0);
}

Vec3 Transform::InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

Vec3 Transform::TransformVector(const Vec3& local) const {
  // Subtracting the mapped origin cancels the translation and keeps rotation and scale.
  return TransformPoint(local) - TransformPoint(Vec3(0));
}

Vec3 Transform::InverseTransformVector(const Vec3& world) const {
  return InverseTransformPoint(world) - InverseTransformPoint(Vec3(0));
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& up) {
  SetRotation(LookRotation(worldTarget - position(), up));
}

}  // namespace host
