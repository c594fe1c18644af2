// Shipped levels played end to end in real physics by the autopilot, with the three axes and the
// grab button alone: one level of each kind of site. Each is won inside its clock with money to
// show and stored as beaten, and each kind's own hazard is dealt with: the train's load is taken
// off the flatbed while the train stands at its station, the scaffold beside the bay is left
// standing, a container knocked off its heading is squared up by the rotator bay before it is set
// down, the tall towers' rooftop tanks stay where they are, and the last level's menu button leads
// to the end scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/CraneController.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/Grabber.h"
#include "game/LevelData.h"
#include "game/ProgressKeys.h"
#include "game/TimeBarController.h"
#include "game/scenery/DestructibleStructure.h"
#include "game/scenery/SimpleWaypointMover.h"
#include "tests/scenarios/PlaySceneFixture.h"

namespace {

constexpr float kPi = 3.14159265f;

// Heading about the vertical, degrees.
float HeadingOf(const host::Quat& q) {
  const host::Vec3 f = q * host::Vec3(0.0f, 0.0f, 1.0f);
  return std::atan2(f.x, f.z) * 180.0f / kPi;
}
float AngleBetween(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

class AutopilotLevelsTest : public jibtest::PlaySceneTest {
 protected:
  // Plays `level` with the autopilot until the result panel has counted up (or the clock, or the
  // headless runner's fifteen minutes, has run out); `watch` runs every frame before the tick.
  void PlayOut(const std::string& level, const std::function<void()>& watch = {}) {
    Play(level);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(lc->levelData);
    const float limit = lc->levelData->timed ? lc->levelData->maxTime + 40.0f : 900.0f;
    pilot_ = std::make_unique<Autopilot>(rt());
    const bool ended = TickUntil(
        [&] {
          pilot_->Step();
          if (watch) watch();
          return (lc->nextButton && lc->nextButton->interactable) || lc->loseStarted;
        },
        limit);
    ASSERT_TRUE(ended) << level << ": the result panel came up (autopilot in phase "
                       << Autopilot::PhaseName(pilot_->phase()) << ", zone " << pilot_->job() << ")";
  }

  // Won with money to show, inside the clock, and stored as beaten.
  void ExpectBeaten(const std::string& level) {
    EXPECT_TRUE(lc->levelCompleted) << level;
    EXPECT_FALSE(lc->loseStarted) << level;
    for (const host::Ref<DropTarget>& zone : lc->targets) EXPECT_TRUE(zone && zone->completed) << level;
    EXPECT_GT(lc->levelValue, 0) << level;
    EXPECT_GT(lc->currentValue, 0) << level << ": the balance after damage is positive";
    EXPECT_EQ(Text(lc->winPanelTitle), "Great!") << level;
    if (lc->levelData->timed) {
      ASSERT_TRUE(lc->timer);
      EXPECT_GT(lc->timer->remainingGameTime, 0.0f) << level << ": finished inside the clock";
    }
    EXPECT_EQ(host::Prefs().GetString(ProgressKeys::Status(level)), "beaten") << level;
    // The job's balance goes into the stored total as it is booked, before any time bonus.
    EXPECT_EQ(host::Prefs().GetInt(ProgressKeys::TotalEarnings(), 0), lc->levelValue - lc->damageDone) << level;
  }

  Grabbable& Load(const char* name) {
    host::Object* o = rt().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<Grabbable>();
  }
  Grabber& TheGrabber() { return *rt().FindObjectOfType<CraneController>()->grabber; }

  std::unique_ptr<Autopilot> pilot_;
};

// The train brings its barrel past the crane, waits at its station and takes it round again; the
// barrel is lifted off the flatbed while the train stands there, and the train is never struck.
TEST_F(AutopilotLevelsTest, TheTrainsLoadIsTakenOffTheFlatbedAtTheStation) {
  bool grabbed = false, atStation = false;
  float waitLeft = 0.0f;
  const SimpleWaypointMover* train = nullptr;
  PlayOut("Level7", [&] {
    if (!train) train = rt().Find("Train")->GetComponent<SimpleWaypointMover>();
    const Grabber& g = TheGrabber();
    if (!grabbed && g.holdingAThing && g.currentHitGrabbable && g.currentHitGrabbable->gameObject().name == "TrainBarrel") {
      grabbed = true;
      atStation = train->currentWaypointTarget == train->waypointToWaitAt && !train->lerpingPos;
      waitLeft = train->timeToWait - train->waitTimer;
    }
  });
  ASSERT_FALSE(HasFatalFailure());
  ExpectBeaten("Level7");
  ASSERT_TRUE(grabbed);
  EXPECT_TRUE(atStation) << "the barrel was taken while the train stood at its station";
  EXPECT_GT(waitLeft, 0.5f) << "with time to spare before it left";
  // A strike on the train, or the barrel knocking against it or anything else, is charged.
  EXPECT_EQ(lc->damageDone, 0) << "neither the train nor its barrel was knocked";
}

// The container's bay lies just in front of a scaffold that gives way to a knock.
TEST_F(AutopilotLevelsTest, TheContainerIsLandedBesideTheScaffoldWithoutBreakingIt) {
  PlayOut("Level8b");
  ASSERT_FALSE(HasFatalFailure());
  ExpectBeaten("Level8b");
  const host::Object* scaffold = rt().Find("Scaffold");
  ASSERT_NE(scaffold, nullptr);
  const DestructibleStructure* structure = scaffold->GetComponent<DestructibleStructure>();
  ASSERT_NE(structure, nullptr);
  EXPECT_FALSE(structure->broken) << "the scaffold still stands";
  EXPECT_EQ(lc->damageDone, 0);
}

// A container knocked 50 degrees off its heading does not fit its bay that way; the rotator over
// the bay turns it back while it hangs over the bay, and it is square when it is let go.
TEST_F(AutopilotLevelsTest, AContainerKnockedOffItsHeadingIsSquaredUpInTheRotatorBay) {
  Play("Level8");
  ASSERT_FALSE(HasFatalFailure());
  Grabbable& container = Load("Container");
  const DropTarget& bay = *lc->targets[0];
  ASSERT_EQ(bay.neededObject.get(), &container);
  const float startHeading = HeadingOf(container.targetQuat);
  ASSERT_LT(AngleBetween(startHeading, HeadingOf(bay.transform().rotation())), 0.5f) << "the bay lies along the container";

  // The knock: turned about its centre where it stands.
  const host::Quat turned = glm::angleAxis(50.0f * kPi / 180.0f, host::Vec3(0, 1, 0)) * container.transform().rotation();
  container.transform().SetRotation(turned);
  Tick();
  ASSERT_GT(AngleBetween(HeadingOf(container.transform().rotation()), startHeading), 45.0f);
  // Turned like that, centred on the bay, one of its end volumes would lie outside the bay.
  const host::BoxCollider* bayBox = nullptr;
  for (const host::BoxCollider* c : bay.gameObject().GetComponents<host::BoxCollider>())
    if (c->isTrigger) bayBox = c;
  ASSERT_NE(bayBox, nullptr);
  bool outside = false;
  for (const host::Ref<host::Object>& volume : container.colliders) {
    const host::Vec3 off = bay.transform().InverseTransformDirection(volume->transform().position() - container.transform().position());
    outside = outside || std::fabs(off.x) > 0.5f * bayBox->size.x || std::fabs(off.z) > 0.5f * bayBox->size.z;
  }
  ASSERT_TRUE(outside) << "the knock matters: the container would not fit the bay turned like this";

  float headingAtRelease = 1000.0f;
  bool wasHeld = false;
  pilot_ = std::make_unique<Autopilot>(rt());
  const bool ended = TickUntil(
      [&] {
        const bool held = TheGrabber().holdingAThing;
        pilot_->Step();
        if (held && pilot_->job() == 0) wasHeld = true;
        if (wasHeld && !TheGrabber().holdingAThing && headingAtRelease > 999.0f)
          headingAtRelease = HeadingOf(container.transform().rotation());
        return lc->nextButton && lc->nextButton->interactable;
      },
      lc->levelData->maxTime + 40.0f);
  ASSERT_TRUE(ended) << "autopilot in phase " << Autopilot::PhaseName(pilot_->phase()) << ", zone " << pilot_->job();
  ExpectBeaten("Level8");
  EXPECT_LT(AngleBetween(headingAtRelease, startHeading), 3.0f) << "square when it was let go";
  EXPECT_LT(AngleBetween(HeadingOf(container.transform().rotation()), startHeading), 3.0f) << "and square in the bay";
}

// A timed journeyperson job among towers: a barrel from one tower's roof to another's, a pallet
// onto a third, past the rooftop tanks.
TEST_F(AutopilotLevelsTest, ATimedRooftopJobAmongTowersIsDoneInsideTheClockWithoutKnockingTheTanks) {
  PlayOut("Level16");
  ASSERT_FALSE(HasFatalFailure());
  ExpectBeaten("Level16");
  EXPECT_TRUE(lc->levelData->timed);
  EXPECT_EQ(lc->damageDone, 0) << "no tank came off a roof and nothing was knocked";
  const bool bonus = lc->timer->remainingGameTime >= lc->timer->bonusTimeCutoff;
  EXPECT_EQ(host::Prefs().GetString(ProgressKeys::Time("Level16")) == "complete", bonus);
}

// The last level: a train, a car on the site road, a scaffold, a rotator bay and a tower roof; won,
// and from its result panel the menu button leads to the end scene.
TEST_F(AutopilotLevelsTest, TheLastLevelIsWonAndItsMenuButtonLeadsToTheEndScene) {
  PlayOut("Level28");
  ASSERT_FALSE(HasFatalFailure());
  ExpectBeaten("Level28");
  EXPECT_TRUE(lc->levelData->lastlevel);
  ASSERT_TRUE(host::EventSystem::Current().Click("MenuButton"));
  ASSERT_TRUE(TickUntil([&] { return rt().activeScene().name() == "EndScene"; }, 5.0f));
}

}  // namespace
