// The sway coach in the shipped play scene, driven through the crane's axes as a player drives it:
// after a trolley run sets the hook swinging, the assist on auto catches the swing while with it
// off the swing goes on; a barrel's swing is caught by a player following the gauge's dot on the
// keyboard, or by the assist on auto near where the player left the jib; the assist adds nothing
// while the player holds a control; the gauge shows the hook's offset from under the trolley along
// the ways the controls move it; and the HUD's switch cycles the stored setting.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/CraneController.h"
#include "game/Grabber.h"
#include "game/ProgressKeys.h"
#include "game/SwayCoach.h"
#include "tests/scenarios/KeyboardHands.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

using host::Vec3;

Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

class SwayCoachTest : public jibtest::PlaySceneTest {
 protected:
  void Start(int storedMode) {
    Play("Level1", [&] { host::Prefs().SetInt(ProgressKeys::kSwayAssist, storedMode); });
    crane = rt().FindObjectOfType<CraneController>();
    assist = rt().FindObjectOfType<SwayAssist>();
    gauge = rt().FindObjectOfType<SwayGauge>();
    ASSERT_TRUE(crane && assist && gauge) << "the play scene has the crane, the assist and the gauge";
    trolley = crane->trolleyRigidbody.get();
    hook = crane->grabber->hookObjectRigidbody.get();
    ASSERT_TRUE(trolley && hook);
  }
  // The hook's offset from under the trolley, on the ground plane.
  Vec3 Offset() const { return Flat(hook->transform().position() - trolley->transform().position()); }
  float Swing() const { return glm::length(Offset()); }
  float Rope() const { return trolley->transform().position().y - hook->transform().position().y; }
  // Pays the rope out to the length of the swing a player meets in the first levels, and lets the
  // hook settle.
  void LongRope() {
    rt().input().SetAxis("Pulley", -1.0f);
    ASSERT_TRUE(TickUntil([&] { return Rope() >= 18.75f; }, 20.0f)) << "the hook comes down";
    rt().input().SetAxis("Pulley", 0.0f);
    Tick(5 * 60);
  }
  void Hold(const char* axis, float value, float seconds) {
    rt().input().SetAxis(axis, value);
    Tick(static_cast<int>(seconds * 60.0f));
    rt().input().SetAxis(axis, 0.0f);
  }
  // The largest swing over the next `seconds` (a swing passes through zero twice a period).
  float LargestSwing(float seconds) {
    float largest = 0.0f;
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      Tick();
      largest = std::max(largest, Swing());
    }
    return largest;
  }

  CraneController* crane = nullptr;
  SwayAssist* assist = nullptr;
  SwayGauge* gauge = nullptr;
  host::Rigidbody* trolley = nullptr;
  host::Rigidbody* hook = nullptr;
};

struct RunCase {
  SwayAssist::Mode mode;
  bool caught;
  const char* axis;  // the player's move: a run of the trolley or a slew of the boom
  float seconds;
};
class SwayAfterARunTest : public SwayCoachTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(SwayAfterARunTest, TheAssistCatchesTheSwingAndWithoutItTheSwingGoesOn) {
  const RunCase c = GetParam();
  {
    Start(static_cast<int>(c.mode));
    if (HasFatalFailure()) return;
    ASSERT_EQ(assist->mode(), c.mode);
    LongRope();
    if (HasFatalFailure()) return;
    ASSERT_LT(LargestSwing(1.0f), 0.1f) << "the hook hangs still before the run";

    // The move: the player's own input, which the assist leaves alone however the hook swings.
    const Vec3 from = trolley->transform().position();
    rt().input().SetAxis(c.axis, 1.0f);
    for (int i = 0; i < static_cast<int>(c.seconds * 60.0f); ++i) {
      Tick();
      EXPECT_EQ(assist->lastCorrection().trolley, 0.0f) << "frame " << i << " of the run";
      EXPECT_EQ(assist->lastCorrection().yaw, 0.0f) << "frame " << i << " of the run";
    }
    rt().input().SetAxis(c.axis, 0.0f);
    EXPECT_GT(glm::length(trolley->transform().position() - from), 2.0f) << "the move took the trolley a way";
    // The boom runs on a little after its input ends; where it comes to rest is where the player
    // left it.
    for (int i = 0; i < 180 && glm::length(Flat(trolley->velocity())) > 0.05f; ++i) Tick();
    const Vec3 restedAt = trolley->transform().position();
    const float setOff = LargestSwing(5.0f);
    EXPECT_GT(setOff, 0.5f) << "the stop sets the hook swinging";

    // Hands off: the assist takes over, and the player's axes still read what the player set.
    const float later = [&] {
      Tick(10 * 60);
      return LargestSwing(10.0f);
    }();
    EXPECT_EQ(rt().input().GetAxis("Trolley"), 0.0f);
    EXPECT_EQ(rt().input().GetAxis("Yaw"), 0.0f);
    // Within half a metre, well inside a load's grab volume.
    EXPECT_LT(glm::length(Flat(trolley->transform().position() - restedAt)), 0.5f)
        << "the jib and trolley stay where the player left them";
    if (c.caught) {
      EXPECT_LT(later, 0.25f * setOff) << "caught within 15 s of the stop";
    } else {
      EXPECT_GT(later, 0.5f) << "still swinging 15 to 25 s after the stop";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SwayAfterARunTest,
                         ::testing::Values(RunCase{SwayAssist::Mode::Off, false, "Trolley", 3.0f},
                                           RunCase{SwayAssist::Mode::Coach, false, "Trolley", 3.0f},
                                           RunCase{SwayAssist::Mode::Auto, true, "Trolley", 3.0f},
                                           RunCase{SwayAssist::Mode::Off, false, "Yaw", 1.5f},
                                           RunCase{SwayAssist::Mode::Auto, true, "Yaw", 1.5f}),
                         [](const ::testing::TestParamInfo<RunCase>& param) {
                           return std::string(param.param.mode == SwayAssist::Mode::Off     ? "Off"
                                              : param.param.mode == SwayAssist::Mode::Coach ? "Coach"
                                                                                           : "Auto") +
                                  (std::string(param.param.axis) == "Yaw" ? "AfterASlew" : "AfterARun");
                         });

// A barrel on the hook, swung by a move on the keyboard, is caught either way a new player may
// take: with the coach, by following the gauge's dot slowly (Shift and the key of the way the dot
// stands off, let go as it comes back) until it reads steady; on auto, by the assist alone, which
// holds the jib and trolley near where the player left them meanwhile.
struct LoadedCase {
  SwayAssist::Mode mode;
  host::Key move;
  float seconds;    // how long the move's key is held
  float catchIn;    // the gauge reads steady within this many seconds of the stop
  float staysWithin;  // metres the trolley may end up from where the move left it
};
class LoadedSwingTest : public SwayCoachTest, public ::testing::WithParamInterface<LoadedCase> {};

TEST_P(LoadedSwingTest, IsCaughtWithTheCoachOrTheAssist) {
  const LoadedCase c = GetParam();
  Start(static_cast<int>(c.mode));
  if (HasFatalFailure()) return;
  jibtest::Hands hands(rt());
  auto hold = [&](host::Key k, const std::function<bool()>& done, float seconds) {
    hands.Down(k);
    const bool reached = TickUntil(done, seconds);
    hands.Up(k);
    return reached;
  };
  ASSERT_TRUE(hold(host::Key::E, [&] { return crane->grabber->buttonUI && crane->grabber->buttonUI->showing; }, 60.0f));
  hands.Down(host::Key::Space);
  Tick();
  hands.Up(host::Key::Space);
  ASSERT_TRUE(TickUntil([&] { return crane->grabber->holdingAThing; }, 2.0f)) << "the barrel is on the hook";
  ASSERT_TRUE(hold(host::Key::Q, [&] { return Rope() < 14.0f; }, 40.0f));
  Tick(5 * 60);
  ASSERT_LT(gauge->amplitude(), 0.15f) << "the barrel hangs still before the move";

  hold(c.move, [] { return false; }, c.seconds);
  Tick(60);  // the drive has ramped out and the boom is braked
  const Vec3 leftAt = Flat(trolley->transform().position());
  ASSERT_GT(gauge->amplitude(), 1.5f) << "the move set the barrel swinging";
  float farthest = 0.0f;
  bool steady = false;
  if (c.mode == SwayAssist::Mode::Coach) {
    steady = hands.FollowTheDot(*gauge, c.catchIn);
  } else {
    steady = TickUntil([&] {
      farthest = std::max(farthest, glm::length(Flat(trolley->transform().position()) - leftAt));
      return gauge->calm();
    }, c.catchIn);
  }
  EXPECT_TRUE(steady) << "the gauge reads steady within " << c.catchIn << " s, not " << gauge->amplitude() << " m";
  EXPECT_EQ(gauge->label->text, SwayGauge::Format(gauge->amplitude(), steady));
  EXPECT_LT(farthest, c.staysWithin) << "how far the assist took the trolley meanwhile";
  EXPECT_LT(glm::length(Flat(trolley->transform().position()) - leftAt), c.staysWithin) << "where the trolley ends";
  EXPECT_EQ(lc->damageDone, 0);
}

INSTANTIATE_TEST_SUITE_P(Moves, LoadedSwingTest,
                         ::testing::Values(LoadedCase{SwayAssist::Mode::Coach, host::Key::I, 3.0f, 30.0f, 2.0f},
                                           LoadedCase{SwayAssist::Mode::Coach, host::Key::D, 1.5f, 40.0f, 2.0f},
                                           LoadedCase{SwayAssist::Mode::Auto, host::Key::I, 3.0f, 60.0f, 1.0f},
                                           LoadedCase{SwayAssist::Mode::Auto, host::Key::D, 1.5f, 60.0f, 1.0f}),
                         [](const ::testing::TestParamInfo<LoadedCase>& param) {
                           return std::string(param.param.mode == SwayAssist::Mode::Coach ? "Coach" : "Auto") +
                                  (param.param.move == host::Key::D ? "AfterASlew" : "AfterARun");
                         });

// A hook set down on the ground on a slanting cable is not swinging: the assist leaves it be, so
// nothing strains against the cable and nothing lurches when the hook is lifted or a load let go,
// and the gauge reads no swing.
TEST_F(SwayCoachTest, TheAssistLeavesAHookThatRestsOnSomethingAlone) {
  Start(static_cast<int>(SwayAssist::Mode::Auto));
  if (HasFatalFailure()) return;
  Hold("Trolley", -1.0f, 2.0f);  // well off the barrel, inwards
  rt().input().SetAxis("Pulley", -1.0f);
  ASSERT_TRUE(TickUntil([&] { return hook->transform().position().y < 1.0f && hook->speed() < 0.01f; }, 40.0f))
      << "the hook comes to rest on the ground";
  Hold("Trolley", 1.0f, 1.0f);  // the cable now slants out from the hook
  ASSERT_GT(Swing(), 0.2f) << "the hook lies off from under the trolley";
  for (int i = 0; i < 180; ++i) {
    Tick();
    EXPECT_EQ(assist->lastCorrection().yaw, 0.0f) << "frame " << i;
    EXPECT_EQ(assist->lastCorrection().trolley, 0.0f) << "frame " << i;
    EXPECT_LT(gauge->amplitude(), 0.05f) << "frame " << i << ": the gauge shows no swing either";
    if (HasFailure()) break;
  }
  rt().input().SetAxis("Pulley", 0.0f);
}

TEST_F(SwayCoachTest, TheGaugeShowsTheHooksOffsetAlongTheWaysTheControlsMoveTheTrolley) {
  Start(static_cast<int>(SwayAssist::Mode::Coach));
  if (HasFatalFailure()) return;
  const host::RectTransform* dot = gauge->dot.get();
  ASSERT_TRUE(dot && gauge->dial && gauge->label);
  EXPECT_TRUE(gauge->dial->gameObject().activeInHierarchy());

  // The ways a positive input moves the trolley, taken from its velocity as it moves, and carried
  // round with the boom from then on.
  const host::Transform& boom = crane->boomRigidbody->transform();
  auto way = [&](const char* axis, float input, float seconds) {
    Hold(axis, input, seconds - 1.0f / 60.0f);
    rt().input().SetAxis(axis, input);
    Tick();
    rt().input().SetAxis(axis, 0.0f);
    return std::make_pair(glm::normalize(Flat(trolley->velocity())), boom.rotation());
  };
  const auto [trolleyVelocity, boomAtRun] = way("Trolley", 1.0f, 3.0f);
  const auto [yawVelocity, boomAtSlew] = way("Yaw", 0.6f, 2.0f);
  auto now = [&](const Vec3& v, const host::Quat& then) {
    return glm::normalize(Flat(boom.rotation() * glm::inverse(then) * v));
  };

  // The swing set off by the run and the slew, along and across, through half a minute.
  float widestAcross = 0.0f, widestAlong = 0.0f;
  for (int i = 0; i < 30; ++i) {
    Tick(60);
    const Vec3 offset = Offset();
    const Vec3 trolleyWay = now(trolleyVelocity, boomAtRun), yawWay = now(yawVelocity, boomAtSlew);
    SCOPED_TRACE(fmt::format("{} s after the slew: offset ({:.2f}, {:.2f})", i + 1, offset.x, offset.z));
    const host::Vec2 reading = gauge->reading();
    EXPECT_NEAR(reading.x, glm::dot(offset, yawWay), 0.05f) << "across";
    EXPECT_NEAR(reading.y, glm::dot(offset, trolleyWay), 0.05f) << "along";
    // The label gives how far the hook swings out: never less than where it is now, and not
    // falling away as it passes under the trolley while the swing goes on.
    EXPECT_EQ(gauge->label->text, fmt::format("Sway {:.1f} m\n{}", gauge->amplitude(), gauge->calm() ? "steady" : "follow the dot slowly"));
    EXPECT_GE(gauge->amplitude(), glm::length(reading) - 0.01f);
    if (i < 20) {
      EXPECT_GT(gauge->amplitude(), 0.3f) << "the swing is still on";
    }
    // The dot stands off the centre the way the reading points, and reaches the rim at full scale.
    const host::Vec2 at = dot->anchoredPosition();
    const float rim = 0.5f * (gauge->dial->rect().width - dot->rect().width);
    const float size = glm::length(reading);
    EXPECT_NEAR(glm::length(at), std::min(size / gauge->fullScale, 1.0f) * rim, 0.5f);
    if (size > 0.1f) {
      EXPECT_GT(glm::dot(glm::normalize(at), reading / size), 0.999f);
    }
    widestAcross = std::max(widestAcross, std::fabs(reading.x));
    widestAlong = std::max(widestAlong, std::fabs(reading.y));
  }
  EXPECT_GT(widestAcross, 0.3f) << "the slew swung the hook across the jib";
  EXPECT_GT(widestAlong, 0.3f) << "the run swung it along";
}

// The autopilot damps the swing itself: with the player's assist left on auto it turns the assist
// off for its play, which then adds nothing, and still wins the level without damage.
TEST_F(SwayCoachTest, TheAutopilotPlaysWithThePlayersAssistOff) {
  Start(static_cast<int>(SwayAssist::Mode::Auto));
  if (HasFatalFailure()) return;
  Autopilot pilot(rt());
  bool added = false;
  const bool ended = TickUntil(
      [&] {
        pilot.Step();
        added = added || assist->lastCorrection().yaw != 0.0f || assist->lastCorrection().trolley != 0.0f;
        return lc->levelCompleted || lc->loseStarted;
      },
      300.0f);
  ASSERT_TRUE(ended) << "the autopilot finished the level (phase " << Autopilot::PhaseName(pilot.phase()) << ")";
  EXPECT_TRUE(lc->levelCompleted);
  EXPECT_EQ(lc->damageDone, 0);
  EXPECT_FALSE(added) << "the assist added to the autopilot's axes";
  EXPECT_FALSE(assist->enabled());
  EXPECT_EQ(SwayAssist::StoredMode(), SwayAssist::Mode::Auto) << "the player's setting is left as it was";
}

// What is stored is read back at the start; anything unknown is the default, the coach.
struct StoredCase {
  int stored;
  SwayAssist::Mode read;
  const char* shown;
};
class StoredSwaySettingTest : public SwayCoachTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSwaySettingTest, IsReadBackAtTheStart) {
  Start(GetParam().stored);
  if (HasFatalFailure()) return;
  EXPECT_EQ(assist->mode(), GetParam().read);
  EXPECT_EQ(assist->modeLabel->text, GetParam().shown);
  EXPECT_EQ(gauge->dial->gameObject().activeInHierarchy(), GetParam().read != SwayAssist::Mode::Off);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredSwaySettingTest,
                         ::testing::Values(StoredCase{0, SwayAssist::Mode::Off, "Sway assist: off"},
                                           StoredCase{1, SwayAssist::Mode::Coach, "Sway assist: coach"},
                                           StoredCase{2, SwayAssist::Mode::Auto, "Sway assist: auto"},
                                           StoredCase{7, SwayAssist::Mode::Coach, "Sway assist: coach"},
                                           StoredCase{-1, SwayAssist::Mode::Coach, "Sway assist: coach"}));

TEST_F(SwayCoachTest, TheHudSwitchCyclesTheStoredSettingAndTheGaugeHidesWhileItIsOff) {
  Start(static_cast<int>(SwayAssist::Mode::Coach));
  if (HasFatalFailure()) return;
  const std::vector<std::pair<SwayAssist::Mode, std::string>> cycle = {{SwayAssist::Mode::Auto, "Sway assist: auto"},
                                                                        {SwayAssist::Mode::Off, "Sway assist: off"},
                                                                        {SwayAssist::Mode::Coach, "Sway assist: coach"}};
  for (const auto& [mode, text] : cycle) {
    ASSERT_TRUE(host::EventSystem::Current().Click("AssistButton"));
    Tick(2);
    EXPECT_EQ(assist->mode(), mode);
    EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::kSwayAssist, -1), static_cast<int>(mode));
    EXPECT_EQ(assist->modeLabel->text, text);
    EXPECT_EQ(gauge->dial->gameObject().activeInHierarchy(), mode != SwayAssist::Mode::Off);
    EXPECT_EQ(gauge->label->gameObject().activeInHierarchy(), mode != SwayAssist::Mode::Off);
  }
}

}  // namespace
