// Delivery zones in a real Bullet world with a real level controller: when the needed load counts
// as inside, the fill over the hold time and the completion on the first frame that finds it
// full, what a grab does to a complete zone, the ring routine and the hold-timer widgets the
// zones claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Toggle.h"
#include "engine/anim/TweenAlpha.h"
#include "engine/anim/TweenScale.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "engine/ui/Image.h"
#include "game/HoldTimerUI.h"
#include "game/LevelController.h"
#include "game/LevelData.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Color;
using host::Vec3;

// Sets up a level by code and steps it one physics step per frame to watch loads being delivered.
// Load makes a body whose trigger children are listed as its detection volumes; Zone makes a
// trigger box that waits for one such load. Start must come after both, because its frame gives
// the zones their index, objective row and hold timer. Later frames bring volumes into a zone's
// collisions, run its fillTimer, and report the outcome to the level controller, which ticks the
// row and ends the level with the last zone.
constexpr float kStep = 0.02f;  // one physics step per frame
// Differs from the filled green and from the ring's white, so a colour check shows which of the
// three was used.
const Color kStartColor(0.2f, 0.3f, 0.9f, 1.0f);
const Color kFilled(0.0f, 1.0f, 0.0f, 1.0f);

// A level with a real level controller (objective rows, two hold-timer widgets), a floor and
// loads whose detection volumes are trigger children named "...Detection".
class DropTargetTest : public jibtest::GameTest {
 protected:
  // Creates objects without running a frame, so a test can still change the controller or add to
  // the scene before Start.
  DropTargetTest() {
    host::InstallPrefs(nullptr);
    host::Resources::SetRoot(jibtest::ContentDir());
    rt().time().fixedDeltaTime = kStep;
    rt().Service<host::PhysicsWorld>().SetCollisionMatrix(host::CollisionMatrix());

    host::Object* levelRoot = Make("TestLevel");
    levelRoot->tag = "Level";
    levelRoot->AddComponent<LevelData>()->levelName = "Test Level";

    host::Object* row = Make("RowTemplate");
    row->AddComponent<host::Toggle>()->SetIsOnWithoutNotify(false);
    Make("Label", &row->transform())->AddComponent<host::Text>();
    row->transform().SetPosition(Vec3(0, -100, 0));

    lc = Make("LevelController")->AddComponent<LevelController>();
    lc->objectiveToggleTemplate = row;
    lc->zoneTimer_1 = Make("ZoneTimer1")->AddComponent<HoldTimerUI>();
    lc->zoneTimer_2 = Make("ZoneTimer2")->AddComponent<HoldTimerUI>();

    host::Object* floor = Make("Floor");
    // One metre thick and centred at -0.5, so its top is at y = 0 and a 1 m load centred at 0.5
    // rests on it without dropping.
    floor->transform().SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<host::BoxCollider>()->size = Vec3(60, 1, 60);

    // The template is a live object, parked far below the zones. It is not a child of any zone, so
    // Rings does not count it.
    ringTemplate = Make("Ring");
    ringTemplate->transform().SetPosition(Vec3(0, -50, 0));
    ringTemplate->AddComponent<host::SpriteRenderer>()->color = Color(1, 1, 1, 1);
  }
  ~DropTargetTest() override {
    // The runtime goes first, so that components are torn down while the preferences and resources
    // they may use are still in place.
    runtime_.reset();
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
  }

  // A 1 m load resting on the floor at (x, 0.5, 0) with `volumes` detection volumes: one at its
  // centre, or two 0.6 apart along X (each 0.3 wide).
  Grabbable* Load(const char* name, float x, int volumes = 1) {
    host::Object* o = Make(name);
    o->tag = "Grabbable";
    o->transform().SetPosition(Vec3(x, 0.5f, 0));
    o->AddComponent<host::BoxCollider>()->size = Vec3(1);
    o->AddComponent<host::Rigidbody>()->mass = 5.0f;
    auto* g = o->AddComponent<Grabbable>();
    Make("grabpoint", &o->transform())->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
    for (int i = 0; i < volumes; ++i) {
      host::Object* d = Make((std::string(name) + "Detection" + std::to_string(i)).c_str(), &o->transform());
      // With two volumes the centres are at -0.3 and 0.3, covering -0.45 to -0.15 and 0.15 to
      // 0.45; a single one sits at 0.
      d->transform().SetLocalPosition(Vec3(volumes > 1 ? -0.3f + 0.6f * static_cast<float>(i) : 0.0f, 0, 0));
      auto* box = d->AddComponent<host::BoxCollider>();
      box->size = Vec3(0.3f, 0.8f, 0.8f);
      box->isTrigger = true;
      // Only listed volumes stand for the load. With volumes = 0 the list stays empty, which one
      // test needs.
      g->colliders.emplace_back(d);
    }
    return g;
  }

  // Turns the optional parts of a zone on or off; {} gives a coloured zone with fill tweens and no
  // rings.
  struct ZoneOptions {
    bool sprite = true;
    bool rings = false;
    bool tweens = true;
  };
  // A 3 × 2 × 3 zone centred at (x, 0.5, 0) waiting for `load`.
  DropTarget* Zone(const char* name, float x, Grabbable* load, ZoneOptions opt) {
    host::Object* o = Make(name);
    o->tag = "Target";
    o->transform().SetPosition(Vec3(x, 0.5f, 0));
    auto* box = o->AddComponent<host::BoxCollider>();
    // Reaches 1.5 m to either side of x, the edge that the half-inside test places its load
    // across.
    box->size = Vec3(3, 2, 3);
    box->isTrigger = true;
    if (opt.sprite) o->AddComponent<host::SpriteRenderer>()->color = kStartColor;
    auto* zone = o->AddComponent<DropTarget>();
    zone->neededObject = load;
    zone->objectiveText = std::string("Deliver to ") + name;
    if (opt.rings) zone->ringEffectTemplate = ringTemplate;
    if (opt.tweens) {
      host::Object* fill = Make("Fill", &o->transform());
      zone->fillTween = fill->AddComponent<host::TweenScale>();
      zone->fillTween->from = Vec3(0.0f);
      zone->fillTween->to = Vec3(1.0f);
      host::Object* glow = Make("Glow", &o->transform());
      glow->AddComponent<host::SpriteRenderer>();
      zone->fillAlpha = glow->AddComponent<host::TweenAlpha>();
      zone->fillAlpha->from = 0.0f;
      zone->fillAlpha->to = 1.0f;
      zone->fillAlpha->SetEnabled(false);
      // Both tweens start switched off: the fill's scale is expected to follow the hold time and
      // not to play by itself, and the glow's enabled state then shows that the zone turned it on.
      zone->fillTween->SetEnabled(false);
    }
    return zone;
  }

  // Runs one frame of zero time: components start, but no physics step has reported a load inside
  // yet. The assertion stops a test whose level never came up.
  void Start() {
    Tick(1, 0.0f);
    ASSERT_TRUE(lc->running) << "the level controller loaded the test level";
  }
  // The objective row's check mark (a missing row fails the test).
  bool RowTicked(int index) const {
    host::Toggle* row = lc->targetToggles.at(static_cast<std::size_t>(index)).get();
    if (!row) {
      ADD_FAILURE() << "no objective row " << index;
      return false;
    }
    return row->isOn();
  }
  // Plants a tick without raising the toggle's change event. A row found clear afterwards must
  // have been cleared by a report from the zone.
  void TickRow(int index) const {
    if (host::Toggle* row = lc->targetToggles.at(static_cast<std::size_t>(index)).get()) row->SetIsOnWithoutNotify(true);
  }
  // Gives up after 400 frames, 8 s against a hold of about 2 s, so a zone that never fills fails
  // the test and does not hang it.
  bool TickUntilCompleted(const DropTarget* zone) {
    for (int i = 0; i < 400 && !zone->completed; ++i) Tick(1, kStep);
    return zone->completed;
  }
  // Matches the name in part, so a copy whose name has something added to Ring still counts; the
  // Fill and Glow children do not.
  static int Rings(const DropTarget* zone) {
    int n = 0;
    for (host::Transform* child : zone->transform().children())
      if (child->gameObject().name.find("Ring") != std::string::npos) ++n;
    return n;
  }

  LevelController* lc = nullptr;
  host::Object* ringTemplate = nullptr;
};

// ---------------------------------------------------------------- fill and completion

TEST_F(DropTargetTest, FillsOverTheHoldTimeAndCompletesOnTheFirstFrameFoundFull) {
  Grabbable* load = Load("Barrel", 0.0f);
  Zone("Far", 20.0f, Load("Crate", 40.0f), {});  // never filled: keeps the level from ending
  DropTarget* zone = Zone("Pad", 0.0f, load, {.sprite = true, .rings = true});
  Start();
  // Both widgets are shown by hand first, so the later checks can tell that completion hid this
  // zone's timer and left the other alone.
  lc->zoneTimer_1->Show(Vec3(0.0f));
  ASSERT_EQ(zone->timerUI.get(), lc->zoneTimer_2.get()) << "the second zone to start";
  lc->zoneTimer_2->Show(Vec3(0.0f));

  int frames = 0;
  while (!zone->completed && frames < 200) {
    // The timer is noted before each frame, because completion is judged on the value the frame
    // began with: the frame that fills it is not the one that completes.
    const float before = zone->fillTimer;
    Tick(1, kStep);
    ++frames;
    if (zone->completed) {
      EXPECT_GE(before, zone->timeToFillZone) << "completes only once the timer was already full";
      // The first frame is left out, since the zone can only react after a physics step has
      // reported the overlap.
      EXPECT_EQ(zone->fillTimer, before) << "the completing frame adds no time";
    } else if (frames > 1) {
      ASSERT_LT(before, zone->timeToFillZone) << "a full timer completes at once";
      EXPECT_TRUE(zone->filled);
      EXPECT_TRUE(load->inDropZone);
      EXPECT_EQ(zone->gameObject().GetComponent<host::SpriteRenderer>()->color, kFilled);
      EXPECT_NEAR(zone->fillTween->transform().localScale().x, std::min(1.0f, zone->fillTimer / 2.0f), 1e-4f) << "fill follows the hold";
    }
  }
  ASSERT_TRUE(zone->completed);
  // Two seconds are 100 frames; the tolerance of 0.1 s allows five more or fewer for the starting
  // and completing frames.
  EXPECT_NEAR(static_cast<float>(frames) * kStep, 2.0f, 0.1f) << "about the hold time";
  EXPECT_TRUE(zone->showedFill);
  EXPECT_FALSE(lc->zoneTimer_2->showing) << "its hold timer is hidden";
  EXPECT_TRUE(lc->zoneTimer_1->showing) << "the other zone's is left alone";
  EXPECT_EQ(zone->gameObject().GetComponent<host::AudioSource>()->oneShotCount(), 1) << "one chime";
  EXPECT_TRUE(zone->fillClip) << "the chime loads from the content folder";
  EXPECT_EQ(zone->fillAlpha->direction(), host::Tween::Direction::Reverse) << "the fill fades back out";
  EXPECT_TRUE(zone->fillAlpha->enabled());

  // The ring routine stopped; the chime does not repeat while the load stays.
  const int rings = Rings(zone);
  EXPECT_GT(rings, 4);
  // Thirty frames are 0.6 s, time for two more rings at one each quarter second if the routine
  // were still running.
  Tick(30, kStep);
  EXPECT_EQ(Rings(zone), rings);
  EXPECT_TRUE(zone->completed);
  EXPECT_GT(zone->fillTimer, 2.5f) << "the timer keeps counting while the load stays";
  EXPECT_LE(zone->gameObject().GetComponent<host::AudioSource>()->oneShotCount(), 1);

  // The level controller ticks the row a second after the report.
  Tick(30, kStep);
  EXPECT_TRUE(RowTicked(zone->index));
  EXPECT_FALSE(RowTicked(0)) << "the other zone's row stays clear";
  EXPECT_FALSE(lc->levelCompleted);
}

// The hold timer floats over the zone while the load rests in it free, filled with the hold; it
// goes while the load hangs on the hook, and at completion the zone's marking pops (its ding).
TEST_F(DropTargetTest, TheHoldTimerFollowsTheHoldAndTheMarkingPopsAtCompletion) {
  Grabbable* load = Load("Barrel", 0.0f);
  DropTarget* zone = Zone("Pad", 0.0f, load, {});
  host::Object* ring = Make("HoldRing");
  // Assigned before Start and kept by the test, so the fill amount can be read; the widgets are
  // made without an image.
  lc->zoneTimer_1->timerImage = ring->AddComponent<host::Image>();
  zone->dingTween = Make("Marking", &zone->transform())->AddComponent<host::TweenScale>();
  zone->dingTween->from = Vec3(1.25f);
  zone->dingTween->to = Vec3(1.0f);
  zone->dingTween->duration = 0.4f;
  zone->dingTween->SetEnabled(false);
  Start();
  ASSERT_EQ(zone->timerUI.get(), lc->zoneTimer_1.get());
  HoldTimerUI& timer = *lc->zoneTimer_1;

  // Rounded, because 1 / 0.02 in floats may land just under 50 and a plain cast would then lose a
  // frame.
  Tick(static_cast<int>(std::lround(1.0f / kStep)), kStep);  // half the hold
  EXPECT_TRUE(timer.showing);
  EXPECT_NEAR(timer.timerImage->fillAmount(), zone->fillTimer / zone->timeToFillZone, 1e-4f);
  EXPECT_NEAR(timer.timerImage->fillAmount(), 0.5f, 0.05f);
  EXPECT_NEAR(timer.worldPos.y, zone->transform().position().y + DropTarget::kTimerHeight, 1e-4f) << "over the zone";

  // The flag is set by hand in place of a real hook. The load does not move, so only the grab can
  // be what hides the timer.
  load->isGrabbed = true;  // back on the hook
  Tick(1, kStep);
  EXPECT_FALSE(timer.showing);
  load->isGrabbed = false;
  // The hold goes on from where it stood, and the timer must be back on the first free frame.
  Tick(1, kStep);
  EXPECT_TRUE(timer.showing) << "set down again, it fills on";

  EXPECT_FALSE(zone->dingTween->enabled());
  ASSERT_TRUE(TickUntilCompleted(zone));
  EXPECT_FALSE(timer.showing);
  EXPECT_TRUE(zone->dingTween->enabled()) << "the marking pops";
  EXPECT_EQ(zone->dingTween->direction(), host::Tween::Direction::Forward);
}

TEST_F(DropTargetTest, TheLastZoneCompletingCompletesTheLevel) {
  Grabbable* load = Load("Barrel", 0.0f);
  DropTarget* zone = Zone("Pad", 0.0f, load, {});
  Start();
  // 100 frames make 2.0 s, but the zone sees the load only after a physics step and completes a
  // frame after the timer is full, so it is not done yet. Five more frames are enough.
  Tick(100, kStep);
  EXPECT_FALSE(zone->completed);
  EXPECT_FALSE(lc->levelCompleted);
  Tick(5, kStep);
  EXPECT_TRUE(zone->completed);
  EXPECT_TRUE(lc->levelCompleted);
  EXPECT_FALSE(lc->running) << "the win sequence has begun";
}

TEST_F(DropTargetTest, GrabbingACompleteZonesLoadUnticksItTheSameFrame) {
  Grabbable* load = Load("Barrel", 0.0f);
  Zone("Far", 20.0f, Load("Crate", 40.0f), {});
  DropTarget* zone = Zone("Pad", 0.0f, load, {.sprite = true, .rings = true});
  Start();
  Tick(110, kStep);
  ASSERT_TRUE(zone->completed);
  // 60 frames are 1.2 s, past the delay before the row is ticked, and they let fillTimer run well
  // beyond the hold time.
  Tick(60, kStep);
  ASSERT_TRUE(RowTicked(zone->index));
  const float held = zone->fillTimer;
  const int rings = Rings(zone);

  load->isGrabbed = true;
  Tick(1, kStep);
  EXPECT_FALSE(zone->completed);
  EXPECT_FALSE(zone->filled);
  EXPECT_FALSE(zone->showedFill);
  EXPECT_TRUE(load->inDropZone) << "still inside, on the hook";
  EXPECT_EQ(zone->gameObject().GetComponent<host::SpriteRenderer>()->color, kFilled) << "coloured while it hangs inside";
  EXPECT_FALSE(RowTicked(zone->index)) << "reported not complete";
  EXPECT_LT(zone->fillTimer, held) << "counting down";
  // The restarted routine spawns its first ring at once, without waiting a quarter second.
  EXPECT_EQ(Rings(zone), rings + 1) << "the ring routine started again";

  // Released again before the timer fell below the hold time: complete on the next frame.
  ASSERT_GE(zone->fillTimer, zone->timeToFillZone);
  // The extra second of counting is what keeps the timer above the hold time after one grabbed
  // frame; had it dropped below, the zone would have to fill up again first.
  load->isGrabbed = false;
  Tick(1, kStep);
  EXPECT_TRUE(zone->completed);
  EXPECT_TRUE(zone->showedFill);
}

// ---------------------------------------------------------------- what counts as inside

TEST_F(DropTargetTest, LoadHalfInsideIsNotInsideAndReportsNotCompleteEveryFrame) {
  // Two detection volumes; the zone's edge (x = 1.5) runs between them.
  Grabbable* load = Load("Barrel", 1.5f, 2);
  // The load's volumes cover 1.05 to 1.35 and 1.65 to 1.95, so one lies inside the edge at 1.5 and
  // one outside. The zone should hold one entry, not two.
  DropTarget* zone = Zone("Pad", 0.0f, load, {});
  Start();
  // The row is ticked by hand because it starts clear; only a tick that disappears proves that the
  // zone sent a report.
  TickRow(0);
  Tick(1, kStep);
  EXPECT_FALSE(RowTicked(0)) << "reported not complete";
  // Each pass runs two frames, so 60 passes are 120 frames of 0.02 s.
  for (int i = 0; i < 60; ++i) {  // 2.4 s: longer than the hold time
    Tick(1, kStep);
    ASSERT_EQ(zone->collisions.size(), 1u);
    EXPECT_FALSE(load->inDropZone);
    EXPECT_EQ(zone->gameObject().GetComponent<host::SpriteRenderer>()->color, kStartColor);
    EXPECT_LE(zone->fillTimer, 0.0f);
    EXPECT_FALSE(zone->completed);
    TickRow(0);
    Tick(1, kStep);
    ASSERT_FALSE(RowTicked(0)) << "reported not complete at frame " << i;
  }
}

TEST_F(DropTargetTest, AnotherLoadsDetectionVolumesAreIgnored) {
  Grabbable* load = Load("Barrel", 10.0f);
  Grabbable* stranger = Load("Crate", -0.9f);
  DropTarget* zone = Zone("Pad", 0.0f, load, {});
  // Gives the other load a zone of its own, so it is a needed load too, just not the one Pad waits
  // for.
  Zone("Other", 30.0f, stranger, {});
  Start();
  Tick(5, kStep);
  EXPECT_TRUE(zone->collisions.empty()) << "the other load's volume is not counted";
  EXPECT_FALSE(zone->filled);

  // The needed load comes in beside it, then the stranger leaves: the needed one's entry stays.
  load->gameObject().transform().SetPosition(Vec3(0.6f, 0.5f, 0.0f));
  // At 0.6 the needed load covers 0.1 to 1.1, clear of the other one, which ends at -0.4, so
  // neither pushes the other out of place.
  Tick(2, kStep);
  ASSERT_EQ(zone->collisions.size(), 1u);
  stranger->gameObject().transform().SetPosition(Vec3(10.0f, 0.5f, 5.0f));
  Tick(2, kStep);
  ASSERT_EQ(zone->collisions.size(), 1u);
  // Compares the entry itself and not only the count: when another load's volume leaves, the zone
  // must not drop whichever entry it happens to hold.
  EXPECT_EQ(zone->collisions[0].get(), load->colliders[0].get());
  EXPECT_TRUE(zone->filled);
}

TEST_F(DropTargetTest, ALoadListingNoDetectionVolumesNeverFillsTheZone) {
  // With nothing listed, the volumes inside and the volumes needed are both zero, so a bare
  // comparison of counts would call this load delivered from 10 m away.
  Grabbable* load = Load("Barrel", 10.0f, 0);
  DropTarget* zone = Zone("Pad", 0.0f, load, {});
  Start();
  // 150 frames are 3 s, a second more than a filling zone needs.
  Tick(150, kStep);
  EXPECT_FALSE(zone->ObjectWithinDropZone());
  EXPECT_FALSE(zone->completed);
  EXPECT_FALSE(lc->levelCompleted);
}

// ---------------------------------------------------------------- rings and sprites

struct RingCase {
  const char* what;
  bool sprite;
  bool inside;   // the load rests in the zone (filled colour) or stays away
  // Colour expected on the newest ring: the zone's current one, or the template's white when the
  // zone has no sprite.
  Color ringColor;
};

const RingCase kRingCases[] = {
    // what                              sprite  inside  ring colour
    {"zone colour, empty",               true,   false,  kStartColor},
    {"zone colour, load inside",         true,   true,   kFilled},
    {"no zone sprite: the ring's own",   false,  true,   Color(1, 1, 1, 1)},
};

// Adds the case parameter to the zone fixture, so the ring cases use the same Load, Zone and
// Start.
class DropTargetRingTest : public DropTargetTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(DropTargetRingTest, RingsSpawnEveryQuarterSecondInTheZonesColour) {
  const RingCase& c = GetParam();
  Grabbable* load = Load("Barrel", c.inside ? 0.0f : 10.0f);
  Zone("Far", 20.0f, Load("Crate", 40.0f), {});
  DropTarget* zone = Zone("Pad", 0.0f, load, {.sprite = c.sprite, .rings = true, .tweens = false});
  // A scaled zone shows that rings are placed in its local space: their own scale stays 1 and the
  // template's offset is dropped.
  zone->transform().SetLocalScale(Vec3(2.0f));
  Start();
  EXPECT_EQ(Rings(zone), 1) << "the first ring as the zone starts";
  // Frames at which a ring appears: a quarter second apart, give or take the frame that ends the wait.
  std::vector<int> spawned{0};
  // 60 frames are 1.2 s, short of the hold time, so the zone with a load inside cannot complete
  // and stop its rings.
  for (int frame = 1; frame <= 60; ++frame) {
    const int before = Rings(zone);
    Tick(1, kStep);
    const int after = Rings(zone);
    ASSERT_LE(after - before, 1);
    if (after > before) spawned.push_back(frame);
  }
  ASSERT_GE(spawned.size(), 4u);
  // A quarter second is 12.5 frames, so a ring comes on the 13th frame, 0.26 s after the one
  // before, inside the limits of 0.25 and 0.27.
  for (std::size_t i = 1; i < spawned.size(); ++i) {
    const float gap = static_cast<float>(spawned[i] - spawned[i - 1]) * kStep;
    EXPECT_GE(gap, 0.25f - 1e-4f);
    EXPECT_LE(gap, 0.25f + kStep + 1e-4f);
  }
  EXPECT_EQ(zone->gameObject().GetComponent<host::SpriteRenderer>() != nullptr, c.sprite);

  // The newest child is the latest ring. The first would not do for the colour check, since it
  // spawns before physics has found a load inside.
  host::Transform* last = zone->transform().GetChild(zone->transform().childCount() - 1);
  EXPECT_EQ(last->localPosition(), Vec3(0.0f));
  EXPECT_EQ(last->localScale(), Vec3(1.0f));
  EXPECT_EQ(last->localRotation(), host::Quat(1, 0, 0, 0));
  EXPECT_EQ(last->gameObject().GetComponent<host::SpriteRenderer>()->color, c.ringColor);
  if (!c.sprite) {
    EXPECT_FALSE(zone->sr);
  }
}

// Cases are named by number because test names allow no spaces or punctuation, and the
// descriptions have both.
INSTANTIATE_TEST_SUITE_P(Rings, DropTargetRingTest, ::testing::ValuesIn(kRingCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

// ---------------------------------------------------------------- hold timers

TEST_F(DropTargetTest, FirstZoneTakesTheFirstHoldTimerTheRestShareTheSecond) {
  // Zones are made in the order they should start, which decides their index and timer: the first
  // takes widget 1, and the second and third both get widget 2.
  DropTarget* a = Zone("A", 0.0f, Load("LoadA", 0.0f), {});
  DropTarget* b = Zone("B", 10.0f, Load("LoadB", 10.0f), {});
  DropTarget* c = Zone("C", 20.0f, Load("LoadC", 20.0f), {});
  Start();
  EXPECT_TRUE(lc->usedZoneTimer_1);
  EXPECT_EQ(a->timerUI.get(), lc->zoneTimer_1.get());
  EXPECT_EQ(b->timerUI.get(), lc->zoneTimer_2.get());
  EXPECT_EQ(c->timerUI.get(), lc->zoneTimer_2.get());
  EXPECT_EQ(a->index, 0);
  EXPECT_EQ(b->index, 1);
  EXPECT_EQ(c->index, 2);
}

TEST_F(DropTargetTest, CompletionAnimationPlaysTheDingFromItsBeginning) {
  // The load stays 10 m away, so the zone cannot complete and play the ding on its own.
  DropTarget* zone = Zone("Pad", 0.0f, Load("Barrel", 10.0f), {});
  host::Object* ding = Make("Ding", &zone->transform());
  zone->dingTween = ding->AddComponent<host::TweenScale>();
  zone->dingTween->from = Vec3(0.0f);
  zone->dingTween->to = Vec3(2.0f);
  zone->dingTween->ignoreTimeScale = false;
  zone->dingTween->duration = 0.5f;
  Start();
  // 40 frames are 0.8 s, longer than the 0.5 s tween, which is left enabled here and so plays once
  // by itself. Starting from its end makes the jump back to zero visible.
  Tick(40, kStep);  // the tween played to its end once already
  ASSERT_EQ(ding->transform().localScale(), Vec3(2.0f));
  zone->ShowCompletiongAnimation();
  // Checked with no frame in between: the call itself must put the scale back to the start value,
  // not the next update.
  EXPECT_EQ(ding->transform().localScale(), Vec3(0.0f)) << "from the beginning";
  EXPECT_TRUE(zone->dingTween->enabled());
  Tick(40, kStep);
  EXPECT_EQ(ding->transform().localScale(), Vec3(2.0f));
}

}  // namespace
