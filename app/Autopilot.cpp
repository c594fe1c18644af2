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
#include "game/LevelOutcome.h"
#include "game/SceneNames.h"
#include "game/SwayCoach.h"
#include "game/SwayDamper.h"
#include "game/scenery/SimpleWaypointMover.h"

namespace {

using host::Vec3;

constexpr float kPi = 3.14159265f;

// Headroom over the highest obstacle for whatever hangs lowest (the hook, or the load under it).
constexpr float kClearance = 2.0f;
// The hook's lowest point under its origin (the tip under the block).
constexpr float kHookDrop = 1.1f;
// The hook never comes closer to the trolley than this: the sway of a short cable is violent.
constexpr float kShortestCable = 3.0f;
// How far to either side of its way a hanging load may swing, beyond its own half-width.
constexpr float kSwingMargin = 2.5f;
// The hook comes down no lower than this over its target before the final descent.
constexpr float kApproachHeight = 2.5f;
// How close over its target the hook must hang to grab (the hook's trigger meets a grab point's up
// to about 0.9 m off centre) and to set down (what the zone's size leaves, within these bounds).
constexpr float kGrabTolerance = 0.6f;
constexpr float kDropToleranceMin = 0.3f;
constexpr float kDropToleranceMax = 1.0f;
// Room kept in a zone for the swing left when the load is lowered.
constexpr float kDropSwing = 0.35f;
// A hook counts as hanging still under these (relative to the trolley: metres and metres/second).
constexpr float kStillOffset = 0.35f;
constexpr float kStillSpeed = 0.3f;
constexpr float kStillSeconds = 0.2f;
// Slew profile: the highest boom rate, and the highest speed of the hook along its arc.
constexpr float kMaxSlewRate = 0.16f;  // rad/s
constexpr float kMaxArcSpeed = 3.5f;   // m/s
constexpr float kTrolleySpeedPerInput = SwayDamper::kTrolleySpeedPerInput;
// Descent onto a grab point: fast until this far above it, then slowly enough for the grab offer.
constexpr float kSlowDescent = 1.8f;
constexpr float kSlowDescentInput = 0.3f;
constexpr float kHoistSpeed = 1.25f;  // m/s at full input
// Seconds a train must still stand at its station, beyond the descent, to grab and lift off it.
constexpr float kStationSpare = 2.5f;
// A load inside a rotator volume is held off the ground until its heading is this close (degrees).
constexpr float kStraightDegrees = 3.0f;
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

// The box colliders of an object, in order, without gathering them into a list.
template <class F>
void ForEachBox(const host::Object& o, F&& f) {
  const host::TypeInfo& box = host::BoxCollider::StaticType();
  for (const auto& c : o.components())
    if (c->typeInfo().IsA(box)) f(static_cast<const host::BoxCollider&>(*c));
}
// The same for the object and its active descendants, in GetComponentsInChildren's order.
template <class F>
void ForEachBoxBelow(const host::Object& o, F&& f) {
  if (!o.activeInHierarchy()) return;
  ForEachBox(o, f);
  for (const host::Transform* child : o.transform().children()) ForEachBoxBelow(child->gameObject(), f);
}

// What FindObjectOfType would still return: enabled, active and not on its way out.
bool Findable(const host::Component* c) {
  return c && c->enabled() && c->gameObject().activeInHierarchy() && !c->gameObject().pendingDestroy();
}

// The lowest point of a load's solid shapes.
float BottomOf(const Grabbable& load) {
  float bottom = load.transform().position().y;
  ForEachBoxBelow(load.gameObject(), [&](const host::BoxCollider& c) {
    if (!c.isTrigger) bottom = std::min(bottom, c.bounds().min().y);
  });
  return bottom;
}
// Half the widest horizontal extent of a load's solid shapes, from its centre.
float HalfWidthOf(const Grabbable& load) {
  const Vec3 centre = load.transform().position();
  float half = 0.5f;
  ForEachBoxBelow(load.gameObject(), [&](const host::BoxCollider& c) {
    if (c.isTrigger) return;
    const host::Bounds b = c.bounds();
    half = std::max({half, std::fabs(b.max().x - centre.x), std::fabs(b.min().x - centre.x),
                     std::fabs(b.max().z - centre.z), std::fabs(b.min().z - centre.z)});
  });
  return half;
}
// Heading about the vertical, radians.
float YawOf(const host::Quat& q) {
  const Vec3 f = q * Vec3(0.0f, 0.0f, 1.0f);
  return std::atan2(f.x, f.z);
}
// Horizontal distance from p to a box.
float FlatDistance(const Vec3& p, const host::Bounds& b) {
  const float dx = std::max({b.min().x - p.x, 0.0f, p.x - b.max().x});
  const float dz = std::max({b.min().z - p.z, 0.0f, p.z - b.max().z});
  return std::sqrt(dx * dx + dz * dz);
}

// How far off the zone's centre the load may be set down with every one of its detection
// volumes still inside the zone, less the room a leftover swing needs.
float DropTolerance(const DropTarget& zone, const Grabbable& load) {
  const host::BoxCollider* box = nullptr;
  ForEachBox(zone.gameObject(), [&](const host::BoxCollider& c) {
    if (c.isTrigger) box = &c;
  });
  if (!box) return kDropToleranceMin;
  const host::Transform& z = zone.transform();
  const Vec3 centre = load.transform().position();
  float slack = std::min(box->size.x, box->size.z) * 0.5f;
  for (const host::Ref<host::Object>& volume : load.colliders) {
    if (!volume) continue;
    const host::BoxCollider* d = volume->GetComponent<host::BoxCollider>();
    const float half = d ? 0.5f * std::max(d->size.x, d->size.z) : 0.2f;
    const Vec3 off = z.InverseTransformDirection(volume->transform().position() - centre);
    slack = std::min({slack, 0.5f * box->size.x - std::fabs(off.x) - half, 0.5f * box->size.z - std::fabs(off.z) - half});
  }
  return std::clamp(slack - kDropSwing, kDropToleranceMin, kDropToleranceMax);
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

bool Autopilot::Read(Scene& s) {
  if (!Findable(level_.get()) || !Findable(crane_.get())) {
    level_ = runtime_.FindObjectOfType<LevelController>();
    crane_ = runtime_.FindObjectOfType<CraneController>();
    // The assist is looked for switched off too: it may be switched on again later.
    assist_ = nullptr;
    for (host::Scene* scene : {&runtime_.activeScene(), &runtime_.keptScene()})
      for (const auto& o : scene->objects())
        if (SwayAssist* a = o->GetComponent<SwayAssist>(); a && !assist_) assist_ = a;
  }
  s.level = level_.get();
  s.crane = crane_.get();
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
  // A move belongs to the phase that planned it (its target); a new phase plans its own.
  slew_ = Move{};
  run_ = Move{};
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

void Autopilot::GatherSite() {
  if (siteEpoch_ == host::Object::ContentsEpoch()) return;
  siteEpoch_ = host::Object::ContentsEpoch();
  siteBoxes_.clear();
  siteTrains_.clear();
  const host::TypeInfo& train = SimpleWaypointMover::StaticType();
  for (host::Scene* scene : {&runtime_.activeScene(), &runtime_.keptScene()})
    for (const auto& o : scene->objects()) {
      ForEachBox(*o, [&](const host::BoxCollider& c) { siteBoxes_.emplace_back(const_cast<host::BoxCollider*>(&c)); });
      for (const auto& c : o->components())
        if (c->typeInfo().IsA(train)) siteTrains_.emplace_back(static_cast<SimpleWaypointMover*>(c.get()));
    }
}

const std::vector<Autopilot::Obstacle>& Autopilot::Obstacles(const Scene& s, const Grabbable* carried) {
  const host::Transform& crane = s.crane->transform();
  std::vector<Obstacle>& out = obstacles_;
  out.clear();
  GatherSite();
  for (const host::Ref<host::BoxCollider>& ref : siteBoxes_) {
    const host::BoxCollider* c = ref.get();
    if (!Findable(c) || c->isTrigger) continue;
    const host::Transform& t = c->transform();
    if (t.IsChildOf(crane)) continue;
    if (carried && t.IsChildOf(carried->transform())) continue;
    const host::Bounds b = c->bounds();
    // The ground and anything as wide as the site are what things stand on, not obstacles.
    if (b.extents.x > 40.0f && b.extents.z > 40.0f) continue;
    out.push_back({b, c->gameObject().GetComponentInParent<SimpleWaypointMover>() != nullptr});
  }
  return out;
}

float Autopilot::WayTop(const Scene& s, const std::vector<Obstacle>& obstacles, const Vec3& from, const Vec3& to,
                        float margin) {
  // Points along both ways round the mast, a metre or so apart.
  const Vec3 pivot = Flat(s.boom->transform().position());
  const Vec3 a = Flat(from) - pivot, b = Flat(to) - pivot;
  const float r0 = glm::length(a), r1 = glm::length(b);
  const float a0 = std::atan2(a.z, a.x), turn = Wrap(std::atan2(b.z, b.x) - a0);
  std::vector<Vec3>& way = way_;
  way.clear();
  auto arc = [&](float r, float fromAngle) {
    const int n = 1 + static_cast<int>(std::fabs(turn) * std::max(r, 1.0f));
    for (int i = 0; i <= n; ++i) {
      const float angle = fromAngle + turn * static_cast<float>(i) / static_cast<float>(n);
      way.push_back(pivot + Vec3(std::cos(angle), 0.0f, std::sin(angle)) * r);
    }
  };
  auto radial = [&](float angle) {
    const int n = 1 + static_cast<int>(std::fabs(r1 - r0));
    for (int i = 0; i <= n; ++i) {
      const float r = r0 + (r1 - r0) * static_cast<float>(i) / static_cast<float>(n);
      way.push_back(pivot + Vec3(std::cos(angle), 0.0f, std::sin(angle)) * r);
    }
  };
  arc(r0, a0);
  radial(a0 + turn);
  radial(a0);
  arc(r1, a0);

  float top = 0.0f;
  for (const Obstacle& o : obstacles) {
    const float oTop = o.box.max().y;
    if (oTop <= top) continue;
    bool near = o.moving;
    for (std::size_t i = 0; !near && i < way.size(); ++i) near = FlatDistance(way[i], o.box) <= margin;
    if (near) top = oTop;
  }
  return top;
}

float Autopilot::TravelHeight(const Scene& s, const std::vector<Obstacle>& obstacles, const Vec3& target, float hang,
                              float margin) {
  const float highest = s.trolley->transform().position().y - kShortestCable;
  const Vec3 hookAt = s.hook->transform().position();
  const float over = std::max(WayTop(s, obstacles, hookAt, target, margin) + kClearance, target.y + kApproachHeight);
  return std::min(over + hang, highest);
}

bool Autopilot::RideOf(const Grabbable& load, Ride& ride) {
  const Vec3 at = load.transform().position();
  const float bottom = BottomOf(load);
  GatherSite();
  for (const host::Ref<SimpleWaypointMover>& ref : siteTrains_) {
    const SimpleWaypointMover* train = ref.get();
    if (!Findable(train) || !train->train || !train->running) continue;
    bool onBed = false;
    ForEachBox(train->gameObject(), [&](const host::BoxCollider& c) {
      if (c.isTrigger) return;
      const host::Bounds b = c.bounds();
      onBed = onBed || (FlatDistance(at, b) < 0.05f && std::fabs(bottom - b.max().y) < 0.3f);
    });
    if (!onBed) continue;
    ride.train = train;
    const host::Transform* grab = load.hookTransform.get();
    const Vec3 grabAt = grab ? grab->position() : at;
    const int stop = train->waypointToWaitAt;
    if (train->waitAtWaypoint && stop >= 0 && stop < static_cast<int>(train->waypoints.size()) &&
        train->waypoints[static_cast<std::size_t>(stop)]) {
      ride.station = grabAt + (train->waypoints[static_cast<std::size_t>(stop)]->position() - train->transform().position());
    } else {
      ride.station = grabAt;
    }
    return true;
  }
  return false;
}

bool Autopilot::AtStation(const SimpleWaypointMover& train, float& timeLeft) {
  timeLeft = 0.0f;
  const int stop = train.waypointToWaitAt;
  if (!train.running || train.lerpingPos || !train.waitAtWaypoint || train.currentWaypointTarget != stop) return false;
  const host::Transform* wp = train.waypoints[static_cast<std::size_t>(stop)].get();
  if (!wp || glm::length(wp->position() - train.transform().position()) > train.waypointReachedThreshold + 0.01f)
    return false;
  timeLeft = train.timeToWait - train.waitTimer;
  return true;
}

float Autopilot::Hoist(const Scene& s, float now, float goal, float slow) const {
  // Positive input reels in unless the player's reverse-hoist setting flips it.
  const float sense = s.crane->reverseHoist ? -1.0f : 1.0f;
  const float gap = goal - now;
  if (std::fabs(gap) < 0.05f) return 0.0f;
  const float speed = std::clamp(std::fabs(gap) / std::max(slow, 0.1f), 0.25f, 1.0f);
  return sense * std::copysign(speed, gap);
}

Autopilot::Move Autopilot::Plan(float distance, float fastest, float period, float sign) {
  Move m;
  m.stage = Move::Start;
  m.sign = sign;
  m.period = period;
  // A short way is covered at half of a lower top speed for one whole period.
  m.cruise = std::min(fastest, 2.0f * distance / period);
  return m;
}

float Autopilot::Shape(Move& m, float left, float period) const {
  const float dt = runtime_.time().deltaTime;
  // The finish (half speed for half a period) covers a quarter period's worth of full speed.
  auto finishing = [&] {
    if (left > m.cruise * period * 0.25f) return false;
    m.stage = Move::Finish;
    m.timer = 0.0f;
    m.period = period;
    return true;
  };
  switch (m.stage) {
    case Move::Start:
      m.timer += dt;
      if (!finishing() && m.timer >= 0.5f * m.period) m.stage = Move::Cruise;
      break;
    case Move::Cruise: finishing(); break;
    case Move::Finish:
      m.timer += dt;
      if (left <= 0.0f || m.timer >= 0.5f * m.period + 1.0f) m.stage = Move::Stop;
      break;
    case Move::None:
    case Move::Stop: break;
  }
  switch (m.stage) {
    case Move::Start:
    case Move::Finish: return 0.5f * m.cruise;
    case Move::Cruise: return m.cruise;
    case Move::None:
    case Move::Stop: break;
  }
  return 0.0f;
}

bool Autopilot::Steer(const Scene& s, const Vec3& target, float tolerance) {
  // The swing: the hook's offset from under the trolley and its speed relative to the trolley.
  Swing sw;
  MeasureSwing(*s.crane, sw);
  const Vec3 pivot = sw.pivot;
  const Vec3 trolleyAt = Flat(s.trolley->transform().position()) - pivot;
  const Vec3 goal = Flat(target) - pivot;

  const float r = sw.reach;
  const float angle = std::atan2(trolleyAt.z, trolleyAt.x);
  const Vec3 radial = sw.radial;

  const float radialError = glm::length(goal) - glm::length(trolleyAt);
  const float angleError = Wrap(std::atan2(goal.z, goal.x) - angle);
  const float arcError = angleError * r;

  const float swayRadial = sw.radialOffset, swayTangent = sw.tangentOffset;
  const float angleRate = sw.angleRate;
  const float dt = runtime_.time().deltaTime;
  const float period = sw.period;

  // Ways longer than this are covered by shaped moves; the rest by the swing damping, which
  // also creeps towards the target.
  const float moveAbove = std::max(0.6f, 0.8f * tolerance);
  const bool boomTurning = std::fabs(angleRate) * r > 0.05f;
  const float gain = SwayDamper::Gain(sw);
  float yaw = 0.0f, trolley = 0.0f;

  if (slew_.stage == Move::None && run_.stage == Move::None) {
    if (std::fabs(arcError) > moveAbove && std::fabs(arcError) >= std::fabs(radialError) &&
        std::fabs(angleRate) * r < 0.15f) {
      slew_ = Plan(std::fabs(angleError), std::min(kMaxSlewRate, kMaxArcSpeed / r), period, angleError > 0.0f ? 1.0f : -1.0f);
    } else if (std::fabs(radialError) > moveAbove) {
      run_ = Plan(std::fabs(radialError), kTrolleySpeedPerInput, period, radialError > 0.0f ? 1.0f : -1.0f);
    }
  }

  if (slew_.stage != Move::None) {
    // The brake stops the boom within about a tenth of a second's turn once its input ends: it finishes that early.
    const float left = angleError * slew_.sign - 0.1f * std::fabs(angleRate);
    float rate = slew_.sign * Shape(slew_, left, period);
    // At full speed the swing across the jib is damped on the way.
    if (slew_.stage == Move::Cruise) rate += std::clamp(gain * swayTangent, -1.0f, 1.0f) / r;
    if (slew_.stage != Move::Stop) yaw = -SwayDamper::SlewInput(*s.crane, rate, angleRate);
    else if (boomTurning) yaw = -SwayDamper::SlewInput(*s.crane, 0.0f, angleRate);
    else slew_.stage = Move::None;
  } else if (run_.stage != Move::None) {
    const float left = radialError * run_.sign;
    float speed = run_.sign * Shape(run_, left, period);
    if (run_.stage == Move::Cruise) speed += std::clamp(gain * swayRadial, -0.5f, 0.5f);
    if (run_.stage == Move::Stop) {
      // The trolley stops dead when its input ends.
      run_.stage = Move::None;
    } else {
      // The speed is held by feedback on the trolley's own speed along the jib, so it is reached
      // at once: the start then swings the load as the shaping expects.
      const float speedNow = glm::dot(Flat(s.trolley->velocity()), radial);
      const float input = speed / kTrolleySpeedPerInput + 2.0f * (speed - speedNow);
      trolley = AtLeast(Clamp1(input), s.crane->trolleyDeadzone + 0.02f, 0.0f);
    }
  } else {
    // Over the target: damp the swing, creeping towards the target as it goes.
    const SwayDamper::Axes damp = damper_.Damp(*s.crane, sw, radialError, arcError);
    yaw = damp.yaw;
    trolley = damp.trolley;
  }
  yaw_ = yaw;
  trolley_ = trolley;
  if (std::getenv("JIB_AUTOPILOT_DEBUG") && static_cast<int>(phaseTime_ * 60.0f) % 30 == 0)
    host::log::Info("steer r={:.2f} er={:.2f} ea={:.2f} rate={:.3f} sway=({:.2f},{:.2f}) swayv=({:.2f},{:.2f}) yaw={:.2f} trolley={:.2f} slew={} run={}",
                    r, radialError, arcError, angleRate, swayRadial, swayTangent, sw.radialSpeed, sw.tangentSpeed, yaw, trolley,
                    static_cast<int>(slew_.stage), static_cast<int>(run_.stage));

  const Vec3 hookOffset = Flat(target) - Flat(s.hook->transform().position());
  const bool still = glm::length(hookOffset) < tolerance && sw.size() < kStillOffset &&
                     glm::length(sw.velocity) < kStillSpeed && !boomTurning;
  stillTime_ = still ? stillTime_ + dt : 0.0f;
  return stillTime_ >= kStillSeconds;
}

void Autopilot::Step() {
  Scene s;
  const bool ready = Read(s);
  // The autopilot damps the swing itself; the player's assist would damp it twice over.
  if (SwayAssist* assist = assist_.get(); Findable(assist)) assist->SetEnabled(false);
  if (!ready) {
    SetAxes(0, 0, 0);
    return;
  }
  // The autopilot sets its loads down at its own slow speeds, as an expert does with the slow-down
  // zone off; the zone would only stretch its timed runs past the bonus windows the clocks were
  // set from. The player's stored setting is left alone.
  if (s.crane && s.crane->softLanding) s.crane->softLanding = false;
  const float dt = runtime_.time().deltaTime;
  phaseTime_ += dt;
  clickWait_ = std::max(0.0f, clickWait_ - runtime_.time().unscaledDeltaTime);

  LevelController& lc = *s.level;
  const LevelOutcome* outcome = lc.outcome();
  if (outcome || (!lc.running && phase_ != Phase::Waiting)) {
    if (phase_ != Phase::Done) Enter(Phase::Done);
    SetAxes(0, 0, 0);
    // A level that raised the rank shows the rank-up panel, which waits for its next control
    // before the result panel counts up; the control can be pressed once it has popped up to full
    // size.
    const host::Object* next = outcome && outcome->ranksUp ? runtime_.Find(ObjectNames::kRankUpNext) : nullptr;
    if (!pressedRankUp_ && next && next->activeInHierarchy() && next->transform().lossyScale().x > 0.9f &&
        clickWait_ <= 0.0f) {
      pressedRankUp_ = Click(ObjectNames::kRankUpNext);
      if (pressedRankUp_) host::log::Info("Autopilot: pressed {}", ObjectNames::kRankUpNext);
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
    if (s.grabber->holdingAThing) Click(ObjectNames::kGrabButton);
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
  const float highestHook = s.trolley->transform().position().y - kShortestCable;
  host::Transform* grabPoint = load.hookTransform.get();
  const bool carrying = s.grabber->holdingAThing && s.grabber->currentHitGrabbable.get() == &load;
  const float hoistSense = s.crane->reverseHoist ? -1.0f : 1.0f;
  if (!grabPoint) {
    host::log::Error("Autopilot: load '{}' has no grab point; zone {} is skipped", load.gameObject().name, job_);
    job_ = -1;
    SetAxes(0, 0, 0);
    return;
  }

  // Where the hook goes for the load: over its grab point, or where it will stop on its train.
  Ride ride;
  const bool riding = !carrying && RideOf(load, ride);
  float stationLeft = 0.0f;
  const bool trainStands = riding && AtStation(*ride.train, stationLeft);
  if (riding && !ride.train->waitAtWaypoint && !warnedNoStation_) {
    host::log::Warning("Autopilot: load '{}' rides a train with no station; waiting for it to stop", load.gameObject().name);
    warnedNoStation_ = true;
  }
  const Vec3 pickAt = riding ? ride.station : grabPoint->position();

  float yaw = 0, trolley = 0, pulley = 0;
  switch (phase_) {
    case Phase::ClearHook:
    case Phase::ToLoad: {
      if (s.grabber->holdingAThing && !carrying) {
        // Something else came up on the hook: put it back down where it is.
        Click(ObjectNames::kGrabButton);
        break;
      }
      if (carrying) {
        Enter(Phase::Lift);
        break;
      }
      const std::vector<Obstacle>& obstacles = Obstacles(s, nullptr);
      const float margin = kSwingMargin + 0.5f;
      if (phase_ == Phase::ClearHook) {
        // Straight up until the hook clears everything along its way to the load.
        const float clear = std::min(WayTop(s, obstacles, hookPos, pickAt, margin) + kClearance + kHookDrop, highestHook);
        pulley = Hoist(s, hookPos.y, clear, 2.0f);
        if (hookPos.y > clear - 0.3f) Enter(Phase::ToLoad);
        break;
      }
      const bool over = Steer(s, pickAt, kGrabTolerance);
      if (!Shaping()) pulley = Hoist(s, hookPos.y, TravelHeight(s, obstacles, pickAt, kHookDrop, margin), 2.0f);
      yaw = yaw_;
      trolley = trolley_;
      if (!over) break;
      if (riding) {
        // Down only while the train stands with time enough left to come down, grab and lift off.
        const float gap = hookPos.y - (pickAt.y + 0.2f);
        const float descent = std::max(0.0f, gap - kSlowDescent) / kHoistSpeed +
                              std::min(gap, kSlowDescent) / (kSlowDescentInput * kHoistSpeed);
        if (!trainStands || stationLeft < descent + kStationSpare) break;
      }
      Enter(Phase::Descend);
      break;
    }
    case Phase::Descend: {
      if (riding && (!trainStands || stationLeft < 0.5f)) {
        Enter(Phase::ToLoad);  // the train leaves: back up and wait for it to come round again
        break;
      }
      Steer(s, grabPoint->position(), kGrabTolerance);
      yaw = yaw_;
      trolley = trolley_;
      const float goal = grabPoint->position().y + 0.2f;
      const float gap = hookPos.y - goal;
      // Fast while far above, then slowly: the grab is offered only to a hook that has slowed.
      pulley = -(gap > kSlowDescent ? 1.0f : kSlowDescentInput) * hoistSense;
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
        Click(ObjectNames::kGrabButton);
        clickWait_ = 0.25f;
      }
      break;
    }
    case Phase::Lift:
    case Phase::ToZone: {
      if (!carrying) {
        Enter(Phase::ClearHook);
        break;
      }
      const std::vector<Obstacle>& obstacles = Obstacles(s, &load);
      const float hang = hookPos.y - BottomOf(load);
      const float margin = kSwingMargin + HalfWidthOf(load);
      const Vec3 dropAt = zone.transform().position();
      if (phase_ == Phase::Lift) {
        // Straight up until the load clears everything along its way to the zone.
        const float clear = std::min(WayTop(s, obstacles, hookPos, dropAt, margin) + kClearance + hang, highestHook);
        pulley = Hoist(s, hookPos.y, clear, 2.0f);
        if (hookPos.y > clear - 0.3f) Enter(Phase::ToZone);
        break;
      }
      const bool over = Steer(s, dropAt, DropTolerance(zone, load));
      if (!Shaping()) pulley = Hoist(s, hookPos.y, TravelHeight(s, obstacles, dropAt, hang, margin), 2.0f);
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
      Steer(s, zone.transform().position(), DropTolerance(zone, load));
      yaw = yaw_;
      trolley = trolley_;
      const float loadBottom = BottomOf(load);
      const float height = loadBottom - zone.transform().position().y;
      const float down = height > 2.0f ? 1.0f : height > 0.7f ? 0.4f : 0.25f;
      pulley = -down * hoistSense;
      // A rotator volume turns the load back to its starting heading; it goes down once straight.
      if (load.rotating) {
        const float off = std::fabs(Wrap(YawOf(load.transform().localRotation()) - YawOf(load.targetQuat)));
        if (off > kStraightDegrees * kPi / 180.0f && height > 0.3f) pulley = 0.0f;
        if (std::getenv("JIB_AUTOPILOT_DEBUG") && static_cast<int>(phaseTime_ * 60.0f) % 30 == 0)
          host::log::Info("rotator: heading off by {:.1f} degrees, {:.2f} m up", off * 180.0f / kPi, height);
      }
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
        Click(ObjectNames::kGrabButton);
        clickWait_ = 0.25f;
      }
      break;
    }
    case Phase::Waiting:
    case Phase::Done: break;
  }
  SetAxes(yaw, trolley, pulley);
}
