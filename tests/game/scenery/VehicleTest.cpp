// Vehicles on waypoints in a real Bullet world with a real level controller: a train's eased legs,
// a road vehicle's steps per frame (none while paused) and turns, waiting at a waypoint, what a
// strike costs and that it stops the vehicle for good, the level's end stopping it, and the
// looping train template carrying a barrel template back to its start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/Grabbable.h"
#include "game/scenery/MovingObstacle.h"
#include "game/scenery/SimpleWaypointMover.h"
#include "tests/game/scenery/SceneryFixture.h"

namespace {

using host::Vec3;
using scenerytest::kStep;
using scenerytest::SceneryTest;

float Ease(float t) { return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f); }

class VehicleTest : public SceneryTest {
 protected:
  // A kinematic vehicle of `mass` at the first of `points`, driving along them.
  SimpleWaypointMover* Vehicle(const std::vector<Vec3>& points, bool train, float speed, float mass = 5.0f) {
    vehicle = Box("Vehicle", "Untagged", points.front(), Vec3(2, 1, 2), mass);
    body = vehicle->GetComponent<host::Rigidbody>();
    body->isKinematic = true;
    mover = vehicle->AddComponent<SimpleWaypointMover>();
    mover->train = train;
    mover->speed = speed;
    host::Object* route = Make("Route");
    for (std::size_t i = 0; i < points.size(); ++i) {
      host::Object* wp = Make(("WP" + std::to_string(i)).c_str(), &route->transform());
      wp->transform().SetPosition(points[i]);
      mover->waypoints.emplace_back(&wp->transform());
    }
    obstacle = vehicle->AddComponent<MovingObstacle>();
    return mover;
  }
  Vec3 At() const { return vehicle->transform().position(); }

  host::Object* vehicle = nullptr;
  host::Rigidbody* body = nullptr;
  SimpleWaypointMover* mover = nullptr;
  MovingObstacle* obstacle = nullptr;
};

// ---------------------------------------------------------------- trains

TEST_F(VehicleTest, ATrainLegIsAnEasedMoveThatTakesSpeedSeconds) {
  Vehicle({Vec3(0, 1, 0), Vec3(8, 1, 0), Vec3(8, 1, 8)}, true, 4.0f);
  const host::Quat facing = vehicle->transform().rotation();
  StartLevel();
  ASSERT_TRUE(mover->running);
  EXPECT_EQ(mover->mRigidbody.get(), body);
  EXPECT_EQ(mover->currentWaypointTarget, 1) << "standing on waypoint 0, it set off for waypoint 1";

  // After n physics steps the train stands at ease(n × step / 4 s) of the way.
  float worst = 0.0f;
  int steps = 0;
  std::vector<float> x;
  while (mover->currentWaypointTarget == 1 && steps < 400) {
    Tick(1, kStep);
    ++steps;
    x.push_back(At().x);
    worst = std::max(worst, std::fabs(At().x - 8.0f * Ease(static_cast<float>(steps) * kStep / 4.0f)));
    EXPECT_NEAR(At().y, 1.0f, 1e-5f);
    EXPECT_NEAR(At().z, 0.0f, 1e-5f);
  }
  ASSERT_GE(x.size(), 175u);
  EXPECT_LT(worst, 1e-3f);
  EXPECT_NEAR(x[49], 8.0f * 0.103515625f, 2e-3f) << "a quarter of the time: a tenth of the way";
  EXPECT_NEAR(x[99], 4.0f, 2e-3f) << "half the time: half the way";
  EXPECT_NEAR(x[149], 8.0f * 0.896484375f, 2e-3f);
  EXPECT_LT(x[0], 1e-3f) << "a smooth start";
  EXPECT_GT(x[99] - x[98], 0.07f) << "fastest in the middle: 1.875 × 8 m / 4 s";
  // Within the arrival distance (0.05 m) of the waypoint the next leg begins: here when the eased
  // fraction passes 1 - 0.05 / 8, at about 3.66 of the 4 seconds.
  EXPECT_GT(steps * kStep, 3.5f);
  EXPECT_LE(steps * kStep, 4.0f);
  EXPECT_GE(At().x, 7.95f - 1e-4f);
  EXPECT_LT(x[x.size() - 1] - x[x.size() - 2], 0.01f) << "slowing to a stop";
  EXPECT_EQ(mover->currentWaypointTarget, 2);

  // The next leg sets off from where the last one ended, without turning.
  Tick(100, kStep);
  EXPECT_NEAR(At().z, 8.0f * Ease(2.0f / 4.0f), 0.05f);
  EXPECT_NEAR(At().x, 8.0f, 0.05f);
  EXPECT_LT(1.0f - std::fabs(glm::dot(vehicle->transform().rotation(), facing)), 1e-6f) << "a train never turns";
}

// ---------------------------------------------------------------- road vehicles

struct RoadCase {
  const char* what;
  float timeScale;
  float moved;  // metres after ten frames
};

constexpr RoadCase kRoadCases[] = {
    // what                          time scale  moved in ten frames
    {"at full speed",                1.0f,       1.0f},
    {"at half speed",                0.5f,       0.5f},
    {"paused",                       0.0f,       0.0f},
};

class RoadVehicleTest : public VehicleTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(RoadVehicleTest, StepsSpeedTimesTimeScaleEveryFrame) {
  const RoadCase& c = GetParam();
  Vehicle({Vec3(0, 0.5f, 0), Vec3(20, 0.5f, 0)}, false, 0.1f);
  StartLevel();
  ASSERT_EQ(mover->currentWaypointTarget, 1);
  const float from = At().x;
  host::Time::SetTimeScale(c.timeScale);
  Tick(10, jibtest::kFrame);
  EXPECT_NEAR(At().x - from, c.moved, 1e-4f) << "a step per frame, whatever the frame time";
  host::Time::SetTimeScale(1.0f);
  Tick(10, 0.05f);
  EXPECT_NEAR(At().x - from, c.moved + 1.0f, 1e-4f) << "driving on at time scale 1";
}

INSTANTIATE_TEST_SUITE_P(Road, RoadVehicleTest, ::testing::ValuesIn(kRoadCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(VehicleTest, ARoadVehicleTurnsToFaceEachWaypointOverOneSecond) {
  Vehicle({Vec3(0, 0.5f, 0), Vec3(10, 0.5f, 0), Vec3(10, 0.5f, 10)}, false, 0.1f);
  StartLevel();
  ASSERT_TRUE(mover->lerpingRot);
  // Each frame turns by the fraction of the second gone so far of what is left of the turn:
  // after three frames 1 - (59 × 58 × 57) / 60³ of the quarter turn, about 8.7 degrees.
  Tick(3, jibtest::kFrame);
  const float turned = glm::degrees(std::acos(glm::dot(vehicle->transform().forward(), Vec3(0, 0, 1))));
  EXPECT_NEAR(turned, 90.0f * (1.0f - 59.0f * 58.0f * 57.0f / (60.0f * 60.0f * 60.0f)), 0.05f);
  EXPECT_TRUE(mover->lerpingRot);
  Tick(58, jibtest::kFrame);
  EXPECT_FALSE(mover->lerpingRot);
  EXPECT_GT(glm::dot(vehicle->transform().forward(), Vec3(1, 0, 0)), 0.9999f);

  // At waypoint 1 it goes on towards waypoint 2, turning to +z.
  ASSERT_TRUE(TickUntil([&] { return mover->currentWaypointTarget == 2; }, 200));
  EXPECT_NEAR(At().x, 10.0f, 0.05f);
  Tick(61, jibtest::kFrame);
  EXPECT_GT(glm::dot(vehicle->transform().forward(), Vec3(0, 0, 1)), 0.9999f);
  // Past the last waypoint without loopToStart it drives back to waypoint 0.
  ASSERT_TRUE(TickUntil([&] { return mover->currentWaypointTarget == 0; }, 200));
  EXPECT_NEAR(At().z, 10.0f, 0.05f);
  Tick(60, jibtest::kFrame);
  EXPECT_LT(At().z, 7.0f) << "heading back along the way to waypoint 0";
  EXPECT_LT(At().x, 7.0f);
}

TEST_F(VehicleTest, AStepLongerThanTheWayLeftStopsOnTheWaypoint) {
  // 0.3 m steps onto a waypoint 1.0 m off: 0.3, 0.6, 0.9, then the last 0.1, never beyond.
  Vehicle({Vec3(0, 0.5f, 0), Vec3(1, 0.5f, 0), Vec3(1, 0.5f, 5)}, false, 0.3f);
  StartLevel();
  Tick(4, jibtest::kFrame);
  EXPECT_EQ(mover->currentWaypointTarget, 2);
  EXPECT_NEAR(At().x, 1.0f, 1e-5f);
}

TEST_F(VehicleTest, WaitsTimeToWaitAtItsWaypoint) {
  Vehicle({Vec3(0, 0.5f, 0), Vec3(1, 0.5f, 0), Vec3(1, 0.5f, 5)}, false, 0.1f);
  mover->waitAtWaypoint = true;
  mover->waypointToWaitAt = 1;
  mover->timeToWait = 0.5f;
  StartLevel();
  ASSERT_TRUE(TickUntil([&] { return glm::distance(At(), Vec3(1, 0.5f, 0)) <= 0.05f; }, 100));
  int frames = 0;
  while (mover->currentWaypointTarget == 1 && frames < 200) {
    Tick(1, 0.05f);
    ++frames;
  }
  EXPECT_EQ(frames, 10) << "0.5 s of 0.05 s frames at the waypoint";
  EXPECT_NEAR(At().x, 1.0f, 1e-5f);
  Tick(5, 0.05f);
  EXPECT_GT(At().z, 0.45f) << "and then on";
}

// ---------------------------------------------------------------- strikes

struct StrikeCase {
  const char* what;
  float at;          // seconds since the level loaded
  float vehicleStep; // metres per frame
  const char* tag;   // of the striker
  float strikerMass; // kg
  bool stops;
  bool charged;
};

constexpr StrikeCase kStrikeCases[] = {
    // what                                           at    step     tag          striker kg  stops  charged
    {"a load hits a driving truck",                   1.2f, 0.1f,    "Grabbable", 50.0f,      true,  true},
    {"the crane hits it",                             1.2f, 0.1f,    "Crane",     50.0f,      true,  true},
    {"a feather of a load touches a crawling truck",  1.2f, 1e-5f,   "Grabbable", 0.01f,      true,  false},
    {"a load inside the 1.0 s grace",                 0.8f, 0.1f,    "Grabbable", 50.0f,      false, false},
    {"something that is neither",                     1.2f, 0.1f,    "Untagged",  50.0f,      false, false},
};

class VehicleStrikeTest : public VehicleTest, public ::testing::WithParamInterface<StrikeCase> {};

TEST_P(VehicleStrikeTest, AStruckVehicleChargesItsMovementAndStopsForGood) {
  const StrikeCase& c = GetParam();
  Vehicle({Vec3(0, 0.5f, 0), Vec3(100, 0.5f, 0)}, false, c.vehicleStep, 5.0f);
  host::Object* striker = Box("Striker", c.tag, Vec3(0, 0.5f, 30), Vec3(1), c.strikerMass);
  StartLevel();
  EXPECT_EQ(obstacle->waypointController.get(), mover);
  EXPECT_EQ(obstacle->mRigidbody.get(), body);
  EXPECT_EQ(obstacle->levelController.get(), lc);
  RunUntil(c.at - 2.0f * kStep);

  // From the side, two steps from touching, slowly.
  Launch(*striker, At() + Vec3(0, 0, 1.0f + 0.5f + 0.02f), Vec3(0, 0, -0.5f));
  // The charge reads the displacement sampled before the step that strikes.
  float before = glm::length(obstacle->velocity), atStrike = -1.0f;
  for (int i = 0; i < 10; ++i) {
    Tick(1, kStep);
    if (atStrike < 0.0f && !mover->running) atStrike = before;
    before = glm::length(obstacle->velocity);
  }
  // Out of the way again, before any second touch could count.
  striker->transform().SetPosition(Vec3(0, 0.5f, 40));
  striker->GetComponent<host::Rigidbody>()->SetVelocity(Vec3(0.0f));
  EXPECT_EQ(!mover->running, c.stops);
  if (c.charged) {
    ASSERT_GE(atStrike, 0.0f);
    EXPECT_GT(atStrike, 0.0f) << "it had moved since the last sample";
    EXPECT_EQ(lc->damageDone, static_cast<int>(atStrike * 5.0f * 100.0f)) << "displacement × mass × 100";
  } else {
    EXPECT_EQ(lc->damageDone, 0);
  }

  const Vec3 where = At();
  Tick(100, kStep);
  if (c.stops) EXPECT_EQ(At(), where) << "it never starts again";
  else EXPECT_GT(At().x, where.x) << "it drives on";
}

INSTANTIATE_TEST_SUITE_P(Strikes, VehicleStrikeTest, ::testing::ValuesIn(kStrikeCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

TEST_F(VehicleTest, AStandingVehicleChargesTheImpulseOfTheStrike) {
  Vehicle({Vec3(0, 0.5f, 0), Vec3(0.01f, 0.5f, 0), Vec3(50, 0.5f, 0)}, false, 0.1f);
  mover->waitAtWaypoint = true;
  mover->waypointToWaitAt = 1;
  mover->timeToWait = 100.0f;
  host::Object* striker = Box("Striker", "Grabbable", Vec3(0, 0.5f, 30), Vec3(1), 20.0f);
  StartLevel();
  RunUntil(1.5f);
  ASSERT_EQ(glm::length(obstacle->velocity), 0.0f) << "waiting at waypoint 1";
  Launch(*striker, At() + Vec3(0, 0, 1.52f), Vec3(0, 0, -2.0f));
  ASSERT_TRUE(TickUntil([&] { return !mover->running; }, 20));
  EXPECT_GT(lc->damageDone, 2000) << "impulse about 20 kg × 2 m/s, × 100";
  EXPECT_LT(lc->damageDone, 8000);
}

TEST_F(VehicleTest, TheLevelEndingStopsTheVehicle) {
  Vehicle({Vec3(0, 0.5f, 0), Vec3(100, 0.5f, 0)}, false, 0.1f);
  StartLevel();
  Tick(10, jibtest::kFrame);
  ASSERT_TRUE(mover->running);
  lc->LostGrabbable();  // the level is lost: it stops running
  Tick(2, jibtest::kFrame);
  EXPECT_FALSE(lc->running);
  EXPECT_FALSE(mover->running);
  const Vec3 where = At();
  Tick(30, jibtest::kFrame);
  EXPECT_EQ(At(), where);
}

TEST_F(VehicleTest, AMoverWithoutWaypointsLogsAndStaysPut) {
  host::LogCapture log;
  host::Object* car = Box("Car", "Untagged", Vec3(3, 0.5f, 0), Vec3(1), 5.0f);
  car->GetComponent<host::Rigidbody>()->isKinematic = true;
  auto* empty = car->AddComponent<SimpleWaypointMover>();
  empty->speed = 0.1f;
  StartLevel();
  Tick(20, jibtest::kFrame);
  EXPECT_FALSE(empty->running);
  EXPECT_EQ(car->transform().position(), Vec3(3, 0.5f, 0));
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "has no waypoints"));
}

// ---------------------------------------------------------------- the looping train template

struct LoopCase {
  const char* what;
  bool grabbed;  // the barrel hangs on the hook when the train loops
};

constexpr LoopCase kLoopCases[] = {
    // what                                   grabbed
    {"a free barrel rides back to the start", false},
    {"a barrel on the hook stays behind",     true},
};

class TrainLoopTest : public VehicleTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TrainLoopTest, TheLoopingTrainTakesItsFreeLoadBackToTheStart) {
  const LoopCase& c = GetParam();
  host::Object* line = Spawn("Prefabs/Scenery/Train", Vec3(0, 0, 0));
  ASSERT_NE(line, nullptr);
  host::Object* train = Child(*line, "Train");
  auto* trainMover = train->GetComponent<SimpleWaypointMover>();
  ASSERT_NE(trainMover, nullptr);
  ASSERT_TRUE(trainMover->train && trainMover->loopToStart);
  // A barrel on the flatbed, behind the locomotive.
  host::Object* barrel = Spawn("Prefabs/Barrel", Vec3(-21, 1.25f + 0.6f, 0));
  ASSERT_NE(barrel, nullptr);
  auto* load = barrel->GetComponent<Grabbable>();
  StartLevel();

  // Stop0 → Stop1 (a pause) → Stop2, watching the barrel ride along.
  Vec3 offset{0.0f};
  bool looped = false;
  int frames = 0;
  Vec3 trainBefore{0.0f};
  while (frames++ < 3000) {
    trainBefore = train->transform().position();
    offset = barrel->transform().position() - trainBefore;
    if (trainMover->currentWaypointTarget == 2 && trainBefore.x > 19.9f) load->isGrabbed = c.grabbed;
    const int target = trainMover->currentWaypointTarget;
    Tick(1, kStep);
    if (target == 2 && trainMover->currentWaypointTarget == 0) {
      looped = true;
      break;
    }
  }
  ASSERT_TRUE(looped) << "the train reached Stop2 and looped";
  EXPECT_GT(trainBefore.x, 19.9f);
  EXPECT_NEAR(offset.x, -1.0f, 0.3f) << "the barrel rode the whole way on the flatbed";
  EXPECT_NEAR(offset.y, 1.85f, 0.05f);

  const Vec3 trainNow = train->transform().position();
  EXPECT_NEAR(trainNow.x, -20.0f, 1e-4f) << "the train jumped back to Stop0";
  EXPECT_EQ(barrel->transform().parent(), nullptr) << "the barrel is not left parented to the train";
  if (!c.grabbed) {
    EXPECT_LT(glm::distance(barrel->transform().position() - trainNow, offset), 5e-3f) << "the barrel jumped with it";
    EXPECT_EQ(trainMover->loadGrabbable.get(), &barrel->transform());
  } else {
    EXPECT_GT(barrel->transform().position().x, 18.0f) << "the barrel stayed where it was";
    EXPECT_FALSE(trainMover->loadGrabbable);
  }

  // Off again towards Stop1, the free barrel still on board.
  load->isGrabbed = false;
  Tick(300, kStep);
  EXPECT_GT(train->transform().position().x, -15.0f);
  if (!c.grabbed) {
    EXPECT_NEAR(barrel->transform().position().x - train->transform().position().x, offset.x, 0.3f);
    EXPECT_GT(barrel->transform().position().y, 1.7f) << "still on the flatbed";
  }
  EXPECT_TRUE(trainMover->running) << "riding on it is no strike";
}

INSTANTIATE_TEST_SUITE_P(Loop, TrainLoopTest, ::testing::ValuesIn(kLoopCases),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

}  // namespace
