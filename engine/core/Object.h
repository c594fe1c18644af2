#pragma once
// Object: a named node of a scene with a tag, a layer, an active flag, a transform and components.
// Scenes own their objects; everyone else holds a Ref<Object>.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace host {

class Component;
class Scene;
class TypeInfo;
class Runtime;

class Object : public Trackable {
 public:
  explicit Object(std::string objectName = "Object");
  ~Object() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;  // 0..31
  bool isStatic = false;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Active flags: activeSelf is this object's own switch; activeInHierarchy also needs every
  // ancestor active. Changing it runs OnEnable/OnDisable on the affected components.
  bool activeSelf() const { return activeSelf_; }
  // Asked of every component in every phase of every frame: the walk up is remembered until the
  // next change of any active flag or parent anywhere.
  bool activeInHierarchy() const {
    return activeEpoch_ == hierarchyEpoch_ ? activeCached_ : ComputeActiveInHierarchy();
  }
  // Forgets every remembered activeInHierarchy (an active flag or a parent changed).
  static void HierarchyChanged() { ++hierarchyEpoch_; }
  // Changes with every active flag or parent anywhere, for other things worked out from the tree.
  static std::uint64_t HierarchyEpoch() { return hierarchyEpoch_; }
  // Changes whenever an object joins a scene or a component joins an object or is freed, anywhere:
  // a list gathered from the scenes holds as long as this reads the same (and its objects live).
  static std::uint64_t ContentsEpoch() { return contentsEpoch_; }
  void SetActive(bool active);

  // The scene the object lives in; none for a template held by the resources.
  Scene* scene() const { return scene_; }
  bool pendingDestroy() const { return pendingDestroy_; }

  // Components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component is added to the list or taken out of it, for whoever remembers
  // something worked out from the list.
  std::uint32_t componentsVersion() const { return componentsVersion_; }
  Component* AddComponent(const TypeInfo& type);
  template <class T>
  T* AddComponent();
  template <class T>
  T* GetComponent() const;
  Component* GetComponent(const TypeInfo& type) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Depth first, this object first, then children in order. Inactive objects are skipped unless
  // includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // The same, appended to out (a kept buffer spares the allocation in a frame).
  template <class T>
  void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // This object, then each ancestor in turn.
  template <class T>
  T* GetComponentInParent() const;

  // Named messages: every component on the receiving objects whose type registered an operation
  // of that name runs it. No receiver is no error. Inactive objects receive nothing.
  void SendMessage(std::string_view message, Component* argument = nullptr);
  void SendMessageUpwards(std::string_view message, Component* argument = nullptr);

  Runtime* runtime() const;

 private:
  friend class Scene;
  friend class Runtime;
  friend class Transform;
  void SetSceneRecursive(Scene* s);
  void ApplyActiveChange(bool wasActive);
  Component* Attach(std::unique_ptr<Component> c);

  bool ComputeActiveInHierarchy() const;

  Transform transform_;
  bool activeSelf_ = true;
  mutable bool activeCached_ = false;
  mutable std::uint64_t activeEpoch_ = 0;
  static inline std::uint64_t hierarchyEpoch_ = 1;
  static inline std::uint64_t contentsEpoch_ = 1;
  bool pendingDestroy_ = false;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint32_t componentsVersion_ = 0;
};

}  // namespace host

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace host {

// Matches components against T by the runtime's type records where T declares its own
// (HOST_COMPONENT): one comparison per component instead of a dynamic_cast. Other types (interfaces
// and the like) fall back to the C++ type system.
template <class T>
concept DeclaresOwnType = requires { typename T::HostSelf; } &&
                          std::is_same_v<typename T::HostSelf, std::remove_const_t<T>>;

template <class T>
class ComponentMatch {
  static constexpr bool kAny = std::is_same_v<std::remove_const_t<T>, Component>;
  static constexpr bool kOwnType = DeclaresOwnType<T>;

 public:
  ComponentMatch() {
    if constexpr (kOwnType) type_ = &T::StaticType();
  }
  T* operator()(Component* c) const {
    if constexpr (kAny) return c;
    else if constexpr (kOwnType) return c->typeInfo().IsA(*type_) ? static_cast<T*>(c) : nullptr;
    else return dynamic_cast<T*>(c);
  }

 private:
  const TypeInfo* type_ = nullptr;
};

template <class T>
T* Object::AddComponent() {
  return static_cast<T*>(Attach(std::make_unique<T>()));
}

template <class T>
T* Object::GetComponent() const {
  const ComponentMatch<T> match;
  for (const auto& c : components_)
    if (T* t = match(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  const ComponentMatch<T> match;
  for (const auto& c : components_)
    if (T* t = match(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  AppendComponentsInChildren(out, includeInactive);
  return out;
}

template <class T>
void Object::AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  const ComponentMatch<T> match;
  for (const auto& c : components_)
    if (T* t = match(c.get())) out.push_back(t);
  for (Transform* child : transform_.children()) child->gameObject().AppendComponentsInChildren(out, includeInactive);
}

template <class T>
T* Object::GetComponentInParent() const {
  const ComponentMatch<T> match;
  for (const Transform* t = &transform_; t; t = t->parent())
    for (const auto& c : t->gameObject().components_)
      if (T* found = match(c.get())) return found;
  return nullptr;
}

}  // namespace host
