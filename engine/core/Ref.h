#pragma once
// Weak handles. Everything that outlives a call holds a Ref, which reads as none once its target
// has been destroyed (at the end of the frame in which Destroy was asked for).

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/core/Assert.h"

namespace host {

class Trackable;
class Runtime;

// The cell a target and its handles share; the target clears it when it goes.
struct LifeCell {
  Trackable* target;
};

// Base of everything a Ref can point to. Not copyable: identity is the point.
class Trackable {
 public:
  Trackable() : cell_(std::make_shared<LifeCell>(LifeCell{this})) {}
  virtual ~Trackable() { cell_->target = nullptr; }
  Trackable(const Trackable&) = delete;
  Trackable& operator=(const Trackable&) = delete;

  const std::shared_ptr<LifeCell>& lifeCell() const { return cell_; }

 private:
  friend class Runtime;
  // Makes every handle read as none from now on, ahead of the destructor.
  void Expire() { cell_->target = nullptr; }

 private:
  std::shared_ptr<LifeCell> cell_;
};

// The untyped part of every Ref: what content loading and instantiation work with.
class RefBase {
 public:
  Trackable* raw() const { return cell_ ? cell_->target : nullptr; }
  // Points the handle at t (or none). The caller has checked t's type.
  void Assign(Trackable* t) {
    if (t) cell_ = t->lifeCell();
    else cell_.reset();
  }

 protected:
  std::shared_ptr<LifeCell> cell_;
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Assign(const_cast<std::remove_const_t<T>*>(target)); }
  Ref(T& target) : Ref(&target) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (!cell_ || !cell_->target) return nullptr;
    return static_cast<T*>(const_cast<Trackable*>(cell_->target));
  }
  T* operator->() const {
    T* p = get();
    HOST_ASSERT(p, "dereferenced a Ref whose target is gone");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  void reset() { cell_.reset(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
};
static_assert(sizeof(Ref<Trackable>) == sizeof(RefBase));

// Ref to a dynamic type, checked (none when the target is not a T).
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace host
