#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/EventSystem.h"
#include "game/CraneController.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/Grabber.h"
#include "game/LevelController.h"

namespace {

using host::Vec3;

constexpr float kPi = 3.14159265f;

// Headroom over the highest obstacle for whatever hangs lowest (the hook, or the load under it).
constexpr float kClearance = 2.0f;
// The hook's lowest point under its origin (the tip under the block).
constexpr float kHookDrop = 1.1f;
// The hook never comes closer to the trolley than this: the sway of a short cable is violent.
constexpr float kShortestCable = 3.0f;
// Within this horizontal distance of its target the hook comes down to just over what stands there
// (and no lower than kApproachHeight over the target itself).
constexpr float kApproachRadius = 4.0f;
constexpr float kApproachHeight = 2.5f;
// How close over its target the hook must hang to grab or to set down.
constexpr float kGrabTolerance = 0.35f;
constexpr float kDropTolerance = 0.5f;
// A hook counts as hanging still under these (relative to the trolley: metres and metres/second).
constexpr float kStillOffset = 0.35f;
constexpr float kStillSpeed = 0.3f;
constexpr float kStillSeconds = 0.2f;
// Slew profile: the highest rate and the deceleration planned for (the boom's motor brakes harder).
constexpr float kMaxSlewRate = 0.16f;  // rad/s
// Input over the deadzone per rad/s of slew held against the angular drag (measured on the shipped crane).
constexpr float kSlewInputPerRate = 3.1f;
// Giving up on a phase that goes nowhere: start the job again from a clear hook.
constexpr float kPhaseTimeout = 90.0f;

Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }
float Wrap(float a) {
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  return a;
}
float Clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }
// An input of at least `floor` in the direction of v, or nothing for a negligible v.
float AtLeast(float v, float floor, float negligible) {
  if (std::fabs(v) < negligible) return 0.0f;
  return std::copysign(std::max(std::fabs(v), floor), v);
}

// The lowest point of a load's solid shapes.
float BottomOf(const Grabbable& load) {
  float bottom = load.transform().position().y;
  for (const host::BoxCollider* c : load.gameObject().GetComponentsInChildren<host::BoxCollider>())
    if (!c->isTrigger) bottom = std::min(bottom, c->bounds().min().y);
  return bottom;
}

}  // namespace

const char* Autopilot::PhaseName(Phase p) {
  switch (p) {
    case Phase::Waiting: return "waiting";
    case Phase::ClearHook: return "clear-hook";
    case Phase::ToLoad: return "to-load";
    case Phase::Descend: return "descend";
    case Phase::Grab: return "grab";
    case Phase::Lift: return "lift";
    case Phase::ToZone: return "to-zone";
    case Phase::Lower: return "lower";
    case Phase::Release: return "release";
    case Phase::Done: return "done";
  }
  return "?";
}

bool Autopilot::Read(Scene& s) const {
  s.level = runtime_.FindObjectOfType<LevelController>();
  s.crane = runtime_.FindObjectOfType<CraneController>();
  if (!s.level || !s.crane) return false;
  s.grabber = s.crane->grabber.get();
  s.boom = s.crane->boomRigidbody.get();
  s.trolley = s.crane->trolleyRigidbody.get();
  s.hook = s.grabber ? s.grabber->hookObjectRigidbody.get() : nullptr;
  return s.grabber && s.boom && s.trolley && s.hook;
}

void Autopilot::SetAxes(float yaw, float trolley, float pulley) {
  yaw_ = yaw;
  trolley_ = trolley;
  pulley_ = pulley;
  host::InputState& in = runtime_.input();
  in.SetAxis("Yaw", yaw);
  in.SetAxis("Trolley", trolley);
  in.SetAxis("Pulley", pulley);
}

void Autopilot::Enter(Phase p) {
  if (p != phase_) host::log::Info("Autopilot: {} (zone {}) at {:.1f} s", PhaseName(p), job_, runtime_.time().time - runtime_.time().sceneLoadTime);
  phase_ = p;
  phaseTime_ = 0.0f;
  stillTime_ = 0.0f;
  restTime_ = 0.0f;
}

bool Autopilot::Click(const std::string& name) const { return host::EventSystem::Current().Click(name); }

int Autopilot::NextJob(const Scene& s) const {
  for (std::size_t i = 0; i < s.level->targets.size(); ++i) {
    const DropTarget* zone = s.level->targets[i].get();
    if (zone && !zone->completed && zone->neededObject) return static_cast<int>(i);
  }
  return -1;
}

float Autopilot::ObstacleTop(const Scene& s, const Grabbable* carried, const Vec3* near, float radius) const {
  const host::Transform& crane = s.crane->transform();
  float top = 0.0f;
  for (const host::BoxCollider* c : runtime_.FindObjectsOfType<host::BoxCollider>()) {
    if (c->isTrigger || !c->enabled() || !c->gameObject().activeInHierarchy()) continue;
    const host::Transform& t = c->transform();
    if (t.IsChildOf(crane)) continue;
    if (carried && t.IsChildOf(carried->transform())) continue;
    const host::Bounds b = c->bounds();
    if (near) {
      // Only what stands within `radius` of the point (horizontally) counts.
      const Vec3 closest = glm::clamp(*near, b.min(), b.max());
      if (glm::length(Flat(closest - *near)) > radius) continue;
    }
    // The ground and anything as wide as the site are what things stand on, not obstacles.
    if (b.extents.x > 40.0f && b.extents.z > 40.0f) continue;
    top = std::max(top, b.max().y);
  }
  return top;
}

float Autopilot::TravelHeight(const Scene& s, const Grabbable* carried, const Vec3& target, float hang) const {
  const float highest = s.trolley->transform().position().y - kShortestCable;
  const float far = glm::length(Flat(target - s.hook->transform().position()));
  const float overSite = ObstacleTop(s, carried) + kClearance + hang;
  if (far > kApproachRadius) return std::min(overSite, highest);
  const float overTarget =
      std::max(ObstacleTop(s, carried, &target, kApproachRadius) + kClearance, target.y + kApproachHeight) + hang;
  return std::min(overTarget, highest);
}

float Autopilot::Hoist(const Scene& s, float now, float goal, float slow) const {
  // Positive input reels in unless the player's reverse-hoist setting flips it.
  const float sense = s.crane->reverseHoist ? -1.0f : 1.0f;
  const float gap = goal - now;
  if (std::fabs(gap) < 0.05f) return 0.0f;
  const float speed = std::clamp(std::fabs(gap) / std::max(slow, 0.1f), 0.25f, 1.0f);
  return sense * std::copysign(speed, gap);
}

float Autopilot::SlewInput(const Scene& s, float wantedRate, float angleRate) const {
  // The boom's motor brakes it all the time with its full force; the input's torque must beat that
  // and the angular drag before the boom turns: a feed-forward for the wanted rate, plus feedback.
  if (std::fabs(wantedRate) < 1e-3f) return 0.0f;
  const float holdRate = s.crane->yawDeadzone + kSlewInputPerRate * std::fabs(wantedRate);
  return Clamp1(std::copysign(holdRate, wantedRate) + 8.0f * (wantedRate - angleRate));
}

bool Autopilot::Steer(const Scene& s, const Vec3& target, float tolerance) {
  const Vec3 pivot = Flat(s.boom->transform().position());
  const Vec3 trolleyAt = Flat(s.trolley->transform().position()) - pivot;
  const Vec3 hookAt = Flat(s.hook->transform().position()) - pivot;
  const Vec3 goal = Flat(target) - pivot;

  const float r = glm::length(trolleyAt);
  const float angle = std::atan2(trolleyAt.z, trolleyAt.x);
  const Vec3 radial = r > 1e-3f ? trolleyAt / r : Vec3(1, 0, 0);
  const Vec3 tangent(-radial.z, 0.0f, radial.x);  // the way the angle grows

  const float radialError = glm::length(goal) - r;
  const float angleError = Wrap(std::atan2(goal.z, goal.x) - angle);
  const float arcError = angleError * std::max(r, 1.0f);

  // The swing: the hook's offset from under the trolley and its speed relative to the trolley.
  const Vec3 sway = hookAt - trolleyAt;
  const Vec3 swayVelocity = Flat(s.hook->velocity() - s.trolley->velocity());
  const float swayRadial = glm::dot(sway, radial), swayTangent = glm::dot(sway, tangent);
  const float swayRadialSpeed = glm::dot(swayVelocity, radial);
  const float swayTangentSpeed = glm::dot(swayVelocity, tangent);

  // Positive yaw turns the boom about +y, which turns the angle measured here the other way.
  const float angleRate = -s.boom->angularVelocity().y;
  const float yawCut = s.crane->trolleyOnlyCutoff;

  const bool farAround = std::fabs(arcError) > tolerance * 0.6f;
  const bool farOut = std::fabs(radialError) > tolerance * 0.6f;
  float yaw = 0.0f, trolley = 0.0f;
  // Finish a slew once begun (the boom carries on turning while it brakes) before running the trolley.
  // The swing's period for the hanging length: a speed change spread over one period leaves no swing.
  const float hang = std::max(2.0f, s.trolley->transform().position().y - s.hook->transform().position().y + 1.0f);
  const float period = 2.0f * kPi * std::sqrt(hang / 9.81f);
  const float dt = runtime_.time().deltaTime;
  if (farAround && (slewing_ || !farOut || std::fabs(arcError) > std::fabs(radialError))) {
    slewing_ = true;
    // A trapezoid in angle rate: up to speed over one period, and down over one period.
    const float cruise = std::min(kMaxSlewRate, 3.0f / std::max(r, 1.0f));  // the hook at no more than 3 m/s
    const float accel = cruise / period;
    const float braking = std::sqrt(2.0f * accel * std::fabs(angleError));
    const float planned = std::copysign(std::min(cruise, braking), angleError);
    const float step = accel * dt;
    slewRate_ = std::clamp(planned, slewRate_ - step, slewRate_ + step);
    yaw = -SlewInput(s, slewRate_, angleRate);
  } else if (std::fabs(angleRate) * std::max(r, 1.0f) > 0.05f) {
    // Let the boom come to rest before the trolley moves (its input would be ignored anyway).
    slewRate_ = 0.0f;
    yaw = 0.0f;
  } else if (farOut) {
    slewing_ = false;
    slewRate_ = 0.0f;
    // Up to speed over one period; slow near the goal, since the trolley stops dead when its input
    // ends and the hook swings on.
    const float wanted = std::clamp(std::fabs(radialError) * 0.15f, s.crane->trolleyDeadzone + 0.04f, 1.0f);
    const float step = 1.0f / period * dt;
    trolleyInput_ = std::clamp(wanted, std::fabs(trolleyInput_) - step, std::fabs(trolleyInput_) + step);
    trolleyInput_ = std::max(trolleyInput_, s.crane->trolleyDeadzone + 0.04f);
    trolley = std::copysign(trolleyInput_, radialError);
  } else {
    slewing_ = false;
    slewRate_ = 0.0f;
    trolleyInput_ = 0.0f;
    // Over the target: damp the swing. Moving the trolley at a speed in proportion to the hook's
    // offset from under it (towards the hook) takes energy out of the swing; the boom does the same
    // across the jib. One at a time, the larger swing first.
    const float radialPush = swayRadial + 0.3f * radialError;
    const float tangentPush = swayTangent + 0.3f * arcError;
    if (std::fabs(radialPush) >= std::fabs(tangentPush)) {
      trolley = AtLeast(std::clamp(radialPush, -yawCut, yawCut), s.crane->trolleyDeadzone + 0.03f, 0.1f);
    } else if (std::fabs(tangentPush) > 0.1f) {
      yaw = -SlewInput(s, std::clamp(tangentPush, -1.0f, 1.0f) * 1.2f / std::max(r, 1.0f), angleRate);
    }
  }
  yaw_ = yaw;
  trolley_ = trolley;
  if (std::getenv("JIB_AUTOPILOT_DEBUG") && static_cast<int>(phaseTime_ * 60.0f) % 30 == 0)
    host::log::Info("steer r={:.2f} er={:.2f} ea={:.2f} rate={:.3f} sway=({:.2f},{:.2f}) swayv=({:.2f},{:.2f}) yaw={:.2f} trolley={:.2f}",
                    r, radialError, arcError, angleRate, swayRadial, swayTangent, swayRadialSpeed, swayTangentSpeed, yaw, trolley);

  const Vec3 hookOffset = Flat(target) - Flat(s.hook->transform().position());
  const bool still = glm::length(hookOffset) < tolerance && glm::length(sway) < kStillOffset &&
                     glm::length(swayVelocity) < kStillSpeed && std::fabs(angleRate) * r < 0.05f;
  stillTime_ = still ? stillTime_ + runtime_.time().deltaTime : 0.0f;
  return stillTime_ >= kStillSeconds;
}

void Autopilot::Step() {
  Scene s;
  if (!Read(s)) {
    SetAxes(0, 0, 0);
    return;
  }
  const float dt = runtime_.time().deltaTime;
  phaseTime_ += dt;
  clickWait_ = std::max(0.0f, clickWait_ - runtime_.time().unscaledDeltaTime);

  LevelController& lc = *s.level;
  if (lc.levelCompleted || lc.loseStarted || (!lc.running && phase_ != Phase::Waiting)) {
    if (phase_ != Phase::Done) Enter(Phase::Done);
    SetAxes(0, 0, 0);
    // A rank-up panel waits for its next control before the result panel counts up; the control
    // can be pressed once it has popped up to full size.
    const host::Object* next = runtime_.Find("RankUpNext");
    if (!pressedRankUp_ && next && next->activeInHierarchy() && next->transform().lossyScale().x > 0.9f &&
        clickWait_ <= 0.0f) {
      pressedRankUp_ = Click("RankUpNext");
      if (pressedRankUp_) host::log::Info("Autopilot: pressed RankUpNext");
      clickWait_ = 0.5f;
    }
    return;
  }
  if (phase_ == Phase::Waiting) {
    SetAxes(0, 0, 0);
    if (lc.running) Enter(Phase::ClearHook);
    return;
  }
  if (phaseTime_ > kPhaseTimeout) {
    host::log::Warning("Autopilot: {} made no progress in {} s; starting the zone again", PhaseName(phase_), kPhaseTimeout);
    if (s.grabber->holdingAThing) Click("GrabButton");
    Enter(Phase::ClearHook);
  }

  if (job_ < 0 || job_ >= static_cast<int>(lc.targets.size()) || !lc.targets[static_cast<std::size_t>(job_)] ||
      lc.targets[static_cast<std::size_t>(job_)]->completed) {
    const int next = NextJob(s);
    if (next != job_) {
      job_ = next;
      if (!s.grabber->holdingAThing && phase_ != Phase::ClearHook) Enter(Phase::ClearHook);
    }
  }
  if (job_ < 0) {
    SetAxes(0, 0, 0);
    return;
  }
  DropTarget& zone = *lc.targets[static_cast<std::size_t>(job_)];
  Grabbable& load = *zone.neededObject;
  const Vec3 hookPos = s.hook->transform().position();
  const float trolleyY = s.trolley->transform().position().y;
  const float highestHook = trolleyY - kShortestCable;
  host::Transform* grabPoint = load.hookTransform.get();
  const bool carrying = s.grabber->holdingAThing && s.grabber->currentHitGrabbable.get() == &load;

  float yaw = 0, trolley = 0, pulley = 0;
  switch (phase_) {
    case Phase::ClearHook: {
      if (s.grabber->holdingAThing && !carrying) {
        // Something else came up on the hook: put it back down where it is.
        Click("GrabButton");
        break;
      }
      if (carrying) {
        Enter(Phase::Lift);
        break;
      }
      const float safe = std::min(ObstacleTop(s, nullptr) + kClearance + kHookDrop, highestHook);
      pulley = Hoist(s, hookPos.y, safe, 2.0f);
      if (hookPos.y > safe - 0.5f) Enter(Phase::ToLoad);
      break;
    }
    case Phase::ToLoad: {
      if (!grabPoint) {
        host::log::Error("Autopilot: load '{}' has no grab point; zone {} is skipped", load.gameObject().name, job_);
        job_ = -1;
        break;
      }
      pulley = Hoist(s, hookPos.y, TravelHeight(s, nullptr, grabPoint->position(), kHookDrop), 2.0f);
      const bool over = Steer(s, grabPoint->position(), kGrabTolerance);
      yaw = yaw_;
      trolley = trolley_;
      if (over) Enter(Phase::Descend);
      break;
    }
    case Phase::Descend: {
      if (!grabPoint) break;
      Steer(s, grabPoint->position(), kGrabTolerance);
      yaw = yaw_;
      trolley = trolley_;
      const float goal = grabPoint->position().y + 0.2f;
      const float gap = hookPos.y - goal;
      // Fast while far above, then slowly: the grab is offered only to a hook that has slowed.
      pulley = -(gap > 2.0f ? 1.0f : 0.3f) * (s.crane->reverseHoist ? -1.0f : 1.0f);
      if (s.grabber->hitAThing && s.grabber->currentHitGrabbable.get() == &load) {
        pulley = 0.0f;
        Enter(Phase::Grab);
      } else if (gap < -0.8f) {
        host::log::Info("Autopilot: the hook passed the grab point without an offer; trying again");
        Enter(Phase::ClearHook);
      }
      break;
    }
    case Phase::Grab: {
      if (carrying) {
        Enter(Phase::Lift);
        break;
      }
      if (!s.grabber->hitAThing) {
        Enter(Phase::Descend);
        break;
      }
      if (clickWait_ <= 0.0f) {
        Click("GrabButton");
        clickWait_ = 0.25f;
      }
      break;
    }
    case Phase::Lift: {
      if (!carrying) {
        Enter(Phase::ClearHook);
        break;
      }
      const float loadBottom = BottomOf(load);
      const float hang = hookPos.y - loadBottom;
      const float safe = std::min(ObstacleTop(s, &load) + kClearance + hang, highestHook);
      pulley = Hoist(s, hookPos.y, safe, 2.0f);
      if (hookPos.y > safe - 0.3f) Enter(Phase::ToZone);
      break;
    }
    case Phase::ToZone: {
      if (!carrying) {
        Enter(Phase::ClearHook);
        break;
      }
      const float loadBottom = BottomOf(load);
      pulley = Hoist(s, hookPos.y, TravelHeight(s, &load, zone.transform().position(), hookPos.y - loadBottom), 2.0f);
      const bool over = Steer(s, zone.transform().position(), kDropTolerance);
      yaw = yaw_;
      trolley = trolley_;
      if (over) Enter(Phase::Lower);
      break;
    }
    case Phase::Lower: {
      if (!carrying) {
        Enter(Phase::ClearHook);
        break;
      }
      Steer(s, zone.transform().position(), kDropTolerance);
      yaw = yaw_;
      trolley = trolley_;
      const float loadBottom = BottomOf(load);
      const float height = loadBottom - zone.transform().position().y;
      const float down = height > 2.0f ? 1.0f : height > 0.7f ? 0.4f : 0.25f;
      pulley = -down * (s.crane->reverseHoist ? -1.0f : 1.0f);
      // Resting on the ground: the cable pays out and the load no longer sinks.
      const bool resting = height < 0.4f && std::fabs(load.gameObject().GetComponent<host::Rigidbody>()->velocity().y) < 0.05f;
      restTime_ = resting ? restTime_ + dt : 0.0f;
      if (restTime_ > 0.3f) {
        pulley = 0.0f;
        Enter(Phase::Release);
      }
      break;
    }
    case Phase::Release: {
      if (!s.grabber->holdingAThing) {
        Enter(Phase::ClearHook);
        break;
      }
      if (clickWait_ <= 0.0f) {
        Click("GrabButton");
        clickWait_ = 0.25f;
      }
      break;
    }
    case Phase::Waiting:
    case Phase::Done: break;
  }
  SetAxes(yaw, trolley, pulley);
}
