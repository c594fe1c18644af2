// The two tween families on their one core: the UI toolkit's Tween and the kit's UITweener_LX,
// played through the same table of easing, style, direction, delay and time, give the values each
// family's content was authored against; where their rules differ (a reverse loop, when a pass
// ends, how the delay counts) the table says what each gives.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Tween.h"
#include "engine/core/Time.h"
#include "kit/tweens/UITweener_LX.h"
#include "tests/support/GameFixture.h"

namespace {

using Method = host::TweenCore::Method;
using Style = host::TweenCore::Style;

// Each family's probe keeps the last value it was asked to apply.
struct Applied {
  float value = -1.0f;  // kNothing
  bool finished = false;
  int finishes = 0;
  void Record(float v, bool isFinished) {
    value = v;
    finished = isFinished;
    finishes += isFinished ? 1 : 0;
  }
};

class EngineProbe : public host::Tween {
  HOST_COMPONENT(EngineProbe)
 public:
  Applied applied;

 protected:
  void OnUpdate(float factor, bool isFinished) override { applied.Record(factor, isFinished); }
};
HOST_DEFINE_TYPE(EngineProbe, "EngineFamilyProbe")

class KitProbe : public Tavrel::Lumbrix::UITweener_LX {
  HOST_COMPONENT(KitProbe)
 public:
  Applied applied;

 protected:
  void OnUpdate(float factor, bool isFinished) override { applied.Record(factor, isFinished); }
};
HOST_DEFINE_TYPE(KitProbe, "KitFamilyProbe")

// Frames are an eighth of a second, so the factor's steps are exact in binary.
constexpr float kFrame = 0.125f;
constexpr float kNothing = -1.0f;  // nothing applied yet

struct FamilyCase {
  const char* what;
  Method method;
  bool steeper;
  Style style;
  float duration;
  bool reverse;     // played in reverse from the end
  float delay;      // seconds
  float timeScale;  // the game's, for a tween on game time; 1: a tween on real time
  int frames;
  float engine;     // the shaped value the UI toolkit's tween applies after the frames...
  bool engineDone;  // ...and whether it has finished
  float kit;        // the same for the kit's
  bool kitDone;
};

constexpr FamilyCase kCases[] = {
    // what                        method              st     style            dur   rev    delay  scale fr  engine      done   kit         done
    // The easings, a quarter and half way (Once, forward, a second).
    {"linear quarter",            Method::Linear,    false, Style::Once,     1.0f, false, 0.0f,  1.0f, 2,  0.25f,      false, 0.25f,      false},
    {"ease in half",              Method::EaseIn,    false, Style::Once,     1.0f, false, 0.0f,  1.0f, 4,  0.2928932f, false, 0.2928932f, false},  // 1 − sin(π/4)
    {"ease in half, steeper",     Method::EaseIn,    true,  Style::Once,     1.0f, false, 0.0f,  1.0f, 4,  0.0857864f, false, 0.0857864f, false},  // squared
    {"ease out quarter",          Method::EaseOut,   false, Style::Once,     1.0f, false, 0.0f,  1.0f, 2,  0.3826834f, false, 0.3826834f, false},  // sin(π/8)
    {"ease out half, steeper",    Method::EaseOut,   true,  Style::Once,     1.0f, false, 0.0f,  1.0f, 4,  0.9142136f, false, 0.9142136f, false},
    {"ease in-out quarter",       Method::EaseInOut, false, Style::Once,     1.0f, false, 0.0f,  1.0f, 2,  0.0908451f, false, 0.0908451f, false},  // ¼ − 1/2π
    {"ease in-out half",          Method::EaseInOut, false, Style::Once,     1.0f, false, 0.0f,  1.0f, 4,  0.5f,       false, 0.5f,       false},
    {"bounce in quarter",         Method::BounceIn,  false, Style::Once,     1.0f, false, 0.0f,  1.0f, 2,  0.4726563f, false, 0.4726563f, false},  // 7.5625 / 16
    {"bounce in half",            Method::BounceIn,  false, Style::Once,     1.0f, false, 0.0f,  1.0f, 4,  0.765625f,  false, 0.765625f,  false},
    {"bounce out half",           Method::BounceOut, false, Style::Once,     1.0f, false, 0.0f,  1.0f, 4,  0.234375f,  false, 0.234375f,  false},
    // The styles past the end of a pass.
    {"loop wraps",                Method::Linear,    false, Style::Loop,     1.0f, false, 0.0f,  1.0f, 10, 0.25f,      false, 0.25f,      false},
    {"ping-pong turns back",      Method::Linear,    false, Style::PingPong, 1.0f, false, 0.0f,  1.0f, 10, 0.75f,      false, 0.75f,      false},
    {"ping-pong from the end",    Method::Linear,    false, Style::PingPong, 1.0f, true,  0.0f,  1.0f, 10, 0.25f,      false, 0.25f,      false},
    {"reverse loop",              Method::Linear,    false, Style::Loop,     1.0f, true,  0.0f,  1.0f, 10, 0.75f,      false, 0.0f,       false},  // the kit's rests at 0
    {"eased loop",                Method::EaseIn,    false, Style::Loop,     1.0f, false, 0.0f,  1.0f, 12, 0.2928932f, false, 0.2928932f, false},
    {"half-second reverse",       Method::Linear,    false, Style::Once,     0.5f, true,  0.0f,  1.0f, 1,  0.75f,      false, 0.75f,      false},
    // Where a pass ends: on reaching it, or on passing it (a frame later).
    {"once reaches its end",      Method::Linear,    false, Style::Once,     1.0f, false, 0.0f,  1.0f, 8,  1.0f,       true,  1.0f,       false},
    {"once passes its end",       Method::Linear,    false, Style::Once,     1.0f, false, 0.0f,  1.0f, 9,  1.0f,       true,  1.0f,       true},
    {"reverse reaches 0",         Method::Linear,    false, Style::Once,     0.5f, true,  0.0f,  1.0f, 4,  0.0f,       true,  0.0f,       false},
    // No duration: the toolkit's jumps to its end; the kit's ends where it stands, at its first
    // update (here one of no time).
    {"no duration",               Method::Linear,    false, Style::Once,     0.0f, false, 0.0f,  1.0f, 1,  1.0f,       true,  0.0f,       true},
    // The delay: counted exactly, or by whole frames.
    {"inside the delay",          Method::Linear,    false, Style::Once,     1.0f, false, 0.3f,  1.0f, 2,  kNothing,   false, kNothing,   false},
    {"just past the delay",       Method::Linear,    false, Style::Once,     1.0f, false, 0.3f,  1.0f, 3,  0.075f,     false, 0.125f,     false},
    {"well past the delay",       Method::Linear,    false, Style::Once,     1.0f, false, 0.3f,  1.0f, 6,  0.45f,      false, 0.5f,       false},
    // Game time at half speed.
    {"scaled time",               Method::Linear,    false, Style::Once,     1.0f, false, 0.0f,  0.5f, 4,  0.25f,      false, 0.25f,      false},
    {"paused game",               Method::Linear,    false, Style::PingPong, 1.0f, false, 0.0f,  0.0f, 6,  0.0f,       false, 0.0f,       false},
};

class TweenFamiliesTest : public jibtest::GameTest {
 protected:
  // Sets the tween up as content would, lets a frame of no time start it, then plays the case.
  template <class Probe>
  Applied Run(const FamilyCase& c) {
    // Built inactive, as a scene is loaded: the fields are set before the tween is enabled.
    host::Object* o = Make(c.what);
    o->SetActive(false);
    auto* t = o->AddComponent<Probe>();
    t->method = c.method;
    t->steeperCurves = c.steeper;
    t->style = c.style;
    t->duration = c.duration;
    t->delay = c.delay;
    t->ignoreTimeScale = c.timeScale == 1.0f;
    if (c.reverse) {
      t->SetReverse();
      t->ResetToBeginning();
    }
    host::Time::SetTimeScale(c.timeScale);
    o->SetActive(true);
    Tick(1, 0.0f);
    Tick(c.frames, kFrame);
    EXPECT_EQ(t->enabled(), !t->applied.finished) << "a finished pass disables its tween";
    EXPECT_LE(t->applied.finishes, 1) << "a pass finishes once";
    return t->applied;
  }
};

TEST_F(TweenFamiliesTest, BothFamiliesGiveTheirAuthoredValuesForEachEasingStyleAndTime) {
  for (const FamilyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const Applied engine = Run<EngineProbe>(c);
    EXPECT_NEAR(engine.value, c.engine, 2e-6f) << "the UI toolkit's tween";
    EXPECT_EQ(engine.finished, c.engineDone) << "the UI toolkit's tween";
    const Applied kit = Run<KitProbe>(c);
    EXPECT_NEAR(kit.value, c.kit, 2e-6f) << "the kit's tween";
    EXPECT_EQ(kit.finished, c.kitDone) << "the kit's tween";
  }
}

// Content binds the shared fields and messages by the same names on each family.
TEST_F(TweenFamiliesTest, BothFamiliesBindTheSameFieldsAndWords) {
  const host::TypeInfo& engine = host::Tween::StaticType();
  const host::TypeInfo& kit = Tavrel::Lumbrix::UITweener_LX::StaticType();
  for (const char* field : {"method", "style", "animationCurve", "ignoreTimeScale", "delay", "duration", "steeperCurves",
                            "tweenGroup", "eventReceiver", "callWhenFinished"}) {
    SCOPED_TRACE(field);
    ASSERT_NE(engine.FindField(field), nullptr);
    ASSERT_NE(kit.FindField(field), nullptr);
  }
  EXPECT_NE(engine.FindField("onFinished"), nullptr) << "the UI toolkit's own finish event";
  EXPECT_EQ(kit.FindField("onFinished"), nullptr);
  for (const char* message : {"PlayForward", "PlayReverse", "ResetToBeginning", "Toggle"}) {
    EXPECT_NE(engine.FindMessage(message), nullptr) << message;
    EXPECT_NE(kit.FindMessage(message), nullptr) << message;
  }
  EXPECT_NE(kit.FindMessage("Play"), nullptr) << "the kit's content plays by this name";
}

}  // namespace
