// Level1 played on the keyboard, headless, the way a person plays it: every press, release and
// click goes in as an input timeline line in the frame it is made, so the keys reach the shipped
// crane through the same binding table as at the window. A held hoist key sets the hook down
// softly unless soft landing is off; a slew key let go stops the boom within about a metre; the
// grab leaves the hook where it rests on the barrel and a release in the zone keeps the button
// hidden until the hook leaves the grab volume; the slab
// takes a barrel (and Level8b's bay a container) only with four fifths of its footprint on it; and
// a naive player who holds each key until the hook is over or at its target, and grabs and
// releases with Space, wins without damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "app/InputTimeline.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/NavigationGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/RectTransform.h"
#include "game/CameraController.h"
#include "game/CraneController.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/Grabber.h"
#include "game/LevelController.h"
#include "game/PauseMenu.h"
#include "tests/scenarios/KeyboardHands.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

using host::Key;
using jibtest::Hands;

class KeyboardPlay : public jibtest::PlaySceneTest {
 protected:
  void Start(const std::function<void()>& beforeLoad = {}) {
    Play("Level1", beforeLoad);
    crane = rt().FindObjectOfType<CraneController>();
    ASSERT_TRUE(crane && crane->grabber);
    grabber = crane->grabber.get();
    hook = rt().Find("Hook");
    trolley = rt().Find("Trolley");
    zone = lc->targets.at(0).get();
    ASSERT_TRUE(hook && trolley && zone && zone->neededObject);
    barrel = &zone->neededObject->gameObject();
    hands = std::make_unique<Hands>(rt());
  }
  host::Vec3 HookAt() const { return hook->transform().position(); }
  float HookSpeed() const { return hook->GetComponent<host::Rigidbody>()->speed(); }
  float BarrelTop() const { return barrel->transform().position().y + 0.6f; }
  float BarrelBottom() const { return barrel->transform().position().y - 0.6f; }
  bool ButtonShown() const { return grabber->buttonUI && grabber->buttonUI->showing; }
  // A tap on the grab button's centre would land on it: it is on screen and nothing covers it.
  bool ButtonUnderTheFinger() {
    const host::Object* button = rt().Find("GrabButton");
    const host::RectTransform* rect = button ? button->GetComponent<host::RectTransform>() : nullptr;
    if (!ButtonShown() || !rect) return false;
    const host::Vec3 c = rect->worldCenter();
    const host::Object* hit = host::EventSystem::Current().Raycast(host::Vec2(c.x, c.y));
    return hit && hit->transform().IsChildOf(button->transform());
  }
  // The player taps the grab button once it is there to tap.
  bool PressGrabButton() {
    if (!TickUntil([&] { return ButtonUnderTheFinger(); }, 3.0f)) return false;
    hands->Click("GrabButton");
    return true;
  }
  // A press and a release a frame later.
  void Tap(Key k) {
    hands->Down(k);
    Tick();
    hands->Up(k);
    Tick();
  }
  // Holds k until done() (at most maxSeconds), then lets go; true when done() came.
  bool HoldUntil(Key k, const std::function<bool()>& done, float maxSeconds) {
    hands->Down(k);
    const bool reached = TickUntil(done, maxSeconds);
    hands->Up(k);
    return reached;
  }
  // The naive player's way with the barrel on the hook: up until the hook is high, out until the
  // hook is over the slab, down until the barrel stands.
  void CarryOverTheSlabAndSetDown() {
    const host::Vec3 slab = zone->transform().position();
    ASSERT_TRUE(HoldUntil(Key::Q, [&] { return trolley->transform().position().y - HookAt().y < 6.0f; }, 40.0f))
        << "up until the hook is high";
    ASSERT_TRUE(HoldUntil(Key::I, [&] { return HookAt().x >= slab.x; }, 40.0f)) << "out over the slab";
    ASSERT_TRUE(HoldUntil(Key::E, [&] {
      return BarrelBottom() - slab.y < 0.1f && barrel->GetComponent<host::Rigidbody>()->speed() < 0.05f;
    }, 60.0f)) << "down until the barrel stands";
  }
  // Puts the barrel at rest at (x, z) on the ground.
  void PlaceBarrel(float x, float z) {
    auto* body = barrel->GetComponent<host::Rigidbody>();
    barrel->transform().SetPositionAndRotation(host::Vec3(x, 0.601f, z), host::Quat(1, 0, 0, 0));
    body->SetVelocity(host::Vec3(0.0f));
    body->SetAngularVelocity(host::Vec3(0.0f));
  }

  CraneController* crane = nullptr;
  Grabber* grabber = nullptr;
  host::Object* hook = nullptr;
  host::Object* trolley = nullptr;
  DropTarget* zone = nullptr;
  host::Object* barrel = nullptr;
  std::unique_ptr<Hands> hands;
};

// ---------------------------------------------------------------- soft landing

struct LandingCase {
  const char* name;
  int stored;  // the stored setting; -1: none (the default)
  int damage;
};
// Full hoist speed is 1.25 m/s; a knock above 1 m/s costs $50 per m/s, so $62 unslowed.
constexpr LandingCase kLandings[] = {{"ByDefault", -1, 0}, {"TurnedOn", 1, 0}, {"TurnedOff", 0, 62}};

class SoftLandingPlay : public KeyboardPlay, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(SoftLandingPlay, AHeldHoistKeyOntoTheBarrel) {
  const LandingCase& c = GetParam();
  Start([&] {
    if (c.stored >= 0) host::Prefs().SetInt(CraneController::kSoftLandingKey, c.stored);
  });
  ASSERT_LT(std::fabs(HookAt().x - barrel->transform().position().x), 0.1f) << "the hook starts over the barrel";
  float fastest = 0.0f;
  ASSERT_TRUE(HoldUntil(Key::E, [&] {
    fastest = std::max(fastest, HookSpeed());
    return HookAt().y - BarrelTop() < 0.5f && HookSpeed() < 0.01f;
  }, 40.0f)) << "the hook comes to rest on the barrel";
  Tick(60);
  EXPECT_EQ(lc->damageDone, c.damage);
  EXPECT_NEAR(fastest, 1.25f, 0.05f) << "the key ran the hoist at full speed on the way down";
}

INSTANTIATE_TEST_SUITE_P(Settings, SoftLandingPlay, ::testing::ValuesIn(kLandings),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- grab and release

TEST_F(KeyboardPlay, TheGrabLeavesTheHookOnTheBarrelAndAReleaseInTheZoneKeepsTheButtonHidden) {
  Start();
  ASSERT_TRUE(HoldUntil(Key::E, [&] { return ButtonShown() && HookSpeed() < 0.01f; }, 40.0f))
      << "the hook comes to rest on the barrel and is offered the grab";
  const host::Vec3 resting = HookAt();
  float longestStep = 0.0f;
  host::Vec3 last = resting;
  ASSERT_TRUE(PressGrabButton());
  ASSERT_TRUE(TickUntil([&] {
    longestStep = std::max(longestStep, glm::distance(last, HookAt()));
    last = HookAt();
    return grabber->holdingAThing;
  }, 2.0f));
  EXPECT_LT(glm::distance(HookAt(), resting), 0.05f) << "the grab leaves the hook where it rested";
  EXPECT_LT(longestStep, 0.05f) << "no jump";

  CarryOverTheSlabAndSetDown();
  ASSERT_TRUE(zone->neededObject->inDropZone);
  ASSERT_TRUE(PressGrabButton());
  Tick();
  ASSERT_FALSE(grabber->holdingAThing);
  EXPECT_TRUE(grabber->shouldHideButton);
  const host::Vec3 released = HookAt();
  bool shown = false;
  for (int i = 0; i < 180; ++i) {
    Tick();
    shown = shown || ButtonShown();
  }
  EXPECT_FALSE(shown) << "the button stays hidden while the hook rests in the grab volume";
  EXPECT_LT(glm::distance(HookAt(), released), 0.05f) << "the hook does not pop up off the barrel";
  EXPECT_TRUE(zone->completed) << "the delivered barrel completes its zone";

  // Up out of the grab volume: the next offer may come.
  ASSERT_TRUE(HoldUntil(Key::Q, [&] { return !grabber->shouldHideButton; }, 10.0f));
  EXPECT_GT(HookAt().y - BarrelTop(), 0.45f + 0.1f) << "cleared only once the hook has left the grab volume";
  EXPECT_FALSE(ButtonShown());
  ASSERT_TRUE(HoldUntil(Key::E, [&] { return ButtonShown(); }, 20.0f)) << "lowered again, the grab is offered";
}

// ---------------------------------------------------------------- zones

struct SlabCase {
  const char* name;
  float x;  // the barrel's centre; the slab spans x 23..27, the barrel is 1 wide
  bool completes;
};
constexpr SlabCase kSlabCases[] = {
    {"Centred", 25.0f, true},
    {"FullyOnAtTheEdge", 26.45f, true},
    {"TwentyFivePercentOff", 26.75f, false},
    {"SixtyPercentOff", 27.1f, false},
};

class SlabPlay : public KeyboardPlay, public ::testing::WithParamInterface<SlabCase> {};

TEST_P(SlabPlay, TheSlabTakesTheBarrelOnlyWithFourFifthsOfItsFootprintOnIt) {
  const SlabCase& c = GetParam();
  Start();
  PlaceBarrel(c.x, 0.0f);
  const bool completed = TickUntil([&] { return zone->completed; }, 6.0f);
  Tick();
  EXPECT_EQ(completed, c.completes);
  EXPECT_NEAR(barrel->transform().position().x, c.x, 0.01f) << "the barrel stood still where it was put";
  EXPECT_EQ(lc->levelCompleted, c.completes);
}

INSTANTIATE_TEST_SUITE_P(Placements, SlabPlay, ::testing::ValuesIn(kSlabCases),
                         [](const auto& p) { return std::string(p.param.name); });

struct BayCase {
  const char* name;
  float across;  // the container's centre off the bay's, across it (the bay is 3.6 deep, the container 2.4)
  bool completes;
};
constexpr BayCase kBayCases[] = {
    {"Centred", 0.0f, true},
    {"FiftyFourPercentOut", 1.8f + 1.2f - 0.46f * 2.4f, false},
};

class BayPlay : public jibtest::PlaySceneTest, public ::testing::WithParamInterface<BayCase> {};

TEST_P(BayPlay, TheBayTakesTheContainerOnlyWithFourFifthsOfItsFootprintInIt) {
  const BayCase& c = GetParam();
  Play("Level8b");
  DropTarget* bay = nullptr;
  for (const host::Ref<DropTarget>& z : lc->targets)
    if (z && z->gameObject().name == "ContainerBay") bay = z.get();
  ASSERT_TRUE(bay && bay->neededObject);
  host::Object& container = bay->neededObject->gameObject();
  const host::Transform& zone = bay->transform();
  container.transform().SetPositionAndRotation(zone.TransformPoint(host::Vec3(0.0f, 1.201f, c.across)), zone.rotation());
  auto* body = container.GetComponent<host::Rigidbody>();
  body->SetVelocity(host::Vec3(0.0f));
  body->SetAngularVelocity(host::Vec3(0.0f));
  EXPECT_EQ(TickUntil([&] { return bay->completed; }, 6.0f), c.completes);
}

INSTANTIATE_TEST_SUITE_P(Placements, BayPlay, ::testing::ValuesIn(kBayCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- the slew brake

// The boom's speed follows a slew key's ramp down and the brake holds it once the input is inside
// its deadzone, so a key let go at full slew stops the jib within about a metre at the trolley (a
// player can learn to let go that much early) and a Shifted one within centimetres.
struct SlewStop {
  Key key;
  bool fine;
  float within;  // metres along the jib's arc at the trolley, from the moment the key is let go
};
class SlewBrakePlay : public KeyboardPlay, public ::testing::WithParamInterface<SlewStop> {};

TEST_P(SlewBrakePlay, TheBoomStopsShortlyAfterItsKeyIsLetGo) {
  const SlewStop c = GetParam();
  Start();
  if (HasFatalFailure()) return;
  const host::Rigidbody* boom = crane->boomRigidbody.get();
  ASSERT_TRUE(HoldUntil(Key::Q, [&] { return trolley->transform().position().y - HookAt().y < 4.0f; }, 30.0f));
  if (c.fine) hands->Down(Key::LeftShift);
  HoldUntil(c.key, [] { return false; }, 5.0f);
  const float reach = glm::length(host::Vec3(trolley->transform().position().x, 0.0f, trolley->transform().position().z));
  const float rate = std::fabs(boom->angularVelocity().y);
  const host::Quat letGo = boom->transform().rotation();
  EXPECT_GT(rate * reach, c.fine ? 0.2f : 4.0f) << "the slew was under way";
  ASSERT_TRUE(TickUntil([&] { return std::fabs(boom->angularVelocity().y) < 1e-3f; }, 1.0f)) << "at rest within a second";
  if (c.fine) hands->Up(Key::LeftShift);
  const float ranOn = glm::angle(boom->transform().rotation() * glm::inverse(letGo)) * reach;
  EXPECT_LT(ranOn, c.within);
  Tick(120);
  EXPECT_LT(std::fabs(boom->angularVelocity().y), 1e-3f) << "the swinging hook does not turn the braked boom";
}

INSTANTIATE_TEST_SUITE_P(Keys, SlewBrakePlay,
                         ::testing::Values(SlewStop{Key::D, false, 1.3f}, SlewStop{Key::A, false, 1.3f},
                                           SlewStop{Key::D, true, 0.1f}),
                         [](const ::testing::TestParamInfo<SlewStop>& p) {
                           return std::string(p.param.key == Key::D ? "Right" : "Left") + (p.param.fine ? "Fine" : "Full");
                         });

// ---------------------------------------------------------------- the play keys

// Space is the hook button and C the camera button, each only while its button would answer.
TEST_F(KeyboardPlay, SpaceGrabsOnlyWhenOfferedAndCSwitchesTheCameraOnlyWhenNotPaused) {
  Start();
  const auto* cameras = rt().FindObjectOfType<CameraController>();
  ASSERT_TRUE(cameras);
  Tap(Key::Space);
  Tick(30);
  EXPECT_FALSE(grabber->holdingAThing || grabber->snapping) << "nothing offered, nothing grabbed";

  const int before = cameras->currentCamera;
  Tap(Key::C);
  EXPECT_NE(cameras->currentCamera, before) << "C moves to the next camera";

  const int shown = cameras->currentCamera;
  Tap(Key::Escape);
  ASSERT_EQ(host::Time::timeScale(), 0.0f) << "Escape pauses";
  Tap(Key::C);
  EXPECT_EQ(cameras->currentCamera, shown) << "not while paused";
}

// The arrows and Return work the pause menu as a pad's d-pad and A do; in play they drive the crane.
TEST_F(KeyboardPlay, TheArrowsAndReturnWorkThePauseMenu) {
  Start();
  Tap(Key::Escape);
  const auto* menu = rt().FindObjectOfType<PauseMenu>();
  ASSERT_TRUE(menu && menu->paused);
  const host::NavigationGroup* group = host::NavigationGroup::Live();
  ASSERT_NE(group, nullptr) << "the pause menu takes the keys";
  EXPECT_FALSE(group->highlightShown()) << "no highlight before the arrows are used";
  Tap(Key::DownArrow);
  ASSERT_TRUE(group->highlightShown()) << "the first arrow shows the highlight";
  ASSERT_NE(group->selected(), nullptr);
  const std::string first = group->selected()->gameObject().name;
  EXPECT_EQ(group->selected(), group->firstSelected.get()) << "and leaves it where it starts, on " << first;
  for (int i = 0; i < 3; ++i) Tap(Key::DownArrow);  // past Restart and Settings
  ASSERT_NE(group->selected(), nullptr);
  EXPECT_EQ(group->selected()->gameObject().name, "QuitButton");
  Tap(Key::Return);
  Tick(40);
  EXPECT_EQ(rt().activeScene().name(), "MainMenu") << "Return pressed Quit";
}

// ---------------------------------------------------------------- a naive player

// Holds one key at a time until the hook (or the barrel on it) is over or at its target, no
// feathering: down onto the barrel until the grab is offered, grab, up until the hook is high,
// out until the hook is over the slab, down until the barrel stands, release.
TEST_F(KeyboardPlay, ANaivePlayerWinsLevelOneWithNoDamage) {
  Start();
  ASSERT_TRUE(HoldUntil(Key::E, [&] { return ButtonShown(); }, 40.0f)) << "down onto the barrel";
  Tap(Key::Space);
  ASSERT_TRUE(TickUntil([&] { return grabber->holdingAThing; }, 2.0f)) << "Space grabs";
  CarryOverTheSlabAndSetDown();
  ASSERT_TRUE(TickUntil([&] { return ButtonShown(); }, 3.0f));
  Tap(Key::Space);
  ASSERT_TRUE(TickUntil([&] { return !grabber->holdingAThing; }, 1.0f)) << "Space releases";

  ASSERT_TRUE(TickUntil([&] { return !lc->running; }, 10.0f)) << "the zone completes and the level ends";
  EXPECT_TRUE(lc->levelCompleted);
  EXPECT_EQ(lc->damageDone, 0);
}

}  // namespace
