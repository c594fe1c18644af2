#pragma once
// Object: a named node of a scene with a tag, a layer, an active flag, a transform and components.
// Scenes own their objects; everyone else holds a Ref<Object>.

#include <memory>
#include <string>
#include <string_view>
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
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // The scene the object lives in; none for a template held by the resources.
  Scene* scene() const { return scene_; }
  bool pendingDestroy() const { return pendingDestroy_; }

  // Components, in the order they were added.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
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

  Transform transform_;
  bool activeSelf_ = true;
  bool pendingDestroy_ = false;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace host

#include "engine/core/Component.h"

namespace host {

template <class T>
T* Object::AddComponent() {
  return static_cast<T*>(Attach(std::make_unique<T>()));
}

template <class T>
T* Object::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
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
  if (!includeInactive && !activeInHierarchy()) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_.children()) {
    auto sub = child->gameObject().GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* Object::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace host
