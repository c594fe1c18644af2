/*
 * Computes lengths and texts of integer vectors, re-parents scene objects, looks up children and
 * copies a world placement. The scene object and transform forms of a lookup end in the same
 * helper or in Transform::Find, so both kinds of receiver get the same answer. Every MakeChildOf
 * template in the header arrives at the one function here, which makes its checks before it
 * changes anything.
 */
#include "kit/Extensions.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace Tavrel::Lumbrix {

// ---------------------------------------------------------------- integer vectors

float IVector2Extensions::magnitude(IVector2 v) {
  using namespace detail;
  // The sum wraps before the conversion to float: (65536, 0) squares to 2^32, wraps to 0 and has
  // length 0, while (50000, 0) wraps to -1794967296 and gives NaN.
  return std::sqrt(static_cast<float>(WrapAdd(WrapMul(v.x, v.x), WrapMul(v.y, v.y))));
}

std::string IVector2Extensions::toString(IVector2 v) { return fmt::format("({}, {})", v.x, v.y); }

float IVector3Extensions::magnitude(IVector3 v) {
  using namespace detail;
  return std::sqrt(static_cast<float>(WrapAdd(WrapAdd(WrapMul(v.x, v.x), WrapMul(v.y, v.y)), WrapMul(v.z, v.z))));
}

std::string IVector3Extensions::toString(IVector3 v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

// ---------------------------------------------------------------- scene graph

namespace detail {

void MakeChildOf(host::Transform* child, host::Transform* parent, const ChildPlacement& placement) {
  if (!child) {
    host::log::Warning("MakeChildOf called without a receiver; nothing was parented");
    return;
  }
  // Tested before SetParent, so a refused call leaves parent, placement and static flag as they
  // were. A null parent skips the test.
  if (parent && parent->IsChildOf(*child)) {
    host::log::Warning("MakeChildOf: '{}' cannot become a child of its own descendant '{}'; nothing changed",
                       child->gameObject().name, parent->gameObject().name);
    return;
  }
  child->SetParent(parent, true);
  // Local values count from the new parent, so they must follow SetParent. One left out keeps what
  // preserving the world placement produced.
  if (placement.localPosition) child->SetLocalPosition(*placement.localPosition);
  if (placement.localRotation) child->SetLocalRotation(*placement.localRotation);
  // Written on every successful call, so leaving isStatic out clears the flag on a child that had
  // it.
  child->gameObject().isStatic = placement.isStatic;
}

}  // namespace detail

namespace {

// Returns its own list, so a caller may re-parent children while walking it.
std::vector<host::Transform*> ChildrenOf(const host::Transform& t) { return t.children(); }

std::vector<host::Object*> ChildObjectsOf(const host::Transform& t) {
  std::vector<host::Object*> out;
  out.reserve(t.children().size());
  for (host::Transform* c : t.children()) out.push_back(&c->gameObject());
  return out;
}

host::Object* ChildObjectOf(const host::Transform& t, std::string_view name) {
  host::Transform* c = t.Find(name);
  return c ? &c->gameObject() : nullptr;
}

}  // namespace

std::vector<host::Transform*> SceneObjectExtensions::GetChildren(const host::Object& receiver) {
  return ChildrenOf(receiver.transform());
}
std::vector<host::Object*> SceneObjectExtensions::GetChildObjects(const host::Object& receiver) {
  return ChildObjectsOf(receiver.transform());
}
host::Transform* SceneObjectExtensions::GetChild(const host::Object& receiver, std::string_view Name) {
  return receiver.transform().Find(Name);
}
host::Object* SceneObjectExtensions::GetChildObject(const host::Object& receiver, std::string_view Name) {
  return ChildObjectOf(receiver.transform(), Name);
}

std::vector<host::Transform*> TransformExtensions::GetChildren(const host::Transform& receiver) {
  return ChildrenOf(receiver);
}
std::vector<host::Object*> TransformExtensions::GetChildObjects(const host::Transform& receiver) {
  return ChildObjectsOf(receiver);
}
host::Transform* TransformExtensions::GetChild(const host::Transform& receiver, std::string_view Name) {
  return receiver.Find(Name);
}
host::Object* TransformExtensions::GetChildObject(const host::Transform& receiver, std::string_view Name) {
  return ChildObjectOf(receiver, Name);
}

void TransformExtensions::Copy(host::Transform& t, const host::Transform& other) {
  // The net effect of visiting other's parent and coming back, computed in place: t never leaves
  // its parent, so it cannot be asked to become its own descendant, never hops scenes and gets no
  // OnDisable/OnEnable from passing through an inactive parent.
  const host::Vec3 worldScale = other.lossyScale();
  t.SetPosition(other.position());
  t.SetRotation(other.rotation());
  if (const host::Transform* p = t.parent()) {
    const host::Vec3 ps = p->lossyScale();
    // World scale is divided by the parent's, axis by axis: 6 under a parent scaled 2 gives local
    // 3. A parent axis of 0 gives 0 instead of dividing by zero.
    t.SetLocalScale({ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                     ps.z != 0 ? worldScale.z / ps.z : 0});
  } else {
    t.SetLocalScale(worldScale);
  }
}

}  // namespace Tavrel::Lumbrix
