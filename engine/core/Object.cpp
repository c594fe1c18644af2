/*
 * Keeps an object's components and active state, and reports changes to the runtime when the
 * object's scene is live. Activity in the tree is worked out lazily: the walk up the parents is
 * cached with the epoch it was made in, and SetActive bumps that shared epoch, which outdates
 * every cached answer at once.
 */
#include "engine/core/Object.h"

#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

namespace host {

Object::Object(std::string objectName) : name(std::move(objectName)), transform_(*this) {}

Object::~Object() = default;

bool Object::ComputeActiveInHierarchy() const {
  bool active = true;
  for (const Transform* t = &transform_; t && active; t = t->parent()) active = t->gameObject().activeSelf_;
  activeCached_ = active;
  activeEpoch_ = hierarchyEpoch_;
  return active;
}

void Object::SetActive(bool active) {
  if (active == activeSelf_) return;
  // Must be read before the flag flips. Under an inactive parent it is false both before and
  // after, so ApplyActiveChange reports nothing.
  const bool was = activeInHierarchy();
  activeSelf_ = active;
  HierarchyChanged();
  ApplyActiveChange(was);
}

void Object::ApplyActiveChange(bool wasActive) {
  if (scene_ && scene_->live() && wasActive != activeInHierarchy())
    if (Runtime* r = scene_->runtime()) r->ActiveChanged(*this, wasActive);
}

Component* Object::Attach(std::unique_ptr<Component> c) {
  // The owner and type have to be set before ComponentAdded, which reads the owner and may run
  // Awake at once.
  c->object_ = this;
  c->type_ = &c->Type();
  Component* raw = c.get();
  components_.push_back(std::move(c));
  ++componentsVersion_;
  ++contentsEpoch_;
  if (scene_ && scene_->live())
    if (Runtime* r = scene_->runtime()) r->ComponentAdded(*raw);
  return raw;
}

Component* Object::AddComponent(const TypeInfo& type) {
  auto c = type.Create();
  HOST_ASSERT(c, "AddComponent of an abstract type");
  return Attach(std::move(c));
}

Component* Object::GetComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (c->typeInfo().IsA(type)) return c.get();
  return nullptr;
}

void Object::SendMessage(std::string_view message, Component* argument) {
  if (!activeInHierarchy()) return;
  // Receivers may add components while handling; walk a snapshot.
  std::vector<Ref<Component>> receivers;
  for (const auto& c : components_) receivers.emplace_back(c.get());
  for (auto& ref : receivers) {
    Component* c = ref.get();
    if (!c) continue;
    if (const TypeInfo::Message* m = c->Type().FindMessage(message)) (*m)(*c, argument);
  }
}

void Object::SendMessageUpwards(std::string_view message, Component* argument) {
  Ref<Object> self(this);
  std::vector<Ref<Object>> chain;
  // The chain is gathered as Refs before anything is sent, because a handler may reparent or
  // destroy objects further up; those gone by their turn are skipped.
  for (Transform* t = &transform_; t; t = t->parent()) chain.emplace_back(&t->gameObject());
  for (auto& o : chain)
    if (o) o->SendMessage(message, argument);
}

Runtime* Object::runtime() const { return scene_ ? scene_->runtime() : Runtime::Current(); }

void Object::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (Transform* c : transform_.children()) c->gameObject().SetSceneRecursive(s);
}

}  // namespace host
