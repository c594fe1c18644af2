// The kit's tweens on a real ticking runtime: timing, direction and styles, easing, the finish
// announcement, the one-call shortcuts, Begin, and the alpha / position / scale targets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "kit/tweens/TweenAlpha_LX.h"
#include "kit/tweens/TweenExtensions.h"
#include "kit/tweens/TweenPosition_LX.h"
#include "kit/tweens/TweenScale_LX.h"
#include "kit/tweens/UITweener_LX.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Color;
using host::Vec2;
using host::Vec3;
using Tavrel::Lumbrix::TweenAlpha_LX;
using Tavrel::Lumbrix::TweenExtensions;
using Tavrel::Lumbrix::TweenPosition_LX;
using Tavrel::Lumbrix::TweenScale_LX;
using Tavrel::Lumbrix::UITweener_LX;
using Direction = Tavrel::Lumbrix::AnimationOrTween_LX::Direction;
using Method = UITweener_LX::Method;
using Style = UITweener_LX::Style;

// A tween that records what it is asked to apply.
class ProbeTween : public UITweener_LX {
  HOST_COMPONENT(ProbeTween)

 public:
  // Grows by one entry per OnUpdate call, so comparing its size before and after a step shows
  // whether the tween applied anything, and back() is the latest value applied.
  std::vector<std::pair<float, bool>> samples;  // (shaped factor, isFinished)

 protected:
  void OnUpdate(float factor, bool isFinished) override { samples.emplace_back(factor, isFinished); }
};
HOST_DEFINE_TYPE(ProbeTween, "ProbeTween")

// Counts finish messages; optionally replays the finished tween from inside the handler.
class FinishReceiver : public host::Component {
  HOST_COMPONENT(FinishReceiver)

 public:
  // The handler is found by this text at run time, so a tween's callWhenFinished has to hold the
  // same spelling to reach it.
  static void Describe(host::TypeBuilder<FinishReceiver>& b) {
    b.Message("OnTweenFinished", &FinishReceiver::OnTweenFinished);
  }
  // Counts before replaying, so a finish announced again from inside the replay would show up as a
  // second call.
  void OnTweenFinished(UITweener_LX* tween) {
    ++calls;
    argument = tween;
    // Has to be read during the call: it is null again once the announcement is over.
    currentDuringCall = UITweener_LX::current;
    // The tween stands at its end here, so playing it forward finishes it again within this very
    // call. That gives the nested finish that the announcement test needs.
    if (replay && tween) tween->Play(true);
  }

  int calls = 0;
  bool replay = false;
  UITweener_LX* argument = nullptr;
  UITweener_LX* currentDuringCall = nullptr;
};
HOST_DEFINE_TYPE(FinishReceiver, "FinishReceiver")

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Tests that use MakeProbe start from a tween whose first frame is behind it. Those about the
// start itself, the delay or Begin add their components directly, because a started tween would
// hide what they check.
class TweenerTest : public jibtest::GameTest {
 protected:
  // A started probe (its first update done without moving the factor), so later ticks advance it
  // by exactly their frame time.
  ProbeTween* MakeProbe(Style style = Style::Once, float duration = 1.0f) {
    host::Object* o = Make("Tween");
    auto* t = o->AddComponent<ProbeTween>();
    t->style = style;
    t->duration = duration;
    // A tween's first frame runs two updates, the start's own and the frame's. With no time in the
    // frame neither moves the factor; without this tick the first timed tick of a test would count
    // double. It may leave a sample behind, so tests compare sample counts instead of expecting an
    // empty list.
    Tick(1, 0.0f);
    return t;
  }
};

// ---------------------------------------------------------------- direction and duration

TEST_F(TweenerTest, AmountPerDeltaFollowsDurationAndKeepsDirection) {
  // The rate is 1 / duration with the sign of the direction: a duration of 4 gives 0.25 per second
  // and one of 0.5 gives 2. A duration of zero or less has no such quotient and gives 1000
  // instead, still signed.
  struct Case {
    float before, after;
    bool reverse;
    float expected;
  };
  const Case cases[] = {
      {2.0f, 4.0f, true, -0.25f},
      {2.0f, 4.0f, false, 0.25f},
      {1.0f, 0.0f, true, -1000.0f},  // no length: jumps to the end
      {1.0f, -1.0f, false, 1000.0f},
      {0.0f, 0.5f, true, -2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after << (c.reverse ? " reverse" : " forward"));
    ProbeTween* t = MakeProbe(Style::Once, c.before);
    // The direction is set while the old duration still holds, and no tick follows the change
    // below. Reading the rate must therefore pick up the new duration by itself and carry the sign
    // over.
    t->SetDirection(!c.reverse);
    t->duration = c.after;
    EXPECT_FLOAT_EQ(t->amountPerDelta(), c.expected);
    EXPECT_EQ(t->direction(), c.reverse ? Direction::Reverse : Direction::Forward);
  }
}

TEST_F(TweenerTest, DurationChangedWhileRunningInReverseKeepsReversing) {
  ProbeTween* t = MakeProbe(Style::Once, 2.0f);
  // Reversing from 0 would run off the start at once, so the factor is put at the end first.
  t->SetTweenFactor(1.0f);
  t->SetReverse();
  // Half a second at 0.5 per second takes the factor from 1 down to 0.75.
  Tick(1, 0.5f);
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.75f);
  t->duration = 4.0f;
  // The new length applies from where the tween stands, without rescaling the progress made: 0.75
  // − 0.5 × 0.25 = 0.625.
  Tick(1, 0.5f);
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.625f);  // 0.25 per second, still downwards
  EXPECT_FLOAT_EQ(t->amountPerDelta(), -0.25f);
  EXPECT_TRUE(t->enabled());
}

TEST_F(TweenerTest, ToggleTurnsAroundAndEnablesWithoutUpdating) {
  struct Case {
    // At 0 there is nothing left to reverse into, so the factor decides there; elsewhere the
    // result is the opposite of the current direction.
    float factor;
    bool reverse;
    Direction expected;
  };
  const Case cases[] = {
      {0.0f, true, Direction::Forward},  // at the start: always forward
      {0.5f, false, Direction::Reverse},
      {0.5f, true, Direction::Forward},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.factor << (c.reverse ? " reverse" : " forward"));
    ProbeTween* t = MakeProbe();
    // Disabled first, so that the enabled state checked below can come only from Toggle.
    t->SetEnabled(false);
    t->SetTweenFactor(c.factor);
    t->SetDirection(!c.reverse);
    const std::size_t samplesBefore = t->samples.size();
    t->Toggle();
    EXPECT_EQ(t->direction(), c.expected);
    EXPECT_TRUE(t->enabled());
    // Toggle may change the direction and the enabled state but applies no value; the first
    // visible change waits for the next update.
    EXPECT_EQ(t->samples.size(), samplesBefore);
    EXPECT_FLOAT_EQ(t->tweenFactor(), c.factor);
  }
}

// The clamp to 0..1 belongs to this setter. Playback itself can leave the factor outside the
// range, as a reverse loop does when it rests below 0.
TEST_F(TweenerTest, WritingTheFactorClampsAndSamplesNothing) {
  const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.3f, 0.3f}};
  ProbeTween* t = MakeProbe();
  for (const auto& [in, expected] : cases) {
    const std::size_t samplesBefore = t->samples.size();
    t->SetTweenFactor(in);
    EXPECT_FLOAT_EQ(t->tweenFactor(), expected) << in;
    // What is on screen stays as it was until the next update or an explicit Sample, so callers
    // can position a tween without a flash.
    EXPECT_EQ(t->samples.size(), samplesBefore) << in;
  }
}

// ---------------------------------------------------------------- styles

TEST_F(TweenerTest, StylesAtTheEndsOfTheRange) {
  // With a duration of one second, dt is the step of the factor. Ping-pong reflects the overshoot:
  // 0.9 + 0.4 = 1.3 becomes 0.7 and turns around. A forward loop drops whole passes, however many
  // one frame covers: 0.75 + 1.5 = 2.25 becomes 0.25. Once stops at the end it passed.
  struct Case {
    const char* name;
    Style style;
    float start;
    bool reverse;
    float dt;
    float factor;      // after the update
    Direction direction;
    // Differs from the stored factor in the reverse loop alone, where the factor is −0.2 but the
    // value is clamped to 0 before it is applied.
    float sampled;     // the value handed to OnUpdate
    bool finished;
  };
  const Case cases[] = {
      {"ping-pong past 1", Style::PingPong, 0.9f, false, 0.4f, 0.7f, Direction::Reverse, 0.7f, false},
      {"ping-pong below 0", Style::PingPong, 0.1f, true, 0.3f, 0.2f, Direction::Forward, 0.2f, false},
      {"loop past 2", Style::Loop, 0.75f, false, 1.5f, 0.25f, Direction::Forward, 0.25f, false},
      // A reverse loop is not wrapped: it rests below 0 and samples 0.
      {"reverse loop below 0", Style::Loop, 0.1f, true, 0.3f, -0.2f, Direction::Reverse, 0.0f, false},
      {"once past 1", Style::Once, 0.9f, false, 0.4f, 1.0f, Direction::Forward, 1.0f, true},
      {"once below 0", Style::Once, 0.1f, true, 0.3f, 0.0f, Direction::Reverse, 0.0f, true},
      {"once inside", Style::Once, 0.5f, false, 0.25f, 0.75f, Direction::Forward, 0.75f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeTween* t = MakeProbe(c.style, 1.0f);
    t->SetTweenFactor(c.start);
    t->SetDirection(!c.reverse);
    Tick(1, c.dt);
    EXPECT_NEAR(t->tweenFactor(), c.factor, 1e-5f);
    EXPECT_EQ(t->direction(), c.direction);
    ASSERT_FALSE(t->samples.empty());
    EXPECT_NEAR(t->samples.back().first, c.sampled, 1e-5f);
    EXPECT_EQ(t->samples.back().second, c.finished);
    // Finishing disables the tween. Loop and ping-pong go past an end without finishing, so they
    // stay enabled.
    EXPECT_EQ(t->enabled(), !c.finished);
  }
}

TEST_F(TweenerTest, ZeroDurationFinishesOnTheNextUpdate) {
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "reverse");
    // Started with a real length, because a probe with none would already finish in MakeProbe's
    // tick of no time.
    ProbeTween* t = MakeProbe(Style::Once, 1.0f);
    t->SetTweenFactor(0.5f);
    t->SetDirection(forward);
    t->duration = 0.0f;
    // At 1000 per second this one millisecond moves the factor by 1, from 0.5 to 1.5 or −0.5. That
    // is past either end, so the tween clamps to that end and finishes in a single update.
    Tick(1, 0.001f);
    EXPECT_FLOAT_EQ(t->tweenFactor(), forward ? 1.0f : 0.0f);
    ASSERT_FALSE(t->samples.empty());
    EXPECT_EQ(t->samples.back(), std::make_pair(forward ? 1.0f : 0.0f, true));
    EXPECT_FALSE(t->enabled());
  }
}

// ---------------------------------------------------------------- easing

TEST_F(TweenerTest, EasingShapesTheClampedFactor) {
  // Ease in at 0.5 is 1 − sin(π/4) = 0.2929, and steeper squares it to 0.0858. Steeper ease out
  // squares the distance left to 1, giving 1 − 0.0858 = 0.9142. Steeper ease in-out treats the
  // halves as mirror images: 0.0908 becomes (2 × 0.0908)² / 2 = 0.0165 at a quarter, and 1 −
  // 0.0165 at three quarters. Bounce out is bounce in run backwards: 1 − 0.765625 at the middle.
  struct Case {
    Method method;
    bool steeper;
    float in;
    float expected;
  };
  const Case cases[] = {
      {Method::Linear, false, 0.4f, 0.4f},
      {Method::Linear, false, 1.5f, 1.0f},  // clamped before shaping
      {Method::Linear, false, -0.5f, 0.0f},
      {Method::EaseIn, false, 0.5f, 0.2928932f},
      {Method::EaseIn, true, 0.5f, 0.0857864f},
      {Method::EaseOut, false, 0.5f, 0.7071068f},
      {Method::EaseOut, true, 0.5f, 0.9142136f},
      {Method::EaseInOut, false, 0.25f, 0.0908451f},
      {Method::EaseInOut, true, 0.25f, 0.0165056f},
      {Method::EaseInOut, true, 0.75f, 0.9834944f},
      {Method::BounceIn, false, 0.0f, 0.0f},
      {Method::BounceIn, false, 1.0f, 1.0f},
      {Method::BounceIn, false, 0.2f, 0.3025f},
      {Method::BounceOut, false, 0.5f, 0.234375f},
      {Method::BounceOut, false, 0.0f, 0.0f},
      {Method::BounceOut, false, 1.0f, 1.0f},
  };
  ProbeTween* t = MakeProbe();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << (c.steeper ? " steeper " : " ") << c.in);
    t->method = c.method;
    t->steeperCurves = c.steeper;
    // Sampling directly shapes a chosen input without a tick, which also lets inputs outside 0..1
    // reach the clamp.
    t->Sample(c.in, false);
    EXPECT_NEAR(t->samples.back().first, c.expected, 1e-4f);
  }
}

TEST_F(TweenerTest, BounceIsContinuousAtEachSegmentBoundary) {
  ProbeTween* t = MakeProbe();
  t->method = Method::BounceIn;
  // The bounce is made of parabolas that meet at these points, each touching 1 there. The first
  // gives 7.5625 × 0.363636² = 1, and the second ends at 0.25 + 0.75 = 1. A wrong offset or a
  // boundary given to the wrong piece would show as a jump between the two samples.
  for (const float boundary : {0.363636f, 0.727272f, 0.90909f}) {
    SCOPED_TRACE(boundary);
    t->Sample(boundary - 1e-6f, false);
    const float below = t->samples.back().first;
    t->Sample(boundary + 1e-6f, false);
    const float above = t->samples.back().first;
    EXPECT_NEAR(below, 1.0f, 1e-4f);
    EXPECT_NEAR(above, 1.0f, 1e-4f);
  }
}

TEST_F(TweenerTest, CurveAppliesAfterEasingAndMayOvershootExceptForAlpha) {
  host::Object* o = Make("Panel");
  o->AddComponent<host::CanvasGroup>();
  auto* pos = o->AddComponent<TweenPosition_LX>();
  auto* scale = o->AddComponent<TweenScale_LX>();
  auto* alpha = o->AddComponent<TweenAlpha_LX>();
  // Ends at 1.5, so sampling the end of the tween asks for a point half as far again beyond the
  // target.
  const host::AnimationCurve overshoot = host::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.5f);
  pos->to = Vec3(10.0f, 0.0f, 0.0f);
  scale->to = Vec3(2.0f);
  alpha->from = 0.0f;
  // Short of 1 on purpose: unclamped, the curve would give 1.2, and clamping just the resulting
  // opacity would give 1. Landing on 0.8 shows that the blend between `from` and `to` is what gets
  // limited.
  alpha->to = 0.8f;
  for (UITweener_LX* t : std::initializer_list<UITweener_LX*>{pos, scale, alpha}) {
    t->animationCurve = overshoot;
    t->Sample(1.0f, false);
  }
  // Position runs from 0 to 10 and scale from 1 to 2, so 1.5 times the way is 15 and 2.5.
  ExpectNear(o->transform().localPosition(), Vec3(15.0f, 0.0f, 0.0f));
  ExpectNear(o->transform().localScale(), Vec3(2.5f));
  EXPECT_FLOAT_EQ(o->GetComponent<host::CanvasGroup>()->alpha, 0.8f);  // opacity stops at `to`

  // A curve with no keys leaves the eased value alone.
  pos->animationCurve = host::AnimationCurve();
  pos->Sample(0.5f, false);
  ExpectNear(o->transform().localPosition(), Vec3(5.0f, 0.0f, 0.0f));
}

// ---------------------------------------------------------------- clocks and delay

TEST_F(TweenerTest, IgnoreTimeScaleRunsOnRealTime) {
  for (const bool ignore : {true, false}) {
    SCOPED_TRACE(ignore ? "real time" : "game time");
    ProbeTween* t = MakeProbe();
    t->ignoreTimeScale = ignore;
    host::Time::SetTimeScale(0.0f);
    // Half a second of real time passes while the game's clock stands still, so a tween on game
    // time must not move.
    Tick(4, 0.125f);
    EXPECT_FLOAT_EQ(t->tweenFactor(), ignore ? 0.5f : 0.0f);
    host::Time::SetTimeScale(1.0f);
  }
}

TEST_F(TweenerTest, DelayIsWaitedAgainAfterEachEnable) {
  // Added directly, without MakeProbe, because the delay is counted from the first update and has
  // to be set before that happens.
  auto* t = Make("Tween")->AddComponent<ProbeTween>();
  t->delay = 0.5f;
  Tick(1, 0.125f);  // the first update fixes the start at 0.625
  // These frames bring the clock to 0.5, still short of the start at 0.625, so nothing may be
  // applied, not even the starting value.
  Tick(3, 0.125f);
  EXPECT_TRUE(t->samples.empty());
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.0f);
  // The clock reaches 0.625 and the tween runs in this same frame. It advances by the whole
  // frame's 0.125, not by the time left over after the delay.
  Tick(1, 0.125f);
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.125f);

  // Disabling keeps the factor where it is and drops the delay already served. The tween later
  // resumes from 0.125 rather than from the beginning.
  t->SetEnabled(false);
  Tick(2, 0.125f);
  t->SetEnabled(true);
  const std::size_t samplesBefore = t->samples.size();
  // The first of these frames fixes a new start half a second on, and the other three fall inside
  // the wait.
  Tick(4, 0.125f);  // the delay again, from the first update after the enable
  EXPECT_EQ(t->samples.size(), samplesBefore);
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.125f);
  Tick(1, 0.125f);
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.25f);
}

// ---------------------------------------------------------------- finish announcement

TEST_F(TweenerTest, FinishIsAnnouncedOnceEvenWhenTheHandlerReplaysTheTween) {
  host::Object* receiverObject = Make("Receiver");
  auto* receiver = receiverObject->AddComponent<FinishReceiver>();
  receiver->replay = true;
  // Its half second matters below: quarter-second frames move the factor by 0.5.
  ProbeTween* t = MakeProbe(Style::Once, 0.5f);
  t->eventReceiver = receiverObject;
  t->callWhenFinished = "OnTweenFinished";

  // Two frames bring the factor exactly to 1, which does not yet end the pass; the third goes past
  // it and finishes.
  Tick(3, 0.25f);
  // One call although the tween finished twice: a finish that happens while an announcement is
  // under way is not announced. Without that rule a handler that replays its tween would call
  // itself without end.
  EXPECT_EQ(receiver->calls, 1);
  EXPECT_EQ(receiver->argument, t);
  EXPECT_EQ(receiver->currentDuringCall, t);
  EXPECT_EQ(UITweener_LX::current, nullptr);
  EXPECT_FALSE(t->enabled());  // the replay finished again at once, inside the handler
  int finishedSamples = 0;
  for (const auto& s : t->samples) finishedSamples += s.second ? 1 : 0;
  // One from the pass itself and one from the replay inside the handler.
  EXPECT_EQ(finishedSamples, 2);

  // A later finish, outside any announcement, is announced again.
  receiver->replay = false;
  // Shows that the suppression ends with the announcement and does not leave the tween silent for
  // good.
  TweenExtensions::PlayForward_FromBeginning(*t);
  Tick(4, 0.25f);
  EXPECT_EQ(receiver->calls, 2);
  EXPECT_EQ(UITweener_LX::current, nullptr);
}

TEST_F(TweenerTest, FinishMessageGoesOnlyToANamedReceiver) {
  // A message is sent only when both the receiver and a name are set, and a name the receiver does
  // not handle is passed over quietly.
  struct Case {
    const char* message;
    bool withReceiver;
    int calls;
  };
  const Case cases[] = {
      {"OnTweenFinished", true, 1},
      {"NoSuchHandler", true, 0},  // no handler is no error
      {"", true, 0},
      {"OnTweenFinished", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.message << '"' << (c.withReceiver ? "" : " no receiver"));
    host::Object* receiverObject = Make("Receiver");
    auto* receiver = receiverObject->AddComponent<FinishReceiver>();
    ProbeTween* t = MakeProbe(Style::Once, 0.25f);
    // The receiver exists in every case and is merely left unassigned here, so its counter can
    // prove that nothing was sent.
    if (c.withReceiver) t->eventReceiver = receiverObject;
    t->callWhenFinished = c.message;
    // The first frame reaches the end and the second passes it, which is what finishes the tween.
    Tick(2, 0.25f);
    // The tween ends in the same way whether or not anybody was told.
    EXPECT_FALSE(t->enabled());
    EXPECT_EQ(receiver->calls, c.calls);
  }
}

// ---------------------------------------------------------------- shortcuts

TEST_F(TweenerTest, ShortcutsShowTheStartOfTheirDirectionAtOnce) {
  // The opacity runs from 0.2 to 0.8 over a second, so a quarter second moves it by 0.15: up to
  // 0.35 or down to 0.65. The paused variants show the same starting value and then hold it.
  struct Case {
    const char* name;
    void (*op)(UITweener_LX&);
    float shown;
    bool playing;
    Direction direction;
    float afterQuarterSecond;
  };
  const Case cases[] = {
      {"PlayForward", &TweenExtensions::PlayForward_FromBeginning, 0.2f, true, Direction::Forward, 0.35f},
      {"PauseForward", &TweenExtensions::PauseForward_FromBeginning, 0.2f, false, Direction::Forward, 0.2f},
      {"PlayReverse", &TweenExtensions::PlayReverse_FromBeginning, 0.8f, true, Direction::Reverse, 0.65f},
      {"PauseReverse", &TweenExtensions::PauseReverse_FromBeginning, 0.8f, false, Direction::Reverse, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Object* o = Make("Panel");
    auto* group = o->AddComponent<host::CanvasGroup>();
    auto* t = o->AddComponent<TweenAlpha_LX>();
    t->from = 0.2f;
    t->to = 0.8f;
    // Gets the start's extra update out of the way, so that the two frames below add up to exactly
    // a quarter second.
    Tick(1, 0.0f);
    // Put in the middle so that each shortcut has to move the factor to its own end.
    t->SetTweenFactor(0.5f);
    c.op(*t);
    // Checked before any tick: the shortcut must write the value itself, or the panel would show
    // its old opacity for a frame.
    EXPECT_FLOAT_EQ(group->alpha, c.shown);
    EXPECT_EQ(t->enabled(), c.playing);
    EXPECT_EQ(t->direction(), c.direction);
    Tick(2, 0.125f);
    EXPECT_NEAR(group->alpha, c.afterQuarterSecond, 1e-5f);
  }
}

TEST_F(TweenerTest, PlayReverseFromBeginningShowsFullOpacityThenFadesOut) {
  host::Object* o = Make("Panel");
  auto* group = o->AddComponent<host::CanvasGroup>();
  group->alpha = 0.0f;
  auto* t = o->AddComponent<TweenAlpha_LX>();
  t->from = 0.0f;
  t->to = 1.0f;
  // Called on a tween that has not started, so the value must be applied without relying on the
  // start having run.
  TweenExtensions::PlayReverse_FromBeginning(*t);  // before any frame has passed
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);

  // The start of the tween runs an update of its own in its first frame.
  Tick(29, 1.0f / 64.0f);
  EXPECT_NEAR(group->alpha, 1.0f - 30.0f / 64.0f, 1e-5f);
  // Together with the 30 steps before, these make 70, more than the 64 that a full pass takes, so
  // the tween goes past 0 and finishes.
  Tick(40, 1.0f / 64.0f);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(t->enabled());
}

TEST_F(TweenerTest, PauseDisablesWhereItIs) {
  ProbeTween* t = MakeProbe();
  Tick(2, 0.125f);
  TweenExtensions::Pause(*t);
  Tick(2, 0.125f);
  EXPECT_FALSE(t->enabled());
  // Still at the two frames played before the pause, and not sent back to the start.
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.25f);
}

// ---------------------------------------------------------------- Begin

TEST_F(TweenerTest, BeginReusesOnlyATweenOfGroupZero) {
  // Group 0 is the one Begin treats as its own. Tweens in other groups are left untouched, and a
  // new one is added beside them if no tween of group 0 is found, wherever it stands in the list.
  struct Case {
    const char* name;
    std::vector<int> groups;  // tweens already on the object
    int reused;               // index among them, or -1 for a new tween
  };
  const Case cases[] = {
      {"none", {}, -1},
      {"group 0", {0}, 0},
      {"only group 1", {1}, -1},
      {"group 1 then 0", {1, 0}, 1},
      {"group 2 then 3", {2, 3}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Object* o = Make("Panel");
    std::vector<TweenScale_LX*> existing;
    for (int g : c.groups) {
      existing.push_back(o->AddComponent<TweenScale_LX>());
      existing.back()->tweenGroup = g;
    }
    TweenScale_LX* t = TweenScale_LX::Begin(*o, 1.0f, Vec3(2.0f));
    ASSERT_NE(t, nullptr);
    const std::size_t count = o->GetComponents<TweenScale_LX>().size();
    if (c.reused >= 0) {
      EXPECT_EQ(t, existing[static_cast<std::size_t>(c.reused)]);
      EXPECT_EQ(count, c.groups.size());
    } else {
      // The new tween must come in addition to the grouped ones, not in place of one of them.
      EXPECT_EQ(count, c.groups.size() + 1);
      EXPECT_EQ(t->tweenGroup, 0);
    }
  }
}

TEST_F(TweenerTest, BeginResetsPlaybackAndKeepsTheTweensSettings) {
  host::Object* o = Make("Panel");
  // Unlike the default scale of 1, so the `from` checked at the end can only have been read from
  // the object.
  o->transform().SetLocalScale(Vec3(0.5f));
  auto* t = o->AddComponent<TweenScale_LX>();
  // Every setting is moved away from what Begin would leave, so that those it resets can be told
  // from those it keeps.
  t->style = Style::PingPong;
  t->method = Method::EaseOut;
  t->delay = 0.25f;
  t->ignoreTimeScale = false;
  t->steeperCurves = true;
  t->animationCurve = host::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
  t->eventReceiver = o;
  t->callWhenFinished = "Done";
  // Writing the factor samples nothing, so the object's scale is still 0.5 when Begin reads it.
  t->SetTweenFactor(0.6f);
  t->SetReverse();
  t->SetEnabled(false);

  // Must be the same tween, since all the checks below look at it; a new one would leave them
  // reading stale settings.
  ASSERT_EQ(TweenScale_LX::Begin(*o, 2.0f, Vec3(3.0f)), t);
  EXPECT_TRUE(t->enabled());
  // Style, curve, receiver and message go back to their defaults, so a reused tween cannot loop or
  // notify on behalf of its previous use. Easing, delay, clock and steepness survive, and a caller
  // who needs other values has to set them.
  EXPECT_EQ(t->style, Style::Once);
  EXPECT_EQ(t->animationCurve, UITweener_LX::DefaultCurve());
  EXPECT_FALSE(t->eventReceiver);
  EXPECT_TRUE(t->callWhenFinished.empty());
  EXPECT_FLOAT_EQ(t->tweenFactor(), 0.0f);
  // Positive, so Begin also undid the reverse direction: 1 / 2 seconds, forwards.
  EXPECT_FLOAT_EQ(t->amountPerDelta(), 0.5f);
  EXPECT_EQ(t->method, Method::EaseOut);
  EXPECT_FLOAT_EQ(t->delay, 0.25f);
  EXPECT_FALSE(t->ignoreTimeScale);
  EXPECT_TRUE(t->steeperCurves);
  ExpectNear(t->from, Vec3(0.5f));
  ExpectNear(t->to, Vec3(3.0f));
}

TEST_F(TweenerTest, BeginWithNoDurationLandsOnTheTargetAtOnce) {
  host::Object* o = Make("Panel");
  auto* group = o->AddComponent<host::CanvasGroup>();
  TweenAlpha_LX* a = TweenAlpha_LX::Begin(*o, 0.0f, 0.25f);
  // A negative duration counts as none, just like zero.
  TweenScale_LX* s = TweenScale_LX::Begin(*o, -1.0f, Vec3(4.0f));
  TweenPosition_LX* p = TweenPosition_LX::Begin(*o, 0.0f, Vec3(1.0f, 2.0f, 3.0f));
  // No tick has run, so the target was applied inside Begin itself, and the tweens are disabled by
  // the time it returns.
  EXPECT_FLOAT_EQ(group->alpha, 0.25f);
  ExpectNear(o->transform().localScale(), Vec3(4.0f));
  ExpectNear(o->transform().localPosition(), Vec3(1.0f, 2.0f, 3.0f));
  for (UITweener_LX* t : std::initializer_list<UITweener_LX*>{a, s, p}) EXPECT_FALSE(t->enabled());
}

TEST_F(TweenerTest, BeginPlaysToTheTarget) {
  host::Object* o = Make("Panel");
  TweenScale_LX* s = TweenScale_LX::Begin(*o, 0.5f, Vec3(3.0f));
  // Two steps of 0.125 out of 0.5 seconds put the factor at 0.5, halfway from 1 to 3.
  Tick(1, 0.125f);  // start's update and the frame's: a quarter second
  ExpectNear(o->transform().localScale(), Vec3(2.0f));
  // The factor goes to 0.75, then 1, then past it. Two frames would already show the target scale
  // but leave the tween enabled.
  Tick(3, 0.125f);
  ExpectNear(o->transform().localScale(), Vec3(3.0f));
  EXPECT_FALSE(s->enabled());
}

TEST_F(TweenerTest, EditorResetTakesTheCurrentValueOnlyBeforeStarting) {
  host::Object* o = Make("Panel");
  auto* group = o->AddComponent<host::CanvasGroup>();
  group->alpha = 0.3f;
  auto* t = o->AddComponent<TweenAlpha_LX>();
  // Copies the present opacity into both ends, so a freshly added tween changes nothing until
  // someone edits it.
  t->Reset();
  EXPECT_FLOAT_EQ(t->from, 0.3f);
  EXPECT_FLOAT_EQ(t->to, 0.3f);
  // A frame of no time is enough to count as started; from here on Reset must leave the authored
  // ends alone.
  Tick(1, 0.0f);
  group->alpha = 0.9f;
  t->Reset();
  EXPECT_FLOAT_EQ(t->from, 0.3f);
}

// ---------------------------------------------------------------- alpha targets

TEST_F(TweenerTest, AlphaReadsAndWritesTheColourOfWhatTheObjectDraws) {
  struct Target {
    const char* name;
    // Handing back the colour's address lets one loop check components that share no common type
    // here.
    std::function<Color*(host::Object&)> add;  // adds the component, returns its colour
  };
  const Target targets[] = {
      {"sprite renderer", [](host::Object& o) { return &o.AddComponent<host::SpriteRenderer>()->color; }},
      {"image", [](host::Object& o) { return &o.AddComponent<host::Image>()->color; }},
      {"raw image", [](host::Object& o) { return &o.AddComponent<host::RawImage>()->color; }},
      {"text", [](host::Object& o) { return &o.AddComponent<host::Text>()->color; }},
      {"mesh renderer", [](host::Object& o) { return &o.AddComponent<host::MeshRenderer>()->color; }},
  };
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    host::Object* o = Make("Drawn");
    Color* colour = target.add(*o);
    *colour = Color(0.1f, 0.2f, 0.3f, 0.9f);
    auto* t = o->AddComponent<TweenAlpha_LX>();
    EXPECT_FLOAT_EQ(t->value(), 0.9f);
    t->SetValue(0.4f);
    // Compares the whole colour, so a write that disturbed red, green or blue would fail as well.
    EXPECT_EQ(*colour, Color(0.1f, 0.2f, 0.3f, 0.4f));
  }
}

TEST_F(TweenerTest, AlphaPrefersTheCanvasGroupAndTheSpriteOverTheMesh) {
  host::Object* ui = Make("Ui");
  auto* group = ui->AddComponent<host::CanvasGroup>();
  auto* image = ui->AddComponent<host::Image>();
  group->alpha = 0.5f;
  auto* fade = ui->AddComponent<TweenAlpha_LX>();
  // The image's own alpha is 1, so 0.5 can come only from the group.
  EXPECT_FLOAT_EQ(fade->value(), 0.5f);
  fade->SetValue(0.2f);
  EXPECT_FLOAT_EQ(group->alpha, 0.2f);
  // The group already fades what is drawn under it; writing both would fade the image twice.
  EXPECT_FLOAT_EQ(image->color.a, 1.0f);

  host::Object* world = Make("World");
  auto* sprite = world->AddComponent<host::SpriteRenderer>();
  auto* mesh = world->AddComponent<host::MeshRenderer>();
  auto* worldFade = world->AddComponent<TweenAlpha_LX>();
  worldFade->SetValue(0.3f);
  EXPECT_FLOAT_EQ(sprite->color.a, 0.3f);
  EXPECT_FLOAT_EQ(mesh->color.a, 1.0f);
}

TEST_F(TweenerTest, AlphaOnAnObjectThatDrawsNothingReadsOneAndWritesNothing) {
  host::Object* o = Make("Empty");
  // With nothing to read, the start falls back to full opacity, 1, instead of failing.
  TweenAlpha_LX* t = TweenAlpha_LX::Begin(*o, 0.25f, 0.0f);
  EXPECT_FLOAT_EQ(t->value(), 1.0f);
  EXPECT_FLOAT_EQ(t->from, 1.0f);
  t->SetValue(0.25f);
  EXPECT_FLOAT_EQ(t->value(), 1.0f);
  // A quarter second of tween: the first frame's two updates reach the end and the second frame
  // passes it, leaving the third to spare.
  Tick(3, 0.125f);  // plays to its end without a target
  EXPECT_FALSE(t->enabled());
  // The tween itself is the one component, so it did not add something to fade on its own account.
  EXPECT_EQ(o->components().size(), 1u);
}

// ---------------------------------------------------------------- position targets

TEST_F(TweenerTest, PositionMovesLocalWorldOrAnchoredPlace) {
  host::Object* parent = Make("Parent");
  // Moves the parent off the origin, so that local and world positions of a child cannot be
  // mistaken for each other.
  parent->transform().SetPosition(Vec3(10.0f, 0.0f, 0.0f));

  host::Object* plain = Make("Plain", &parent->transform());
  auto* local = plain->AddComponent<TweenPosition_LX>();
  local->to = Vec3(4.0f, 2.0f, 6.0f);
  // Halfway from the default start at the origin to (4, 2, 6).
  local->Sample(0.5f, false);
  ExpectNear(plain->transform().localPosition(), Vec3(2.0f, 1.0f, 3.0f));
  // The same numbers now mean a place in the world. Under this parent that is a local x of −8, so
  // the object really moves between the two samples.
  local->worldSpace = true;
  local->Sample(0.5f, false);
  ExpectNear(plain->transform().position(), Vec3(2.0f, 1.0f, 3.0f));
  ExpectNear(local->value(), Vec3(2.0f, 1.0f, 3.0f));

  host::Object* canvas = Make("Canvas");
  canvas->AddComponent<host::RectTransform>();
  host::Object* widget = Make("Widget", &canvas->transform());
  auto* rect = widget->AddComponent<host::RectTransform>();
  // A depth set beforehand, to show that a tween on the anchored position leaves it alone even
  // though its target has a z of 30.
  widget->transform().SetLocalPosition(Vec3(0.0f, 0.0f, 7.0f));
  auto* slide = widget->AddComponent<TweenPosition_LX>();
  slide->to = Vec3(10.0f, 20.0f, 30.0f);
  slide->Sample(0.5f, false);
  EXPECT_EQ(rect->anchoredPosition(), Vec2(5.0f, 10.0f));
  EXPECT_FLOAT_EQ(widget->transform().localPosition().z, 7.0f);  // the anchored value has no z
  ExpectNear(slide->value(), Vec3(5.0f, 10.0f, 0.0f));
}

TEST_F(TweenerTest, PositionIgnoringEqualFieldsHoldsTheAxesThatDoNotMove) {
  host::Object* o = Make("Plain");
  o->transform().SetLocalPosition(Vec3(0.0f, 7.0f, 3.0f));
  auto* t = o->AddComponent<TweenPosition_LX>();
  t->ignoreEqualFields = true;
  // y and z are the same in `from` and `to` but differ from the object's own 7 and 3, so holding
  // an axis and writing it give different results.
  t->from = Vec3(0.0f, 5.0f, 1.0f);
  t->to = Vec3(4.0f, 5.0f, 1.0f);
  t->Sample(0.5f, false);
  ExpectNear(o->transform().localPosition(), Vec3(2.0f, 7.0f, 3.0f));

  // With the option off, the equal fields are written like the others, and y and z jump to 5 and
  // 1.
  t->ignoreEqualFields = false;
  t->Sample(0.5f, false);
  ExpectNear(o->transform().localPosition(), Vec3(2.0f, 5.0f, 1.0f));
}

TEST_F(TweenerTest, PositionBeginWithWorldSpaceReadsTheWorldStart) {
  host::Object* parent = Make("Parent");
  parent->transform().SetPosition(Vec3(10.0f, 0.0f, 0.0f));
  host::Object* o = Make("Child", &parent->transform());
  // The child sits at its parent's origin, so its local position is 0 while its world position is
  // (10, 0, 0). The flag has to take effect before the start is read, or `from` would be 0.
  TweenPosition_LX* t = TweenPosition_LX::Begin(*o, 1.0f, Vec3(0.0f), true);
  EXPECT_TRUE(t->worldSpace);
  ExpectNear(t->from, Vec3(10.0f, 0.0f, 0.0f));
  // Leaving the argument out does not switch a reused tween back to local space. Its target is
  // then read as a world position too.
  ASSERT_EQ(TweenPosition_LX::Begin(*o, 1.0f, Vec3(1.0f)), t);  // keeps worldSpace
  EXPECT_TRUE(t->worldSpace);
  t->SetCurrentValueToEnd();
  ExpectNear(o->transform().position(), Vec3(1.0f));
  // Returns to 10 because no tick ran between the two Begin calls: the second read its start from
  // an object that had not moved.
  t->SetCurrentValueToStart();
  ExpectNear(o->transform().position(), Vec3(10.0f, 0.0f, 0.0f));
}

}  // namespace
