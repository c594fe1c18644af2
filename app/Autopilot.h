#pragma once
// Autopilot: plays the level of the play scene as a player does. Each frame, before the runtime's
// tick, Step() reads the scene and sets the three control axes ("Yaw", "Trolley", "Pulley"); it
// presses on-screen buttons by clicking them by name (the grab button, the rank-up panel's next
// control). It never moves a body or a transform itself.
//
// For each zone in objective order it lifts the hook clear of everything standing on the site,
// runs the trolley and slews the boom over the needed load's grab point, damps the sway, lowers
// slowly until the grab is offered, grabs, lifts clear again, carries the load over the zone,
// damps the sway, sets the load down gently and lets go, then moves on.
//
// The crane's controls are exclusive: the boom slews only while the trolley input stays at or
// under the crane's trolley-only cutoff, and the trolley moves only when the boom does not; the
// trolley stops dead the moment its input ends. So moves are made one axis at a time.
//
// JIB_AUTOPILOT_DEBUG=1 in the environment logs the steering figures twice a second.

#include <string>

#include "engine/core/Math.h"

namespace host {
class Runtime;
class Rigidbody;
class Transform;
}  // namespace host
class CraneController;
class DropTarget;
class Grabbable;
class Grabber;
class LevelController;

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
  bool Read(Scene& s) const;
  void SetAxes(float yaw, float trolley, float pulley);
  void Enter(Phase p);

  // The highest top of everything solid on the site that a carried load or the hook could meet,
  // leaving out the crane, the load being carried and the level's ground.
  // With `near`, only what stands within `radius` of that point counts.
  float ObstacleTop(const Scene& s, const Grabbable* carried, const host::Vec3* near = nullptr, float radius = 0.0f) const;
  // The height to carry the hook at on the way to `target`: clear of everything on the site while
  // far, then down to just over what stands near the target. `hang` is how far the lowest hanging
  // point is under the hook.
  float TravelHeight(const Scene& s, const Grabbable* carried, const host::Vec3& target, float hang) const;
  // Drives the trolley and the boom so the hook comes over `target` (x, z), damping its swing;
  // the vertical is left to the caller. True once the hook hangs still over it.
  // Slew input (in the angle's sense) that holds the boom's turn at wantedRate, rad/s.
  float SlewInput(const Scene& s, float wantedRate, float angleRate) const;
  bool Steer(const Scene& s, const host::Vec3& target, float tolerance);
  // Hoist input to bring the height `now` to `goal` (positive reels in), slow near the goal.
  float Hoist(const Scene& s, float now, float goal, float slow) const;
  // The next zone in objective order not yet completed, or -1.
  int NextJob(const Scene& s) const;
  bool Click(const std::string& name) const;

  host::Runtime& runtime_;
  Phase phase_ = Phase::Waiting;
  int job_ = -1;
  float phaseTime_ = 0.0f;   // seconds of scaled time in the current phase
  float stillTime_ = 0.0f;   // seconds the hook has hung still over the steering target
  float restTime_ = 0.0f;    // seconds the lowered load has stopped sinking
  float yaw_ = 0.0f, trolley_ = 0.0f, pulley_ = 0.0f;
  float slewRate_ = 0.0f;      // the planned angle rate of the current slew, rad/s
  float trolleyInput_ = 0.0f;  // the size of the current trolley run's input
  bool slewing_ = false;      // the current horizontal move is a slew (else a trolley run)
  float clickWait_ = 0.0f;    // seconds before the next click may be tried
  bool pressedRankUp_ = false;
};
