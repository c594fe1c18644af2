// The UI tweening package: keyframed curves, playing forward and back, reset and sample, delay,
// loop and ping-pong, real time against game time, the alpha targets, Begin, and finish notices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Time.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/anim/TweenAlpha.h"
#include "engine/anim/TweenPosition.h"
#include "engine/anim/TweenRotation.h"
#include "engine/anim/TweenScale.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using host::AnimationCurve;
using host::Keyframe;
using host::Tween;
using host::Vec3;

TEST(AnimationCurveTest, TheDefaultTweenCurveAndStraightLinesMapTimeToItself) {
  const AnimationCurve identity({{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}});
  const AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) {
    EXPECT_NEAR(identity.Evaluate(t), t, 1e-6f) << t;
    EXPECT_NEAR(line.Evaluate(t), t, 1e-6f) << t;
  }
}

struct CurveCase {
  std::vector<Keyframe> keys;
  float t;
  float value;
};

TEST(AnimationCurveTest, SegmentsAreCubicHermite) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<CurveCase> cases = {
      // keys                                              t       value
      {{{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f},  // flat ends: 3t² − 2t³
      {{{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.75f, 0.84375f},
      {{{0, 0, 0, 2}, {2, 4, 2, 0}}, 1.0f, 2.0f},       // slope 2 over two seconds: a line
      {{{0, 0, 0, 0}, {1, 1, 3, 0}}, 0.5f, 0.125f},     // steep arrival: 0.5 − 0.125 × 3
      {{{0, 2, 0, inf}, {1, 5, 0, 0}}, 0.99f, 2.0f},    // an infinite tangent steps
      {{{0, 2, 0, inf}, {1, 5, 0, 0}}, 1.0f, 5.0f},
      {{{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}}, 1.5f, 0.5f},
      {{{1, 3, 0, 0}, {2, 7, 0, 0}}, -4.0f, 3.0f},      // held before the first key
      {{{1, 3, 0, 0}, {2, 7, 0, 0}}, 9.0f, 7.0f},       // and after the last
      {{{1, 3, 0, 0}}, 0.5f, 3.0f},
      {{}, 0.5f, 0.0f},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys at " << c.t);
    EXPECT_NEAR(AnimationCurve(c.keys).Evaluate(c.t), c.value, 1e-5f);
  }
  AnimationCurve built;
  built.AddKey({1, 1, 0, 0});
  built.AddKey({0, 0, 0, 0});
  built.AddKey({1, 2, 0, 0});  // same time: replaced
  EXPECT_EQ(built.keys(), (std::vector<Keyframe>{{0, 0, 0, 0}, {1, 2, 0, 0}}));
}

class TweenTest : public uitest::UiTest {
 protected:
  // A position tween from (0, 0, 0) to (100, 0, 0) over a second, not playing yet.
  host::TweenPosition* MakeSlide(const char* name = "Panel") {
    host::Object* o = Make(name);
    auto* t = o->AddComponent<host::TweenPosition>();
    t->SetEnabled(false);
    t->to = Vec3(100.0f, 0.0f, 0.0f);
    t->onFinished.AddListener([this] { ++finished; });
    return t;
  }
  float X(const host::Component* c) const { return c->transform().localPosition().x; }
  int finished = 0;
};

TEST_F(TweenTest, PlaysForwardThenBackAndResets) {
  host::TweenPosition* t = MakeSlide();
  t->PlayForward();
  EXPECT_TRUE(t->enabled());
  EXPECT_EQ(X(t), 0.0f);  // the start at once
  Tick(30);
  EXPECT_NEAR(X(t), 50.0f, 1e-2f);
  Tick(29);
  EXPECT_TRUE(t->enabled());
  Tick(2);
  EXPECT_EQ(X(t), 100.0f);
  EXPECT_FALSE(t->enabled());  // a finished Once tween disables itself
  EXPECT_EQ(t->tweenFactor(), 1.0f);
  EXPECT_EQ(finished, 1);
  Tick(10);
  EXPECT_EQ(finished, 1);

  t->PlayReverse();
  EXPECT_EQ(t->direction(), Tween::Direction::Reverse);
  Tick(15);
  EXPECT_NEAR(X(t), 75.0f, 1e-2f);
  Tick(46);
  EXPECT_EQ(X(t), 0.0f);
  EXPECT_EQ(finished, 2);

  // Sampling sets the value and leaves the factor; a reset goes to the start of the direction.
  t->Sample(0.25f, false);
  EXPECT_FLOAT_EQ(X(t), 25.0f);
  EXPECT_EQ(t->tweenFactor(), 0.0f);
  t->ResetToBeginning();
  EXPECT_EQ(X(t), 100.0f);  // reverse starts at the end
  t->SetForward();
  t->ResetToBeginning();
  EXPECT_EQ(X(t), 0.0f);

  // A duration of 0 lands on the end at the next update.
  t->duration = 0.0f;
  t->PlayForward();
  EXPECT_EQ(X(t), 100.0f);
  EXPECT_FALSE(t->enabled());
}

TEST_F(TweenTest, NothingMovesDuringTheDelay) {
  host::TweenPosition* t = MakeSlide();
  t->transform().SetLocalPosition(Vec3(-7.0f, 0.0f, 0.0f));
  t->delay = 0.5f;
  t->PlayForward();
  Tick(29);
  EXPECT_EQ(X(t), -7.0f);
  Tick(16);  // a quarter of a second after the delay
  EXPECT_NEAR(X(t), 25.0f, 1e-2f);

  // Disabling pauses where it is; the delay counts again after the next enable.
  t->SetEnabled(false);
  Tick(60);
  EXPECT_NEAR(X(t), 25.0f, 1e-2f);
  t->PlayForward();
  Tick(15);
  EXPECT_NEAR(X(t), 25.0f, 1e-2f);
  Tick(30);
  EXPECT_NEAR(X(t), 50.0f, 1e-1f);
}

TEST_F(TweenTest, PingPongTurnsAtTheEndsAndLoopWraps) {
  host::TweenPosition* pingPong = MakeSlide("PingPong");
  pingPong->style = Tween::Style::PingPong;
  host::TweenPosition* loop = MakeSlide("Loop");
  loop->style = Tween::Style::Loop;
  pingPong->PlayForward();
  loop->PlayForward();

  Tick(90);  // a second and a half
  EXPECT_NEAR(X(pingPong), 50.0f, 0.05f);
  EXPECT_EQ(pingPong->direction(), Tween::Direction::Reverse);
  EXPECT_NEAR(X(loop), 50.0f, 0.05f);
  EXPECT_EQ(loop->direction(), Tween::Direction::Forward);
  Tick(45);
  EXPECT_NEAR(X(pingPong), 25.0f, 0.05f);  // 0.5 back to 0, then 0.25 forward again
  EXPECT_EQ(pingPong->direction(), Tween::Direction::Forward);
  EXPECT_NEAR(X(loop), 25.0f, 0.05f);
  Tick(30);
  EXPECT_NEAR(X(pingPong), 75.0f, 0.05f);

  loop->PlayReverse();  // backwards through 0 wraps to the end
  Tick(30);
  EXPECT_NEAR(X(loop), 25.0f, 0.05f);  // 0.75 − 0.5
  Tick(30);
  EXPECT_NEAR(X(loop), 75.0f, 0.05f);
  EXPECT_TRUE(pingPong->enabled());
  EXPECT_TRUE(loop->enabled());
  EXPECT_EQ(finished, 0);
}

TEST_F(TweenTest, RealTimeTweensRunWhileTheGameIsPaused) {
  host::TweenPosition* real = MakeSlide("Real");
  host::TweenPosition* game = MakeSlide("Game");
  game->ignoreTimeScale = false;
  host::Time::SetTimeScale(0.0f);
  real->PlayForward();
  game->PlayForward();
  Tick(30);
  EXPECT_NEAR(X(real), 50.0f, 1e-2f);
  EXPECT_EQ(X(game), 0.0f);
  host::Time::SetTimeScale(0.5f);
  Tick(30);
  EXPECT_NEAR(X(game), 25.0f, 1e-2f);
}

struct EaseCase {
  Tween::Method method;
  bool steeper;
  float factor;
  float value;
};
constexpr EaseCase kEases[] = {
    // method                 steeper factor   value
    {Tween::Method::Linear, false, 0.3f, 0.3f},
    {Tween::Method::EaseIn, false, 0.5f, 0.29289322f},  // 1 − sin(π/4)
    {Tween::Method::EaseIn, true, 0.5f, 0.08578644f},
    {Tween::Method::EaseOut, false, 0.5f, 0.70710678f},
    {Tween::Method::EaseInOut, false, 0.5f, 0.5f},
    {Tween::Method::EaseInOut, false, 0.25f, 0.25f - 1.0f / 6.2831855f},
    {Tween::Method::BounceIn, false, 0.363636f, 1.0f},  // the first arc touches 1
    {Tween::Method::BounceIn, false, 1.0f, 1.0f},
    {Tween::Method::BounceIn, false, 0.0f, 0.0f},
    {Tween::Method::BounceOut, false, 0.0f, 0.0f},
    {Tween::Method::BounceOut, false, 1.0f, 1.0f},
};

TEST_F(TweenTest, EasingShapesTheFactorAndCurvesMayOvershoot) {
  auto* scale = Make("Pop")->AddComponent<host::TweenScale>();
  scale->SetEnabled(false);
  scale->from = Vec3(0.0f);
  scale->to = Vec3(1.0f);
  for (const EaseCase& c : kEases) {
    SCOPED_TRACE(testing::Message() << "method " << static_cast<int>(c.method) << " at " << c.factor);
    scale->method = c.method;
    scale->steeperCurves = c.steeper;
    scale->Sample(c.factor, false);
    EXPECT_NEAR(scale->value().x, c.value, 1e-4f);
  }
  // A curve past 1 carries a position past `to`; an alpha stays within its ends.
  scale->method = Tween::Method::Linear;
  scale->animationCurve = AnimationCurve({{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}});
  scale->Sample(0.5f, false);
  EXPECT_NEAR(scale->value().x, 1.2f, 1e-5f);
  auto* alpha = Make("Fade")->AddComponent<host::TweenAlpha>();
  alpha->gameObject().AddComponent<host::CanvasGroup>();
  alpha->SetEnabled(false);
  alpha->from = 0.0f;
  alpha->animationCurve = scale->animationCurve;
  alpha->Sample(0.5f, false);
  EXPECT_FLOAT_EQ(alpha->value(), 1.0f);
}

TEST_F(TweenTest, AlphaTweensFadeGroupsOrGraphics) {
  host::Canvas* canvas = MakeCanvas();
  auto* panel = MakeRect("Panel", canvas, host::Vec2(100.0f))->gameObject().AddComponent<host::CanvasGroup>();
  auto* image = MakeWidget<host::Image>("Blocker", canvas, host::Vec2(100.0f));
  image->color = host::Color(0.2f, 0.4f, 0.6f, 1.0f);
  host::Object* bare = Make("Bare");

  host::TweenAlpha* fadePanel = host::TweenAlpha::Begin(panel->gameObject(), 1.0f, 0.0f);
  host::TweenAlpha* fadeImage = host::TweenAlpha::Begin(image->gameObject(), 1.0f, 0.5f);
  host::TweenAlpha* fadeNothing = host::TweenAlpha::Begin(*bare, 1.0f, 0.0f);
  EXPECT_EQ(fadeNothing->value(), 1.0f);  // nothing to fade reads opaque
  Tick(30);
  EXPECT_NEAR(panel->alpha, 0.5f, 1e-3f);
  EXPECT_NEAR(image->color.a, 0.75f, 1e-3f);
  EXPECT_EQ(image->color.r, 0.2f);  // the other channels stay
  EXPECT_EQ(fadeNothing->value(), 1.0f);

  // Begin reuses the tween of group 0; a tween of another group is left alone.
  EXPECT_EQ(host::TweenAlpha::Begin(panel->gameObject(), 0.0f, 1.0f), fadePanel);
  EXPECT_EQ(panel->alpha, 1.0f);  // duration 0: at the end at once
  EXPECT_FALSE(fadePanel->enabled());
  fadeImage->tweenGroup = 1;
  host::TweenAlpha* second = host::TweenAlpha::Begin(image->gameObject(), 1.0f, 0.0f);
  EXPECT_NE(second, fadeImage);
  EXPECT_EQ(image->gameObject().GetComponents<host::TweenAlpha>().size(), 2u);
}

// Receives the finish message and plays the tween again from inside it.
class FinishReceiver : public host::Component {
  HOST_COMPONENT(FinishReceiver)
 public:
  std::vector<Tween*> finishedTweens;
  static void Describe(host::TypeBuilder<FinishReceiver>& b) { b.Message("OnPanelShown", &FinishReceiver::OnPanelShown); }
  void OnPanelShown(Tween* t) {
    finishedTweens.push_back(t);
    EXPECT_EQ(Tween::current(), t);
  }
};
HOST_DEFINE_TYPE(FinishReceiver, "FinishReceiver")

TEST_F(TweenTest, FinishIsAnnouncedOnceEvenWhenItsHandlerReplaysTheTween) {
  host::TweenPosition* t = MakeSlide();
  auto* receiver = Make("Receiver")->AddComponent<FinishReceiver>();
  t->eventReceiver = host::Ref<host::Object>(&receiver->gameObject());
  t->callWhenFinished = "OnPanelShown";
  t->duration = 0.0f;
  int replays = 0;
  t->onFinished.AddListener([&] {
    ++replays;
    t->PlayForward();  // finishes again at once, inside its own announcement
  });
  t->PlayForward();
  EXPECT_EQ(replays, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(receiver->finishedTweens, std::vector<Tween*>{t});
  EXPECT_EQ(Tween::current(), nullptr);
}

TEST_F(TweenTest, RotationAndScaleTweensReachTheirEnds) {
  host::Object* o = Make("Needle");
  host::TweenRotation* spin = host::TweenRotation::Begin(*o, 1.0f, host::EulerDegrees(Vec3(0.0f, 0.0f, 90.0f)));
  host::TweenScale* grow = host::TweenScale::Begin(*o, 1.0f, Vec3(2.0f));
  Tick(30);
  EXPECT_NEAR(o->transform().localEulerAngles().z, 45.0f, 1e-2f);
  EXPECT_NEAR(grow->value().x, 1.5f, 1e-3f);
  Tick(31);
  EXPECT_NEAR(o->transform().localEulerAngles().z, 90.0f, 1e-2f);
  EXPECT_EQ(o->transform().localScale(), Vec3(2.0f));
  EXPECT_FALSE(spin->enabled());
}

}  // namespace
