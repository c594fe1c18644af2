// Apprentice levels played on the keyboard by a new player on the shipped settings: one key at a
// time, each held until the jib, the trolley or the hook is at its mark and then let go, with
// Shift held for the last two metres as the help teaches, grabbing and releasing with Space. What
// they learn on the way is how far the boom and trolley run on after a key is let go, and they let
// go that much earlier. Over each mark they do what the sway coach's gauge says (follow its dot
// slowly until it reads steady) before setting a load down; a load that lands partly off its zone
// is lifted a little and set down again. They win without damage, with the assist as shipped and
// with it on auto (which holds the jib near where they leave it, so the lesson still holds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "game/CraneController.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/Grabber.h"
#include "game/LevelController.h"
#include "game/ProgressKeys.h"
#include "game/SwayCoach.h"
#include "tests/scenarios/KeyboardHands.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

using host::Key;
constexpr float kPi = 3.14159265f;
// Within this many metres of a mark the player holds Shift, as the help teaches, for fine control.
constexpr float kFineWithin = 2.0f;

struct Play {
  const char* level;
  bool autoAssist;  // false: the assist as shipped (the coach)
};

class NaivePlayer : public jibtest::PlaySceneTest, public ::testing::WithParamInterface<Play> {
 protected:
  void Start(const std::string& level, bool autoAssist) {
    // The shipped settings, or the assist switched to auto as a player may.
    Play(level, [&] {
      if (autoAssist) host::Prefs().SetInt(ProgressKeys::kSwayAssist, static_cast<int>(SwayAssist::Mode::Auto));
    });
    grabber = rt().FindObjectOfType<Grabber>();
    crane = rt().FindObjectOfType<CraneController>();
    gauge = rt().FindObjectOfType<SwayGauge>();
    hook = rt().Find("Hook");
    trolley = rt().Find("Trolley");
    mast = rt().Find("Mast");
    ASSERT_TRUE(grabber && gauge && hook && trolley && mast);
    hands = std::make_unique<jibtest::Hands>(rt());
  }

  // Where the jib points (radians about the mast) and how far out the trolley is.
  float JibAngle() const {
    const host::Vec3 d = trolley->transform().position() - mast->transform().position();
    return std::atan2(d.z, d.x);
  }
  float TrolleyReach() const {
    const host::Vec3 d = trolley->transform().position() - mast->transform().position();
    return std::hypot(d.x, d.z);
  }
  static float Wrap(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
  }
  bool ButtonShown() const { return grabber->buttonUI && grabber->buttonUI->showing; }
  float HookSpeed() const { return hook->GetComponent<host::Rigidbody>()->speed(); }

  bool HoldUntil(Key k, const std::function<bool()>& done, float maxSeconds) {
    hands->Down(k);
    const bool reached = TickUntil(done, maxSeconds);
    hands->Up(k);
    return reached;
  }
  void Tap(Key k) {
    hands->Down(k);
    Tick();
    hands->Up(k);
    Tick();
  }

  // Up until the hook is near the top: high enough to clear anything on these sites.
  void LiftHigh() {
    ASSERT_TRUE(HoldUntil(Key::Q, [&] { return trolley->transform().position().y - hook->transform().position().y < 5.0f; }, 40.0f));
  }
  // Slews until the jib is at the bearing of `target`, then runs the trolley until it is at its
  // reach. The boom coasts on a little once its key is let go, so the player lets go that much
  // earlier each time, by as much as the last hold ran on past its mark (the one thing they learn),
  // and comes back with another hold until within a few tens of centimetres.
  void GoOver(const host::Vec3& target) {
    const host::Vec3 d = target - mast->transform().position();
    const float bearing = std::atan2(d.z, d.x);
    const float reach = std::hypot(d.x, d.z);
    for (int pass = 0;; ++pass) {
      const float side = Wrap(bearing - JibAngle()) * reach;  // metres at the target's reach
      const float out = reach - TrolleyReach();
      if (std::fabs(side) < 0.25f && std::fabs(out) < 0.25f) return;
      if (pass == 8) break;
      if (std::fabs(side) >= 0.25f) {
        const Key k = (side > 0.0f) == (slewDSign_ > 0.0f) ? Key::D : Key::A;
        float& learnt = std::fabs(side) < kFineWithin ? slewFineLead_ : slewLead_;
        const float lead = std::min(learnt, 0.8f * std::fabs(side));
        const bool fine = std::fabs(side) < kFineWithin;
        if (fine) hands->Down(Key::LeftShift);
        ASSERT_TRUE(HoldUntil(k, [&] { return Wrap(bearing - JibAngle()) * reach * (side > 0.0f ? 1.0f : -1.0f) <= lead; }, 60.0f))
            << "slew";
        if (fine) hands->Up(Key::LeftShift);
        const float letGoAt = Wrap(bearing - JibAngle()) * reach;
        Tick(90);  // the drive ramps out and the boom comes to rest
        const float ranOn = std::fabs(letGoAt - Wrap(bearing - JibAngle()) * reach);
        learnt = ranOn;
      } else {
        float& learnt = std::fabs(out) < kFineWithin ? trolleyFineLead_ : trolleyLead_;
        const float lead = std::min(learnt, 0.8f * std::fabs(out));
        const bool fine = std::fabs(out) < kFineWithin;
        if (fine) hands->Down(Key::LeftShift);
        ASSERT_TRUE(HoldUntil(out > 0.0f ? Key::I : Key::K, [&] { return (reach - TrolleyReach()) * (out > 0.0f ? 1.0f : -1.0f) <= lead; }, 60.0f))
            << "trolley";
        if (fine) hands->Up(Key::LeftShift);
        const float letGoAt = reach - TrolleyReach();
        Tick(90);
        learnt = std::fabs(letGoAt - (reach - TrolleyReach()));
      }
    }
    FAIL() << "the jib and trolley did not come over the target: " << Wrap(bearing - JibAngle()) * reach << " m across, " << reach - TrolleyReach() << " m along";
  }
  // Over the mark, the swing caught as the coach says; catching it moves the jib a little, so the
  // player comes back over the mark and catches what that move set off, until both hold.
  void ComeOverAndSteady(const host::Vec3& target) {
    for (int round = 0; round < 4; ++round) {
      GoOver(target);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(hands->FollowTheDot(*gauge, 90.0f)) << "the gauge reads steady";
      if (Off(target) < 0.5f) return;
    }
    FAIL() << "not over the mark and steady: " << Off(target) << " m off";
  }
  // How far the trolley is from over target, on the ground plane.
  float Off(const host::Vec3& target) const {
    const host::Vec3 d = target - trolley->transform().position();
    return std::hypot(d.x, d.z);
  }

  // Which way a held D slews the jib: tried once at the start, as a new player tries the keys.
  void TryTheSlewKey() {
    const float a0 = JibAngle();
    HoldUntil(Key::D, [] { return false; }, 0.5f);
    TickUntil([&] { return false; }, 2.0f);
    slewDSign_ = Wrap(JibAngle() - a0) >= 0.0f ? 1.0f : -1.0f;
  }

  void Deliver(DropTarget& zone) {
    Grabbable& load = *zone.neededObject;
    LiftHigh();
    if (HasFatalFailure()) return;
    ComeOverAndSteady(load.transform().position());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(HoldUntil(Key::E, [&] { return ButtonShown(); }, 60.0f)) << "down onto " << load.gameObject().name;
    Tap(Key::Space);
    ASSERT_TRUE(TickUntil([&] { return grabber->holdingAThing; }, 2.0f)) << "Space grabs";
    for (int attempt = 0; attempt < 4 && !zone.neededObject->inDropZone; ++attempt) {
      if (attempt == 0) LiftHigh();
      else ASSERT_TRUE(HoldUntil(Key::Q, [&] { return load.transform().position().y > zone.transform().position().y + 3.0f; }, 20.0f));
      if (HasFatalFailure()) return;
      ComeOverAndSteady(zone.transform().position());
      if (HasFatalFailure()) return;
      ASSERT_TRUE(HoldUntil(Key::E, [&] {
        return crane->ClearanceBelow() < 0.1f && load.gameObject().GetComponent<host::Rigidbody>()->speed() < 0.05f;
      }, 60.0f)) << "down onto the zone";
      Tick(30);
    }
    ASSERT_TRUE(load.inDropZone) << load.gameObject().name << " set down in its zone";
    ASSERT_TRUE(TickUntil([&] { return ButtonShown(); }, 3.0f));
    Tap(Key::Space);
    ASSERT_TRUE(TickUntil([&] { return !grabber->holdingAThing; }, 1.0f)) << "Space releases";
    ASSERT_TRUE(TickUntil([&] { return zone.completed || !lc->running; }, 10.0f)) << "the zone takes it";
  }

  Grabber* grabber = nullptr;
  CraneController* crane = nullptr;
  SwayGauge* gauge = nullptr;
  host::Object* hook = nullptr;
  host::Object* trolley = nullptr;
  host::Object* mast = nullptr;
  std::unique_ptr<jibtest::Hands> hands;
  float slewDSign_ = 1.0f;
  float slewLead_ = 0.0f;     // metres the boom ran on after the last slew key was let go
  float trolleyLead_ = 0.0f;  // the same for the trolley
  float slewFineLead_ = 0.0f, trolleyFineLead_ = 0.0f;  // the same with Shift held
};

TEST_P(NaivePlayer, WinsWithNoDamageOnTheKeyboard) {
  Start(GetParam().level, GetParam().autoAssist);
  TryTheSlewKey();
  if (HasFatalFailure()) return;
  for (const host::Ref<DropTarget>& zone : lc->targets) {
    ASSERT_TRUE(zone && zone->neededObject);
    SCOPED_TRACE(zone->gameObject().name);
    Deliver(*zone);
    if (HasFatalFailure()) return;
    EXPECT_EQ(lc->damageDone, 0) << "after delivering to " << zone->gameObject().name;
  }
  ASSERT_TRUE(TickUntil([&] { return !lc->running; }, 10.0f)) << "the level ends";
  EXPECT_TRUE(lc->levelCompleted);
  EXPECT_EQ(lc->damageDone, 0);
}

INSTANTIATE_TEST_SUITE_P(FirstApprenticeLevels, NaivePlayer,
                         ::testing::Values(Play{"Level1", false}, Play{"Level2", false}, Play{"Level3", false},
                                           Play{"Level4", false}, Play{"Level2", true}, Play{"Level4", true}),
                         [](const auto& p) { return std::string(p.param.level) + (p.param.autoAssist ? "AssistOnAuto" : ""); });

}  // namespace
