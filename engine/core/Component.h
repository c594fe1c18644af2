#pragma once
// Component: behaviour attached to an Object. The runtime calls the lifecycle in the frame order of
// Runtime.h: Awake when created in a scene, OnEnable/OnDisable as it becomes active and enabled
// or not, Start before its first FixedUpdate/Update, then FixedUpdate per physics step, Update and
// LateUpdate per frame, OnDestroy when destroyed. Components of a template held by the resources
// get none of these until instantiated into a scene.

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace host {

class Object;
class Transform;
class TypeInfo;
class Collider;
struct Collision;

class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override;

  virtual const TypeInfo& Type() const = 0;
  // Type(), read once when the component is attached: lookups by type ask it of every component.
  const TypeInfo& typeInfo() const { return type_ ? *type_ : Type(); }

  Object& gameObject() const { return *object_; }
  Transform& transform() const;

  // The component's own switch. Setting it runs OnEnable/OnDisable when that changes whether the
  // component is active and enabled.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  // Routines run on this component and end with it (and when its object is deactivated). The
  // first step runs at once, up to the first wait.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}

  // Physics callbacks (delivered after each world step; see engine/physics).
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}

 private:
  friend class Object;
  friend class Runtime;
  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool pendingDestroy_ = false;
  bool destroyed_ = false;
};

}  // namespace host

// Declares a component type: its registered type information (fields, messages, factory).
// Use inside the class body; define the table with HOST_DEFINE_TYPE in the .cpp.
#define HOST_COMPONENT(T)                                       \
 public:                                                        \
  using HostSelf = T;                                           \
  static const ::host::TypeInfo& StaticType();                  \
  const ::host::TypeInfo& Type() const override { return StaticType(); }

#define HOST_DEFINE_TYPE(T, NAME)                                             \
  const ::host::TypeInfo& T::StaticType() {                                   \
    static const ::host::TypeInfo& info = ::host::TypeInfo::Build<T>(NAME);   \
    return info;                                                              \
  }
