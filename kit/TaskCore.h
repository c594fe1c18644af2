#pragma once
// BasicTask: a routine that can be started, paused, resumed and stopped from anywhere, without a
// component of its own, and that reports when it has finished. Its routines run on a hidden
// manager component made on first use: one in the current scene (its routines end, silently, with
// that scene) and one kept across scene loads. DeferredCall runs an action once after a delay.
//
// The game's `Task` (game/Task.h) and the kit's `Tavrel::Lumbrix::Task` (kit/Task.h) are two
// instantiations: each tag has its own manager objects, slots and registered manager type.
// Tag::kManagerTypeName is the name the manager component type registers under.
//
// A BasicTask is a handle: copies refer to the same routine. The running routine keeps its state
// and the task's Finished handlers alive, so a task whose handles are all dropped still runs (a
// fire-and-forget DeferredCall still calls its action).

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "kit/Event.h"

namespace Tavrel::Lumbrix {

template <class Tag>
class BasicTask {
 public:
  // manual: true when the routine was stopped by Stop, false when it ran to its end.
  using FinishedHandler = std::function<void(bool manual)>;
  using FinishedEvent = Event<bool>;

 private:
  // The component the routines run on. Declared first: the task's state type lives inside it.
  class TaskManager : public host::Component {
    HOST_COMPONENT(TaskManager)

   public:
    class TaskState;

    // Makes sure the matching manager exists and returns a new, not yet started state.
    static std::shared_ptr<TaskState> CreateTask(host::Routine routine, bool ignoreSceneChange);
    static std::shared_ptr<TaskState> CreateTask(host::Routine routine) { return CreateTask(std::move(routine), false); }

    // The live manager for ordinary or for scene-surviving routines, made when there is none
    // (never made, or its object went with an unloaded scene).
    static TaskManager& Ensure(bool ignoreSceneChange);

    // Ordinary routines: on the object "TaskManager" of the current scene.
    static inline host::Ref<TaskManager> _singleton;
    // Routines that outlive scene changes: on the object "ImmortalTaskManager", kept across loads.
    static inline host::Ref<TaskManager> _immortalSingleton;

    // One per task: the wrapped routine and its flags.
    class TaskState : public std::enable_shared_from_this<TaskState> {
     public:
      TaskState(host::Routine routine, bool ignoreSceneChange)
          : _routine(std::move(routine)), _ignoreSceneChange(ignoreSceneChange) {}

      bool Running() const { return _running; }
      bool Paused() const { return _paused; }
      // Raised once per run, after the routine's end or after a Stop.
      FinishedEvent& Finished() { return finished_; }

      void Start();
      // Seen when the wrapper next resumes, i.e. after the wait the routine is on has completed.
      void Stop();
      void Pause() { _paused = true; }
      void Unpause() { _paused = false; }

     private:
      // Steps the wrapped routine one step per completed wait. Takes the state by value: the
      // running wrapper keeps it alive.
      static host::Routine CallWrapper(std::shared_ptr<TaskState> self);

      // Lives in the wrapper's frame. When the host drops the wrapper without it reaching its end
      // (its manager went with a scene, or the routine threw), the run is over: no Finished.
      struct DropGuard {
        TaskState* state;
        bool armed = true;
        ~DropGuard() {
          if (!armed) return;
          state->_running = false;
          state->wrapperLive_ = false;
        }
      };

      FinishedEvent finished_;
      host::Routine _routine;
      bool _running = false;
      bool _paused = false;
      bool _stopped = false;
      bool _ignoreSceneChange;
      bool wrapperLive_ = false;  // a CallWrapper for this state is on a manager
    };
  };

  using TaskState = typename TaskManager::TaskState;

 public:
  // The full form: onFinish (may be empty) is attached to Finished; started at once if autoStart.
  BasicTask(host::Routine routine, FinishedHandler onFinish, bool ignoreSceneChange, bool autoStart);
  // As the full form; the action ignores `manual`.
  BasicTask(host::Routine routine, std::function<void()> onFinish, bool ignoreSceneChange, bool autoStart)
      : BasicTask(std::move(routine), IgnoreManual(std::move(onFinish)), ignoreSceneChange, autoStart) {}
  BasicTask(host::Routine routine, bool ignoreSceneChange, bool autoStart)
      : BasicTask(std::move(routine), FinishedHandler(), ignoreSceneChange, autoStart) {}
  BasicTask(host::Routine routine, bool ignoreSceneChange)
      : BasicTask(std::move(routine), FinishedHandler(), ignoreSceneChange, true) {}
  BasicTask(host::Routine routine, FinishedHandler onFinish)
      : BasicTask(std::move(routine), std::move(onFinish), false, true) {}
  BasicTask(host::Routine routine, std::function<void()> onFinish)
      : BasicTask(std::move(routine), IgnoreManual(std::move(onFinish)), false, true) {}
  explicit BasicTask(host::Routine routine) : BasicTask(std::move(routine), FinishedHandler(), false, true) {}

  bool Running() const { return _task->Running(); }
  bool Paused() const { return _task->Paused(); }
  // Attach and detach finish callbacks (any number).
  FinishedEvent& Finished() const { return *finished_; }

  void Start() { _task->Start(); }
  void Stop() { _task->Stop(); }
  void Pause() { _task->Pause(); }
  void Unpause() { _task->Unpause(); }

  // Calls action once after delay seconds, counted in scaled frame time (default), in physics
  // steps (fixedTime), or as one wait of scaled seconds (realTime). A delay of 0 or less calls it
  // in the routine's first step, which is the frame after this call. The call is dropped if the
  // current scene is unloaded first.
  static BasicTask DeferredCall(float delay, bool realTime, bool fixedTime, std::function<void()> action);
  static BasicTask DeferredCall(float delay, bool realTime, std::function<void()> action) {
    return DeferredCall(delay, realTime, false, std::move(action));
  }
  static BasicTask DeferredCall(float delay, std::function<void()> action) {
    return DeferredCall(delay, false, false, std::move(action));
  }

  // Process-wide: registers the manager's component type; forgets both managers.
  static void RegisterTypes() { host::RegisterType<TaskManager>(); }
  static void ResetManagers() {
    TaskManager::_singleton.reset();
    TaskManager::_immortalSingleton.reset();
  }

 private:
  static FinishedHandler IgnoreManual(std::function<void()> action) {
    if (!action) return {};
    return [action = std::move(action)](bool) { action(); };
  }
  // Raises the task's Finished when anything is attached.
  static void TaskFinished(const FinishedEvent& finished, bool manual) {
    if (!finished.empty()) finished.Raise(manual);
  }
  static host::Routine deferCall(float delay, bool realTime, bool fixedTime, std::function<void()> action);

  // Shared with the state's Finished handler, so callbacks outlive the task's handles.
  std::shared_ptr<FinishedEvent> finished_;
  std::shared_ptr<TaskState> _task;
};

// ---------------------------------------------------------------- BasicTask

template <class Tag>
BasicTask<Tag>::BasicTask(host::Routine routine, FinishedHandler onFinish, bool ignoreSceneChange, bool autoStart)
    : finished_(std::make_shared<FinishedEvent>()) {
  if (onFinish) finished_->Attach(std::move(onFinish));
  _task = TaskManager::CreateTask(std::move(routine), ignoreSceneChange);
  _task->Finished().Attach([finished = finished_](bool manual) { TaskFinished(*finished, manual); });
  if (autoStart) _task->Start();
}

template <class Tag>
BasicTask<Tag> BasicTask<Tag>::DeferredCall(float delay, bool realTime, bool fixedTime, std::function<void()> action) {
  if (!action) host::log::Warning("DeferredCall without an action: the delay runs and nothing is called");
  return BasicTask(deferCall(delay, realTime, fixedTime, std::move(action)), FinishedHandler(), false, true);
}

template <class Tag>
host::Routine BasicTask<Tag>::deferCall(float delay, bool realTime, bool fixedTime, std::function<void()> action) {
  if (delay > 0.0f) {
    if (realTime) {
      // Despite the flag's name this waits seconds of scaled time, as one wait: a pause (time
      // scale 0) holds it like the other modes.
      co_yield host::WaitForSeconds(delay);
    } else {
      // The step length is added before the wait, so the step that starts counting counts.
      float elapsedTime = 0.0f;
      while (elapsedTime < delay) {
        if (fixedTime) {
          elapsedTime += host::Time::fixedDeltaTime();
          co_yield host::WaitForPhysicsStep();
        } else {
          elapsedTime += host::Time::deltaTime();
          co_yield host::NextFrame();
        }
      }
    }
  }
  if (action) action();
}

// ---------------------------------------------------------------- TaskManager

template <class Tag>
const host::TypeInfo& BasicTask<Tag>::TaskManager::StaticType() {
  static const host::TypeInfo& info = host::TypeInfo::Build<TaskManager>(Tag::kManagerTypeName);
  return info;
}

template <class Tag>
auto BasicTask<Tag>::TaskManager::CreateTask(host::Routine routine, bool ignoreSceneChange)
    -> std::shared_ptr<TaskState> {
  Ensure(ignoreSceneChange);
  return std::make_shared<TaskState>(std::move(routine), ignoreSceneChange);
}

template <class Tag>
auto BasicTask<Tag>::TaskManager::Ensure(bool ignoreSceneChange) -> TaskManager& {
  host::Ref<TaskManager>& slot = ignoreSceneChange ? _immortalSingleton : _singleton;
  if (!slot) {
    host::Runtime& rt = host::RT();
    host::Object* holder = rt.CreateObject(ignoreSceneChange ? "ImmortalTaskManager" : "TaskManager");
    if (ignoreSceneChange) rt.DontDestroyOnLoad(holder);
    slot = holder->AddComponent<TaskManager>();
  }
  return *slot;
}

// ---------------------------------------------------------------- TaskState

template <class Tag>
void BasicTask<Tag>::TaskManager::TaskState::Start() {
  if (wrapperLive_) {
    if (_running) {
      host::log::Warning("Task started while it is already running; it keeps its one run");
    } else {
      // Stopped, but the wrapper has not seen it yet: take the stop back rather than start a
      // second wrapper that would advance the same routine twice per wait.
      _running = true;
      _stopped = false;
    }
    return;
  }
  _running = true;
  _stopped = false;
  wrapperLive_ = true;
  // Made again here when the scene took the manager away since CreateTask.
  Ensure(_ignoreSceneChange).StartRoutine(CallWrapper(this->shared_from_this()));
}

template <class Tag>
void BasicTask<Tag>::TaskManager::TaskState::Stop() {
  _stopped = true;
  _running = false;
}

template <class Tag>
host::Routine BasicTask<Tag>::TaskManager::TaskState::CallWrapper(std::shared_ptr<TaskState> self) {
  DropGuard guard{self.get()};
  co_yield host::NextFrame();
  while (self->_running) {
    if (self->_paused) {
      co_yield host::NextFrame();
    } else if (self->_routine.MoveNext()) {
      co_yield std::move(self->_routine.Current());
    } else {
      self->_running = false;
    }
  }
  // Clear the run first, so a Finished handler may start the task again.
  guard.armed = false;
  self->wrapperLive_ = false;
  self->finished_.Raise(self->_stopped);
}

}  // namespace Tavrel::Lumbrix
