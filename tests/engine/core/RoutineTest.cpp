// Routines: each wait instruction resumes on the frame it should, and routines end with their
// component.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/engine/core/Probe.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::Routine;

class RoutineTest : public jibtest::RuntimeTest {
 protected:
  RoutineTest() {
    rt().time().fixedDeltaTime = 0.02f;
    host_ = Make("Host")->AddComponent<coretest::Probe>();
    host_->label = "host";
  }
  coretest::Probe* host_;
};

// Records the frame of every step into a shared list.
Routine Steps(std::vector<std::uint64_t>* frames, host::Wait (*wait)(), int count) {
  for (int i = 0; i < count; ++i) {
    frames->push_back(host::Time::frameCount());
    co_yield wait();
  }
  frames->push_back(host::Time::frameCount());
}

host::Wait Frame() { return host::NextFrame(); }
host::Wait HalfSecond() { return host::WaitForSeconds(0.5f); }
host::Wait HalfRealSecond() { return host::WaitForRealSeconds(0.5f); }
host::Wait Physics() { return host::WaitForPhysicsStep(); }

TEST_F(RoutineTest, FirstStepRunsAtStartThenOnePerFrame) {
  std::vector<std::uint64_t> frames;
  Tick(1);  // frame 1
  host_->StartRoutine(Steps(&frames, &Frame, 3));
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{1}));
  Tick(3);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3, 4}));
  EXPECT_EQ(rt().routineCount(), 0u);
}

TEST_F(RoutineTest, ScaledSecondsFreezeAtTimeScaleZeroRealSecondsDoNot) {
  std::vector<std::uint64_t> scaled, real;
  host_->StartRoutine(Steps(&scaled, &HalfSecond, 1));
  host_->StartRoutine(Steps(&real, &HalfRealSecond, 1));
  host::Time::SetTimeScale(0.0f);
  Tick(60, 0.1f);
  EXPECT_EQ(scaled.size(), 1u) << "scaled wait must not end while time is frozen";
  ASSERT_EQ(real.size(), 2u);
  EXPECT_EQ(real[1], 5u) << "0.5 s of real time at 0.1 s frames ends in frame 5";
  host::Time::SetTimeScale(1.0f);
  Tick(5, 0.1f);
  ASSERT_EQ(scaled.size(), 2u);
  EXPECT_EQ(scaled[1], 65u);
}

TEST_F(RoutineTest, PhysicsStepWaitsResumeInsideSteps) {
  std::vector<std::uint64_t> frames;
  host_->StartRoutine(Steps(&frames, &Physics, 3));
  rt().time().fixedDeltaTime = 0.01f;  // two steps per 0.02 s frame
  Tick(1, 0.02f);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 1, 1}));
  Tick(1, 0.02f);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{0, 1, 1, 2}));
}

Routine Child(std::vector<std::string>* log) {
  log->push_back("child-start");
  co_yield host::NextFrame();
  co_yield host::NextFrame();
  log->push_back("child-end");
}

Routine Parent(std::vector<std::string>* log) {
  log->push_back("parent-start");
  co_yield Child(log);
  log->push_back("parent-after-child");
}

TEST_F(RoutineTest, WaitingForAnotherRoutine) {
  std::vector<std::string> log;
  host_->StartRoutine(Parent(&log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent-start", "child-start"}));
  Tick(2);
  EXPECT_EQ(log.back(), "child-end");
  Tick(1);
  EXPECT_EQ(log.back(), "parent-after-child");
}

TEST_F(RoutineTest, RoutinesEndWithTheirComponentAndOnDeactivation) {
  std::vector<std::uint64_t> a, b;
  host::Object* other = Make("Other");
  auto* p = other->AddComponent<coretest::Probe>();
  host_->StartRoutine(Steps(&a, &Frame, 100));
  p->StartRoutine(Steps(&b, &Frame, 100));
  Tick(2);
  rt().Destroy(&host_->gameObject());
  other->SetActive(false);
  Tick(3);
  EXPECT_EQ(a.size(), 4u) << "steps at frames 0, 1, 2 and the frame of the destroy";
  EXPECT_EQ(b.size(), 3u) << "deactivation stops it at once";
  EXPECT_EQ(rt().routineCount(), 0u);
}

TEST_F(RoutineTest, StopEndsWithoutAnotherStep) {
  std::vector<std::uint64_t> frames;
  auto h = host_->StartRoutine(Steps(&frames, &Frame, 100));
  Tick(2);
  EXPECT_TRUE(rt().IsRunning(h));
  host_->StopRoutine(h);
  EXPECT_FALSE(rt().IsRunning(h));
  Tick(2);
  EXPECT_EQ(frames.size(), 3u);
}

TEST_F(RoutineTest, SteppedFromOutsideOneStepAtATime) {
  std::vector<std::uint64_t> frames;
  Routine r = Steps(&frames, &HalfSecond, 2);
  ASSERT_TRUE(r.MoveNext());
  EXPECT_EQ(r.Current().kind(), host::Wait::Kind::ScaledSeconds);
  EXPECT_FLOAT_EQ(r.Current().seconds(), 0.5f);
  ASSERT_TRUE(r.MoveNext());
  EXPECT_FALSE(r.MoveNext());
  EXPECT_TRUE(r.done());
  EXPECT_EQ(frames.size(), 3u);
}

Routine Throws() {
  co_yield host::NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, ARoutineThatThrowsIsStoppedAndLogged) {
  host::LogCapture log;
  host_->StartRoutine(Throws());
  Tick(2);
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "boom"));
  EXPECT_EQ(rt().routineCount(), 0u);
}

}  // namespace
