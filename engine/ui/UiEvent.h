#pragma once
// UiEvent: what a widget raises (a click, a new value, a finished tween). Two kinds of receivers:
// code listeners added at run time, and persistent calls wired in content (PersistentCall.h),
// which run first, in their order, then the listeners in the order they were added. Listeners
// added or removed while the event is being raised take effect from the next raise.
//
// As an editor field only the persistent calls are content (copied on instantiation); listeners
// belong to the running code. Content form: a list of calls,
//   [{"target": "Canvas/Panel/LevelController", "type": "LevelController", "method": "Next_OnClick"}]
// ("type" may be left out: every component of the target that has the operation runs it).
//
// Every UiEvent<...> keeps its persistent calls as its first member, so the content binding can
// reach them without knowing the event's argument types (PersistentCallsOf).

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/TypeInfo.h"
#include "engine/ui/PersistentCall.h"

namespace host {

// The persistent calls of any UiEvent field, given its address.
std::vector<PersistentCall>& PersistentCallsOf(void* uiEventField);
// The field binding's operations, shared by every UiEvent<...>.
const CustomOps& UiEventCustomOps();

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns an id for RemoveListener.
  int AddListener(Listener listener) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  std::vector<PersistentCall>& persistentCalls() { return persistent_; }
  const std::vector<PersistentCall>& persistentCalls() const { return persistent_; }
  void AddPersistentCall(PersistentCall call) { persistent_.push_back(std::move(call)); }

  // Raised by code that is not a component on a scene object (no path resolution, no sender).
  void Invoke(Args... args) { InvokeFrom(nullptr, nullptr, args...); }
  // Raised by `sender`, the component holding the event (paths resolve from its object; the
  // persistent calls get it as their message argument).
  template <class C>
  void InvokeFrom(C* sender, Args... args) {
    InvokeFrom(sender ? &sender->gameObject() : nullptr, sender, args...);
  }
  void InvokeFrom(const Object* owner, Component* sender, Args... args) {
    for (std::size_t i = 0; i < persistent_.size(); ++i) persistent_[i].Invoke(owner, sender);
    if (listeners_.empty()) return;
    const auto snapshot = listeners_;
    for (const auto& l : snapshot) l.second(args...);
  }

  static const CustomOps& HostCustomOps() {
    static_assert(std::is_standard_layout_v<UiEvent>, "PersistentCallsOf relies on the layout");
    return UiEventCustomOps();
  }

 private:
  std::vector<PersistentCall> persistent_;  // first member: see PersistentCallsOf
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

}  // namespace host
