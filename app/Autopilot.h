#pragma once
// Autopilot: plays the level of the play scene as a player does. Each frame, before the runtime's
// tick, Step() reads the scene and sets the three control axes ("Yaw", "Trolley", "Pulley"); it
// presses on-screen buttons by clicking them by name (the grab button, the rank-up panel's next
// control). It never moves a body or a transform itself.
//
// For each zone in objective order it lifts the hook clear of whatever stands along its way,
// runs the trolley and slews the boom over the needed load's grab point, damps the sway, lowers
// slowly until the grab is offered, grabs, lifts clear of the way to the zone, carries the load
// over the zone, damps the sway, sets the load down gently and lets go, then moves on.
//
// The way is the pair of paths a move can take (slew first or trolley first), widened by the
// swing and the size of what hangs; everything solid within it (buildings, roofs and their props,
// structures, other loads) is cleared by a margin, and anything that drives about is cleared
// wherever it stands. As the way ahead shrinks, the hook comes down to what is left of it.
//
// A load standing on a train's flatbed is met at the train's station: the hook waits over the
// spot where the load stops, and comes down only when the train stands there with time enough
// left to grab and lift. A load inside a rotator volume is held off the ground until the volume
// has turned it back to its starting heading.
//
// The crane's controls are exclusive: the boom slews only while the trolley input stays at or
// under the crane's trolley-only cutoff, and the trolley moves only when the boom does not; the
// trolley stops dead the moment its input ends. So moves are made one axis at a time, each shaped
// so it leaves little swing behind (see Move), and the swing that is left is damped over the
// target before the hook goes down. The hoist waits while a move changes speed.
//
// JIB_AUTOPILOT_DEBUG=1 in the environment logs the steering figures twice a second.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Bounds.h"
#include "game/SwayDamper.h"

namespace host {
class BoxCollider;
class Runtime;
class Rigidbody;
class Transform;
}  // namespace host
class CraneController;
class DropTarget;
class Grabbable;
class Grabber;
class LevelController;
class SimpleWaypointMover;
class SwayAssist;

class Autopilot {
 public:
  enum class Phase { Waiting, ClearHook, ToLoad, Descend, Grab, Lift, ToZone, Lower, Release, Done };

  explicit Autopilot(host::Runtime& runtime) : runtime_(runtime) {}

  // Sets the axes for the coming frame (and presses buttons). Call once per frame, before Tick.
  void Step();

  Phase phase() const { return phase_; }
  static const char* PhaseName(Phase p);
  // The zone being worked on (its index in objective order), -1 when none.
  int job() const { return job_; }

 private:
  struct Scene {
    LevelController* level = nullptr;
    CraneController* crane = nullptr;
    Grabber* grabber = nullptr;
    host::Rigidbody* boom = nullptr;
    host::Rigidbody* trolley = nullptr;
    host::Rigidbody* hook = nullptr;
  };
  // Something solid on the site; a vehicle's parts count wherever the vehicle goes.
  struct Obstacle {
    host::Bounds box;
    bool moving = false;
  };
  // A load standing on a train's flatbed.
  struct Ride {
    const SimpleWaypointMover* train = nullptr;
    host::Vec3 station{0.0f};  // where the load's grab point comes to rest at the train's station
  };

  // The level's controller, crane and sway assist, looked up again only when the level changes.
  bool Read(Scene& s);
  // Every box collider and train of the loaded scenes (active or not), in the finders' order,
  // gathered again only when objects or components have been added since.
  void GatherSite();
  void SetAxes(float yaw, float trolley, float pulley);
  void Enter(Phase p);

  // Everything solid on the site that a carried load or the hook could meet, leaving out the
  // crane, the load being carried and the level's ground.
  const std::vector<Obstacle>& Obstacles(const Scene& s, const Grabbable* carried);
  // The highest top of the obstacles within `margin` of either way from `from` to `to` around
  // the mast (slew then trolley, or trolley then slew), and of every vehicle.
  float WayTop(const Scene& s, const std::vector<Obstacle>& obstacles, const host::Vec3& from, const host::Vec3& to,
               float margin);
  // The hook height that carries what hangs lowest (`hang` under the hook) over the way to
  // `target` and no lower than the approach height over the target itself.
  float TravelHeight(const Scene& s, const std::vector<Obstacle>& obstacles, const host::Vec3& target, float hang,
                     float margin);
  // The train whose flatbed the load stands on, if any (and where the load stops at its station).
  bool RideOf(const Grabbable& load, Ride& ride);
  // The train stands at its station: true, with the seconds it will still wait there.
  static bool AtStation(const SimpleWaypointMover& train, float& timeLeft);
  // Drives the trolley and the boom so the hook comes over `target` (x, z), damping its swing;
  // the vertical is left to the caller. True once the hook hangs still over it.
  bool Steer(const Scene& s, const host::Vec3& target, float tolerance);
  // Hoist input to bring the height `now` to `goal` (positive reels in), slow near the goal.
  float Hoist(const Scene& s, float now, float goal, float slow) const;
  // The next zone in objective order not yet completed, or -1.
  int NextJob(const Scene& s) const;
  bool Click(const std::string& name) const;

  host::Runtime& runtime_;
  host::Ref<LevelController> level_;
  host::Ref<CraneController> crane_;
  host::Ref<SwayAssist> assist_;
  std::vector<host::Ref<host::BoxCollider>> siteBoxes_;
  std::vector<host::Ref<SimpleWaypointMover>> siteTrains_;
  std::uint64_t siteEpoch_ = 0;  // Object::ContentsEpoch() when they were gathered
  // Kept from frame to frame so a steady frame allocates nothing.
  std::vector<Obstacle> obstacles_;
  std::vector<host::Vec3> way_;
  Phase phase_ = Phase::Waiting;
  int job_ = -1;
  float phaseTime_ = 0.0f;   // seconds of scaled time in the current phase
  float stillTime_ = 0.0f;   // seconds the hook has hung still over the steering target
  float restTime_ = 0.0f;    // seconds the lowered load has stopped sinking
  float yaw_ = 0.0f, trolley_ = 0.0f, pulley_ = 0.0f;
  // One horizontal move along one axis (a slew or a trolley run), shaped so it leaves little
  // swing behind: half speed for half a swing period, full speed, and half speed for the last
  // half period. The swing the first speed step sets off is undone by the second, half a period
  // later, and the same at the finish.
  struct Move {
    enum Stage { None, Start, Cruise, Finish, Stop } stage = None;
    float cruise = 0.0f;  // full speed: rad/s for a slew, m/s for a trolley run
    float period = 0.0f;  // the swing period the current half-speed stretch is timed to
    float timer = 0.0f;   // seconds into the current half-speed stretch
    float sign = 1.0f;    // the direction of the move
  };
  // A move over `distance` at no more than `fastest`.
  static Move Plan(float distance, float fastest, float period, float sign);
  // Advances a move with `left` still to go (in the move's unit, positive ahead); the speed to
  // hold this frame along the move's direction, 0 once it is time to stop.
  float Shape(Move& m, float left, float period) const;
  // A move is changing speed: the swing period must hold still, so the hoist waits.
  bool Shaping() const {
    auto changing = [](const Move& m) { return m.stage != Move::None && m.stage != Move::Cruise; };
    return changing(slew_) || changing(run_);
  }

  Move slew_, run_;
  SwayDamper damper_;  // the swing left over a target
  float clickWait_ = 0.0f;     // seconds before the next click may be tried
  bool pressedRankUp_ = false;
  bool warnedNoStation_ = false;
};
