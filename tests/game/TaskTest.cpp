// Managed routines and deferred calls, on a real runtime: the frame each step and each deferred
// action lands on, stop/pause/finish, and the manager objects across scene loads. Every test runs
// for the game's Task and for the kit's copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "game/Task.h"
#include "kit/Task.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Routine;

// Calls `action` from its Update on one frame: "the calling frame" for calls made inside a frame.
class FrameHook : public host::Component {
  HOST_COMPONENT(FrameHook)
 public:
  std::uint64_t onFrame = 0;
  std::function<void()> action;
  void Update() override {
    if (host::Time::frameCount() == onFrame && action) action();
  }
};
HOST_DEFINE_TYPE(FrameHook, "TaskTest.FrameHook")

// `count` steps one frame apart, each recording its frame; ends in the last step.
Routine FrameSteps(std::vector<std::uint64_t>* frames, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) co_yield host::NextFrame();
    frames->push_back(host::Time::frameCount());
  }
}

// Records "first", waits `seconds` of scaled time, records "second", waits a frame, records "third".
Routine WaitThenSteps(std::vector<std::string>* steps, float seconds) {
  steps->push_back("first");
  co_yield host::WaitForSeconds(seconds);
  steps->push_back("second");
  co_yield host::NextFrame();
  steps->push_back("third");
}

Routine Child(std::vector<std::string>* trace, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (i > 0) co_yield host::NextFrame();
    trace->push_back("child@" + std::to_string(host::Time::frameCount()));
  }
}

Routine Parent(std::vector<std::string>* trace) {
  trace->push_back("parent@" + std::to_string(host::Time::frameCount()));
  co_yield Child(trace, 2);
  trace->push_back("parent@" + std::to_string(host::Time::frameCount()));
}

// The three ways a deferred call counts its delay.
struct DeferMode {
  const char* name;
  bool realTime;
  bool fixedTime;
};
constexpr DeferMode kDeferModes[] = {
    {"frame time", false, false},
    {"realTime flag", true, false},
    {"physics steps", false, true},
};

// What a Finished handler saw.
struct FinishLog {
  std::vector<bool> manual;
  std::vector<std::uint64_t> frames;
  std::function<void(bool)> Handler() {
    return [this](bool m) {
      manual.push_back(m);
      frames.push_back(host::Time::frameCount());
    };
  }
};

template <class T>
class TaskTest : public jibtest::GameTest {
 protected:
  TaskTest() {
    this->rt().SetBuildList({{"A", ""}, {"B", ""}});
    this->rt().SetSceneBuilder([](auto&, auto&, auto&) { return true; });
    EXPECT_TRUE(this->rt().LoadSceneNow("A"));
    Tick(1);
  }

  std::uint64_t Frame() const { return runtime_->time().frameCount; }

  // Live objects of that name in a scene.
  static int CountNamed(const host::Scene& scene, std::string_view name) {
    int n = 0;
    for (const auto& o : scene.objects())
      if (o->name == name && !o->pendingDestroy()) ++n;
    return n;
  }
  int Managers() { return CountNamed(this->rt().activeScene(), "TaskManager"); }
  int ImmortalManagers() { return CountNamed(this->rt().keptScene(), "ImmortalTaskManager"); }

  // Frames after `Frame()` at the call on which a deferred action ran (0: never).
  struct Deferred {
    std::uint64_t calledAt = 0;
    std::uint64_t ranAt = 0;
    int runs = 0;
    std::function<void()> Action() {
      return [this] {
        ++runs;
        ranAt = host::Time::frameCount();
      };
    }
    std::uint64_t FramesAfterCall() const { return ranAt ? ranAt - calledAt : 0; }
  };
};

using TaskTypes = ::testing::Types<::Task, Tavrel::Lumbrix::Task>;
class TaskTypeNames {
 public:
  template <class T>
  static std::string GetName(int) {
    return std::is_same_v<T, ::Task> ? "Game" : "Kit";
  }
};
TYPED_TEST_SUITE(TaskTest, TaskTypes, TaskTypeNames);

// The hello test: a task steps its routine one step per wait, starting the frame after Start, and
// says once that it has finished.
TYPED_TEST(TaskTest, FirstStepRunsOneFrameAfterStartAndFinishedIsRaisedOnce) {
  std::vector<std::uint64_t> frames;
  FinishLog finished;
  TypeParam task(FrameSteps(&frames, 3), finished.Handler(), false, /*autoStart=*/false);
  this->Tick(2);
  EXPECT_TRUE(frames.empty()) << "not started yet";
  EXPECT_FALSE(task.Running());

  const std::uint64_t f = this->Frame();
  task.Start();
  EXPECT_TRUE(task.Running());
  EXPECT_TRUE(frames.empty()) << "the first step waits for the next frame";
  this->Tick(5);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{f + 1, f + 2, f + 3}));
  EXPECT_EQ(finished.manual, std::vector<bool>{false});
  EXPECT_EQ(finished.frames, std::vector<std::uint64_t>{f + 3}) << "raised in the step the routine ended";
  EXPECT_FALSE(task.Running());
}

// With no delay every mode calls in the routine's first step: not the calling frame, the next.
TYPED_TEST(TaskTest, DeferredCallWithNoDelayRunsInTheNextFrameNotTheCallingOne) {
  for (const DeferMode& m : kDeferModes)
    for (float delay : {0.0f, -1.0f}) {
      SCOPED_TRACE(testing::Message() << m.name << ", delay " << delay);
      // From inside a frame's Update.
      typename TestFixture::Deferred inFrame;
      auto* hook = this->Make("Caller")->template AddComponent<FrameHook>();
      hook->onFrame = this->Frame() + 2;
      hook->action = [&inFrame, delay, m] {
        inFrame.calledAt = host::Time::frameCount();
        TypeParam::DeferredCall(delay, m.realTime, m.fixedTime, inFrame.Action());
      };
      this->Tick(2);
      EXPECT_EQ(inFrame.runs, 0) << "not in the calling frame";
      this->Tick(3);
      EXPECT_EQ(inFrame.runs, 1);
      EXPECT_EQ(inFrame.FramesAfterCall(), 1u);

      // Between frames.
      typename TestFixture::Deferred between;
      between.calledAt = this->Frame();
      TypeParam::DeferredCall(delay, m.realTime, m.fixedTime, between.Action());
      EXPECT_EQ(between.runs, 0);
      this->Tick(3);
      EXPECT_EQ(between.runs, 1);
      EXPECT_EQ(between.FramesAfterCall(), 1u);
    }
}

// The default mode adds each frame's scaled time before waiting, from the first step (the frame
// after the call) on; the action runs in the first step that finds the sum at or past the delay.
TYPED_TEST(TaskTest, DeferredCallCountsScaledFrameTimeFromItsFirstStep) {
  struct Case {
    float firstFrame;  // scaled length of the frame after the call
    float frame;       // of every later frame
    float delay;
    std::uint64_t framesAfterCall;
  };
  const Case cases[] = {
      // first    later      delay  frames
      {1 / 60.f, 1 / 60.f, 0.5f, 31},  // 30 frames of 1/60 s sum to just over 0.5 s in floats
      {0.25f, 0.25f, 1.0f, 5},
      {0.3f, 0.3f, 0.5f, 3},
      {0.4f, 0.1f, 0.5f, 3},  // the first frame's 0.4 s counts
      {0.5f, 0.5f, 0.5f, 2},  // reaching the delay exactly is enough
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", frames " << c.firstFrame << "/" << c.frame);
    typename TestFixture::Deferred call;
    call.calledAt = this->Frame();
    TypeParam::DeferredCall(c.delay, call.Action());
    this->Tick(1, c.firstFrame);
    this->Tick(static_cast<int>(c.framesAfterCall) + 3, c.frame);
    EXPECT_EQ(call.runs, 1);
    EXPECT_EQ(call.FramesAfterCall(), c.framesAfterCall);
  }
}

TYPED_TEST(TaskTest, TimeScaleZeroHoldsEveryModeUntilTimeRunsAgain) {
  for (const DeferMode& m : kDeferModes) {
    SCOPED_TRACE(m.name);
    typename TestFixture::Deferred call;
    host::Time::SetTimeScale(0.0f);
    TypeParam::DeferredCall(0.5f, m.realTime, m.fixedTime, call.Action());
    this->Tick(600);
    EXPECT_EQ(call.runs, 0) << "only scaled time counts";
    host::Time::SetTimeScale(1.0f);
    this->Tick(40);
    EXPECT_EQ(call.runs, 1) << "held, not dropped";
  }
}

// The realTime flag waits the delay in scaled seconds, as one wait that starts in the first step:
// the first frame's time does not count towards it.
TYPED_TEST(TaskTest, RealTimeFlagWaitsScaledSecondsInOneWait) {
  {
    SCOPED_TRACE("time scale 0.5");
    host::Time::SetTimeScale(0.5f);
    typename TestFixture::Deferred call;
    call.calledAt = this->Frame();
    TypeParam::DeferredCall(0.5f, true, call.Action());
    this->Tick(40, 1 / 64.f);
    EXPECT_EQ(call.runs, 0) << "0.5 s of real time is not enough at half speed";
    this->Tick(40, 1 / 64.f);
    EXPECT_EQ(call.runs, 1);
    // The wait starts in the first step (frame 1) and needs 64 frames of 1/128 s of scaled time.
    EXPECT_EQ(call.FramesAfterCall(), 65u);
    host::Time::SetTimeScale(1.0f);
  }
  {
    SCOPED_TRACE("a long first frame");
    typename TestFixture::Deferred call;
    call.calledAt = this->Frame();
    TypeParam::DeferredCall(0.5f, true, call.Action());
    this->Tick(1, 0.4f);
    this->Tick(10, 0.1f);
    EXPECT_EQ(call.runs, 1);
    EXPECT_EQ(call.FramesAfterCall(), 6u) << "five 0.1 s frames after the one the wait began in";
  }
}

TYPED_TEST(TaskTest, FixedTimeModeCountsPhysicsSteps) {
  this->rt().time().fixedDeltaTime = 1 / 32.f;
  int runs = 0;
  std::uint64_t ranInStep = 0;
  bool inPhysicsStep = false;
  const std::uint64_t stepsBefore = this->rt().time().physicsStepCount;
  TypeParam::DeferredCall(0.125f, false, true, [&] {
    ++runs;
    ranInStep = this->rt().time().physicsStepCount;
    inPhysicsStep = this->rt().time().inPhysicsStep;
  });
  // Two physics steps per frame. The first step of the routine (in frame 1, after that frame's
  // two physics steps) counts one step length, then each physics step adds one: the fourth
  // length is reached at step 5, and step 6 runs the action.
  this->Tick(10, 1 / 16.f);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(inPhysicsStep);
  EXPECT_EQ(ranInStep - stepsBefore, 6u);
}

TYPED_TEST(TaskTest, DeferredCallMadeJustBeforeASceneLoadNeverRuns) {
  {
    SCOPED_TRACE("load asked for in the frame after the call");
    int runs = 0;
    FinishLog finished;
    TypeParam call = TypeParam::DeferredCall(0.5f, [&] { ++runs; });
    call.Finished().Attach(finished.Handler());
    this->rt().LoadScene("B");
    this->Tick(120);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(finished.manual.empty()) << "routines end silently with their scene";
    EXPECT_FALSE(call.Running());
  }
  {
    SCOPED_TRACE("no delay, load in the calling frame");
    int runs = 0;
    auto* hook = this->Make("Leaver")->template AddComponent<FrameHook>();
    hook->onFrame = this->Frame() + 1;
    hook->action = [&] {
      TypeParam::DeferredCall(0.0f, [&] { ++runs; });
      host::RT().LoadScene("A");
    };
    this->Tick(10);
    EXPECT_EQ(runs, 0);
  }
}

TYPED_TEST(TaskTest, StopDuringAWaitFinishesManuallyOnceTheWaitIsOver) {
  std::vector<std::string> steps;
  FinishLog finished;
  TypeParam task(WaitThenSteps(&steps, 1.0f), finished.Handler());
  const std::uint64_t f = this->Frame();
  this->Tick(2, 0.25f);  // first step at f+1 starts the 1 s wait
  task.Stop();
  EXPECT_FALSE(task.Running());
  this->Tick(1, 0.25f);
  EXPECT_TRUE(finished.manual.empty()) << "the wrapper sees Stop only when the wait is over";
  this->Tick(10, 0.25f);
  EXPECT_EQ(steps, std::vector<std::string>{"first"}) << "never advanced after Stop";
  EXPECT_EQ(finished.manual, std::vector<bool>{true});
  EXPECT_EQ(finished.frames, std::vector<std::uint64_t>{f + 5});
}

TYPED_TEST(TaskTest, PausedRoutineStaysOnItsStepAndResumesThere) {
  std::vector<std::uint64_t> frames;
  FinishLog finished;
  TypeParam task(FrameSteps(&frames, 4), finished.Handler());
  const std::uint64_t f = this->Frame();
  this->Tick(2);
  task.Pause();
  EXPECT_TRUE(task.Paused());
  EXPECT_TRUE(task.Running());
  this->Tick(5);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{f + 1, f + 2}));
  task.Unpause();
  EXPECT_FALSE(task.Paused());
  this->Tick(5);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{f + 1, f + 2, f + 8, f + 9}));
  EXPECT_EQ(finished.manual, std::vector<bool>{false});
  EXPECT_EQ(finished.frames, std::vector<std::uint64_t>{f + 9});
}

TYPED_TEST(TaskTest, StopWhilePausedFinishesManuallyWithoutAdvancing) {
  std::vector<std::uint64_t> frames;
  FinishLog finished;
  TypeParam task(FrameSteps(&frames, 4), finished.Handler());
  this->Tick(1);
  task.Pause();
  this->Tick(3);
  task.Stop();
  this->Tick(3);
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_EQ(finished.manual, std::vector<bool>{true});
}

TYPED_TEST(TaskTest, RoutineYieldingAnotherRoutineWaitsForItsEnd) {
  std::vector<std::string> trace;
  FinishLog finished;
  TypeParam task(Parent(&trace), finished.Handler());
  const std::uint64_t f = this->Frame();
  this->Tick(5);
  auto at = [](const char* who, std::uint64_t frame) { return std::string(who) + "@" + std::to_string(frame); };
  EXPECT_EQ(trace, (std::vector<std::string>{at("parent", f + 1), at("child", f + 1), at("child", f + 2),
                                             at("parent", f + 3)}));
  EXPECT_EQ(finished.frames, std::vector<std::uint64_t>{f + 3});
}

TYPED_TEST(TaskTest, OrdinaryTasksShareOneManagerAndASceneLoadMakesANewOne) {
  std::vector<std::uint64_t> a, b;
  TypeParam first(FrameSteps(&a, 100));
  TypeParam second(FrameSteps(&b, 100));
  EXPECT_EQ(this->Managers(), 1);
  EXPECT_EQ(this->ImmortalManagers(), 0);
  host::Ref<host::Object> oldManager(this->rt().Find("TaskManager"));
  ASSERT_TRUE(oldManager);

  FinishLog finished;
  first.Finished().Attach(finished.Handler());
  this->rt().LoadScene("B");
  this->Tick(1);
  EXPECT_FALSE(oldManager) << "the manager goes with its scene";
  EXPECT_EQ(this->Managers(), 0);
  const std::size_t stepsAtLoad = a.size();
  this->Tick(3);
  EXPECT_EQ(a.size(), stepsAtLoad) << "the routine ended with the scene";
  EXPECT_TRUE(finished.manual.empty());

  std::vector<std::uint64_t> c;
  TypeParam third(FrameSteps(&c, 2));
  EXPECT_EQ(this->Managers(), 1);
  this->Tick(3);
  EXPECT_EQ(c.size(), 2u);
}

TYPED_TEST(TaskTest, ImmortalTasksContinueAcrossALoad) {
  std::vector<std::uint64_t> immortal, ordinary;
  FinishLog immortalDone, ordinaryDone;
  TypeParam kept(FrameSteps(&immortal, 6), immortalDone.Handler(), /*ignoreSceneChange=*/true, true);
  TypeParam dropped(FrameSteps(&ordinary, 6), ordinaryDone.Handler());
  EXPECT_EQ(this->ImmortalManagers(), 1);
  EXPECT_EQ(this->Managers(), 1);
  const std::uint64_t f = this->Frame();
  this->Tick(2);
  this->rt().LoadScene("B");
  this->Tick(8);
  EXPECT_EQ(immortal, (std::vector<std::uint64_t>{f + 1, f + 2, f + 3, f + 4, f + 5, f + 6}));
  EXPECT_EQ(immortalDone.manual, std::vector<bool>{false});
  EXPECT_EQ(ordinary.size(), 3u) << "steps up to the frame of the load";
  EXPECT_TRUE(ordinaryDone.manual.empty());
  EXPECT_FALSE(dropped.Running());

  TypeParam another(FrameSteps(&immortal, 1), true);
  EXPECT_EQ(this->ImmortalManagers(), 1) << "the kept manager is reused";
}

// Each short form fills in the full form's defaults: no finish callback / the given one, not
// surviving scene changes unless told, started at once unless told.
TYPED_TEST(TaskTest, ConstructorFormsApplyTheirDefaults) {
  using Handler = typename TypeParam::FinishedHandler;
  struct Form {
    const char* name;
    std::function<TypeParam(Routine, Handler, std::function<void()>)> make;
    bool immortal;
    bool started;
    bool handlerGetsManual;  // a FinishedHandler was given
    bool actionCalled;       // an action was given
  };
  const Form forms[] = {
      {"full", [](Routine r, Handler h, auto) { return TypeParam(std::move(r), h, true, false); }, true, false, true,
       false},
      {"action, flags", [](Routine r, auto, std::function<void()> a) { return TypeParam(std::move(r), a, false, true); },
       false, true, false, true},
      {"flags", [](Routine r, auto, auto) { return TypeParam(std::move(r), true, false); }, true, false, false, false},
      {"ignoreSceneChange", [](Routine r, auto, auto) { return TypeParam(std::move(r), true); }, true, true, false,
       false},
      {"handler", [](Routine r, Handler h, auto) { return TypeParam(std::move(r), h); }, false, true, true, false},
      {"action", [](Routine r, auto, std::function<void()> a) { return TypeParam(std::move(r), a); }, false, true,
       false, true},
      {"routine only", [](Routine r, auto, auto) { return TypeParam(std::move(r)); }, false, true, false, false},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    // Fresh managers for each form, so the one made shows which kind the form asked for.
    for (const char* name : {"TaskManager", "ImmortalTaskManager"})
      while (host::Object* m = this->rt().Find(name)) this->rt().DestroyImmediate(m);
    std::vector<std::uint64_t> frames;
    FinishLog finished;
    int actions = 0;
    TypeParam task = form.make(FrameSteps(&frames, 1), finished.Handler(), [&] { ++actions; });
    EXPECT_EQ(task.Running(), form.started);
    EXPECT_EQ(this->ImmortalManagers() > 0, form.immortal);
    if (!form.started) task.Start();
    this->Tick(2);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(finished.manual, form.handlerGetsManual ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_EQ(actions, form.actionCalled ? 1 : 0);
  }
}

TYPED_TEST(TaskTest, FinishedHandlersAttachDetachAndOutliveTheTaskHandle) {
  std::vector<std::uint64_t> frames;
  int kept = 0, detached = 0;
  {
    TypeParam task(FrameSteps(&frames, 2), /*ignoreSceneChange=*/false, /*autoStart=*/true);
    task.Finished().Attach([&](bool) { ++kept; });
    const auto token = task.Finished().Attach([&](bool) { ++detached; });
    EXPECT_TRUE(task.Finished().Detach(token));
    EXPECT_FALSE(task.Finished().Detach(token));
  }  // every handle dropped: the running routine keeps the task's state and handlers
  this->Tick(3);
  EXPECT_EQ(frames.size(), 2u);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(detached, 0);
}

TYPED_TEST(TaskTest, StartWhileRunningKeepsOneRun) {
  std::vector<std::uint64_t> frames;
  FinishLog finished;
  TypeParam task(FrameSteps(&frames, 3), finished.Handler());
  host::LogCapture log;
  task.Start();
  EXPECT_EQ(log.Count(host::LogLevel::Warning), 1);
  const std::uint64_t f = this->Frame();
  this->Tick(4);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{f + 1, f + 2, f + 3})) << "one step per frame, not two";
  EXPECT_EQ(finished.manual, std::vector<bool>{false});

  // Stop, then Start before the wrapper has seen the Stop: the stop is taken back.
  std::vector<std::uint64_t> again;
  FinishLog againFinished;
  TypeParam second(FrameSteps(&again, 3), againFinished.Handler());
  this->Tick(1);
  second.Stop();
  second.Start();
  this->Tick(4);
  EXPECT_EQ(again.size(), 3u);
  EXPECT_EQ(againFinished.manual, std::vector<bool>{false});

  // After the end, Start runs the (ended) routine's wrapper again: one more notice, not manual.
  second.Start();
  this->Tick(2);
  EXPECT_EQ(againFinished.manual, (std::vector<bool>{false, false}));
}

}  // namespace
