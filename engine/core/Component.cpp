/*
 * Passes a component's enable switch and routine calls on to the runtime, which does the actual
 * work. Enable changes and routine starts reach it only while the object's scene is live, whereas
 * stopping needs just a current runtime.
 */
#include "engine/core/Component.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace host {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  // Taken before the flag changes, so the runtime can compare the old effective state with the new
  // one.
  const bool was = isActiveAndEnabled();
  enabled_ = on;
  if (object_ && object_->scene() && object_->scene()->live())
    if (Runtime* r = object_->scene()->runtime()) r->EnabledChanged(*this, was);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  Runtime* r = object_ ? object_->runtime() : nullptr;
  // A missing object leaves r null, so the test stops before object_ is dereferenced.
  if (!r || !object_->scene() || !object_->scene()->live()) {
    log::Error("Cannot start a routine on {} of '{}': it is not in a loaded scene", Type().name(),
               object_ ? object_->name : std::string("?"));
    return {};
  }
  if (!object_->activeInHierarchy()) {
    log::Warning("Cannot start a routine on {} of '{}': the object is inactive", Type().name(), object_->name);
    return {};
  }
  return r->StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  if (Runtime* r = Runtime::Current()) r->StopRoutine(handle);
}

void Component::StopAllRoutines() {
  if (Runtime* r = Runtime::Current()) r->StopRoutinesOf(*this);
}

}  // namespace host
