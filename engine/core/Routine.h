#pragma once
// Routines: C++20 coroutines that yield wait instructions.
//
//   host::Routine Blink(Ref<Object> lamp) {
//     while (lamp) { lamp->SetActive(!lamp->activeSelf()); co_yield host::WaitForSeconds(0.5f); }
//   }
//
// A Routine is a resumable sequence of wait instructions: MoveNext() runs it up to its next
// co_yield (or its end) and Current() is the instruction it yielded. The frame loop drives routines
// started on a component; code such as Task may also step a routine itself, one step at a time.
//
// GCC 12: never write a capturing lambda inside a co_yield expression, and pass state to routines
// as by-value parameters (a lambda coroutine's captures die before it resumes).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace host {

class Routine;

// Identifies a running routine; stays valid (reading as not running) after it ends.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// What a routine waits for before its next step.
class Wait {
 public:
  enum class Kind {
    NextFrame,      // the next frame's routine phase
    ScaledSeconds,  // seconds of scaled time (frozen at time scale 0)
    RealSeconds,    // seconds of real time
    PhysicsStep,    // the next physics step
    Routine,        // until another routine has ended (started here, or already running)
  };

  Wait() = default;
  Kind kind() const { return kind_; }
  float seconds() const { return seconds_; }
  RoutineHandle handle() const { return handle_; }
  // A routine to start and wait for (Kind::Routine with no handle yet).
  std::unique_ptr<Routine>& pending() { return pending_; }

  static Wait NextFrame() { return Wait(Kind::NextFrame, 0.0f); }
  static Wait Seconds(float s) { return Wait(Kind::ScaledSeconds, s); }
  static Wait RealSeconds(float s) { return Wait(Kind::RealSeconds, s); }
  static Wait PhysicsStep() { return Wait(Kind::PhysicsStep, 0.0f); }
  static Wait For(RoutineHandle h) {
    Wait w(Kind::Routine, 0.0f);
    w.handle_ = h;
    return w;
  }
  static Wait For(Routine&& r);

 private:
  Wait(Kind k, float s) : kind_(k), seconds_(s) {}
  Kind kind_ = Kind::NextFrame;
  float seconds_ = 0.0f;
  RoutineHandle handle_{};
  std::unique_ptr<Routine> pending_;
};

inline Wait NextFrame() { return Wait::NextFrame(); }
inline Wait WaitForSeconds(float s) { return Wait::Seconds(s); }
inline Wait WaitForRealSeconds(float s) { return Wait::RealSeconds(s); }
inline Wait WaitForPhysicsStep() { return Wait::PhysicsStep(); }

class Routine {
 public:
  struct promise_type {
    Wait current;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(Wait w) noexcept {
      current = std::move(w);
      return {};
    }
    // `co_yield someRoutine();` waits for it.
    std::suspend_always yield_value(Routine&& r) {
      current = Wait::For(std::move(r));
      return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  // Runs up to the next wait. False when the routine has ended (or is empty); an exception thrown
  // inside it is rethrown here.
  bool MoveNext();
  // The wait instruction of the last step.
  Wait& Current() { return h_.promise().current; }
  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  void Destroy() {
    if (h_) h_.destroy();
    h_ = {};
  }
  std::coroutine_handle<promise_type> h_{};
};

inline Wait Wait::For(Routine&& r) {
  Wait w(Kind::Routine, 0.0f);
  w.pending_ = std::make_unique<Routine>(std::move(r));
  return w;
}

inline bool Routine::MoveNext() {
  if (!h_ || h_.done()) return false;
  h_.resume();
  if (h_.promise().error) std::rethrow_exception(std::exchange(h_.promise().error, nullptr));
  return !h_.done();
}

}  // namespace host
