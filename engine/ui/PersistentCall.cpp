/*
 * Runs a by-name operation on an object found by handle or path. Invoke asks Resolve for the
 * target, collects the components that match typeName, and sends them the message. Resolve stores
 * what it finds in target, so later calls skip the search while that handle holds.
 */
#include "engine/ui/PersistentCall.h"

#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeInfo.h"

namespace host {
namespace {

// Empty and "." parts are dropped, so "/A//./B" gives A, B. The parts are views into path, which
// must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.push_back(part);
    // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would take nothing away.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

Object* Walk(Object& from, const std::vector<std::string_view>& parts, std::size_t first) {
  Transform* t = &from.transform();
  for (std::size_t i = first; i < parts.size() && t; ++i) t = t->Find(parts[i]);
  return t ? &t->gameObject() : nullptr;
}

// The type or one of its bases carries the name.
bool IsOfTypeNamed(const TypeInfo& type, std::string_view name) {
  for (const TypeInfo* t = &type; t; t = t->base())
    if (t->name() == name) return true;
  return false;
}

}  // namespace

Object* PersistentCall::Resolve(const Object* owner) {
  if (Object* o = target.get()) return o;
  if (targetPath.empty()) return nullptr;
  const std::vector<std::string_view> parts = SplitPath(targetPath);
  if (parts.empty()) return nullptr;
  Object* found = nullptr;
  // Nearest ancestor first, so a template instance finds its own objects: the path may start at
  // an ancestor's own name, or run from it.
  for (Transform* t = owner ? &const_cast<Object*>(owner)->transform() : nullptr; t && !found; t = t->parent()) {
    // With "Panel/Next" and an ancestor named Panel, its child Next is tried first, then a child
    // Panel holding Next.
    Object& a = t->gameObject();
    if (a.name == parts[0]) found = Walk(a, parts, 1);
    if (!found) found = Walk(a, parts, 0);
  }
  if (!found)
    if (Runtime* rt = Runtime::Current())
      for (Scene* s : {&rt->activeScene(), &rt->keptScene()}) {
        for (Object* r : s->RootObjects())
          if (r->name == parts[0] && !r->pendingDestroy())
            if ((found = Walk(*r, parts, 1))) break;
        // The inner break leaves only the root loop; this one keeps a later scene from replacing
        // the match.
        if (found) break;
      }
  // Only a success is stored, so a path that fails is searched again on the next call.
  if (found) target = Ref<Object>(found);
  return found;
}

bool PersistentCall::Invoke(const Object* owner, Component* sender) {
  const std::string ownerName = owner ? owner->name : std::string("?");
  Object* o = Resolve(owner);
  if (!o) {
    log::Warning("UI event of '{}': no object '{}' to call {}.{} on; call skipped", ownerName,
                 targetPath.empty() ? std::string("(none)") : targetPath, typeName, methodName);
    return false;
  }
  // Snapshot: an operation may add or remove components.
  std::vector<Ref<Component>> receivers;
  for (const auto& c : o->components())
    if (typeName.empty() || IsOfTypeNamed(c->Type(), typeName)) receivers.emplace_back(c.get());
  bool ran = false;
  for (auto& ref : receivers) {
    Component* c = ref.get();
    // An earlier receiver's operation may have removed this component, which leaves its Ref empty.
    if (!c) continue;
    const TypeInfo::Message* m = c->Type().FindMessage(methodName);
    // A matching component without the operation is passed over, so a later one of the same type
    // can still take the call.
    if (!m) continue;
    (*m)(*c, sender);
    ran = true;
    if (!typeName.empty()) break;  // the first component of the named type, as a field reference would
  }
  if (!ran)
    log::Warning("UI event of '{}': '{}' has no {} with an operation '{}'; call skipped", ownerName, o->name,
                 typeName.empty() ? std::string("component") : typeName, methodName);
  return ran;
}

}  // namespace host
