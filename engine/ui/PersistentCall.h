#pragma once
// PersistentCall: one call wired to a UI event in content, "run operation M of the component of
// type T on object O". The operation is a message the component type registered
// (TypeInfo::FindMessage), so scenes wire buttons to `_OnClick` operations by name.
//
// The target is an object handle, or a path by object names ("Canvas/ResultPanel/NextButton")
// resolved when the call first runs: from the calling object and then each of its ancestors in
// turn (the path starting with that ancestor's own name, or running from it, as template files
// write paths), so a template instance finds its own objects; else from the roots of the loaded
// scenes. A resolved path is kept until its object goes.

#include <string>

#include "engine/core/Ref.h"

namespace host {

class Component;
class Object;

struct PersistentCall {
  Ref<Object> target;
  std::string targetPath;
  std::string typeName;    // empty: every component on the target that registered the method
  std::string methodName;

  // Runs the call for an event raised by `sender` on `owner` (the object holding the event, for
  // path resolution), passing sender as the message argument. False, with a warning naming the
  // owner, when the target, the component or the method cannot be found.
  bool Invoke(const Object* owner, Component* sender);
  // The target, resolving the path if needed; none when it cannot be found.
  Object* Resolve(const Object* owner);
};

}  // namespace host
