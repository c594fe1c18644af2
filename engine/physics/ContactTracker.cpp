#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace host {

namespace {
// The callbacks that are handed the contact points.
constexpr std::uint16_t kPointHooks = kHookCollisionEnter | kHookCollisionStay;

std::uint64_t PairKey(std::uint32_t serialA, std::uint32_t serialB, bool trigger) {
  return (static_cast<std::uint64_t>(serialA) << 33) | (static_cast<std::uint64_t>(serialB) << 1) |
         (trigger ? 1u : 0u);
}
}  // namespace

bool ContactTracker::IsCompound(const btCollisionObject* o) {
  return o->getUserIndex() == bt::kBodyTag && static_cast<const Rigidbody*>(o->getUserPointer())->compound_ != nullptr;
}

Collider* ContactTracker::ColliderOf(const btCollisionObject* o, int childIndex) const {
  switch (o->getUserIndex()) {
    case bt::kBodyTag: {
      const auto* body = static_cast<const Rigidbody*>(o->getUserPointer());
      const auto& solids = body->solids_;
      if (!body->compound_) return solids.size() == 1 ? solids[0] : nullptr;
      if (childIndex < 0 || childIndex >= static_cast<int>(solids.size())) return nullptr;
      return solids[static_cast<std::size_t>(childIndex)];
    }
    case bt::kColliderTag: return static_cast<Collider*>(o->getUserPointer());
    default: return nullptr;
  }
}

void ContactTracker::Scan(btDispatcher& dispatcher) {
  raw_.clear();
  rawPoints_.clear();
  std::uint32_t order = 0;
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(m);
    const int n = mf->getNumContacts();
    if (n == 0) continue;  // boxes near each other but apart: most of the manifolds of a step
    const btCollisionObject* o0 = mf->getBody0();
    const btCollisionObject* o1 = mf->getBody1();
    // Bodies joined with collision off keep the manifold they had before the joint: not contacts.
    if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) continue;
    const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    std::size_t run = raw_.size();  // the run the previous point went to (none yet)
    // Without compounds every point belongs to the same pair.
    const bool compound = IsCompound(o0) || IsCompound(o1);
    Collider* single0 = compound ? nullptr : ColliderOf(o0, -1);
    Collider* single1 = compound ? nullptr : ColliderOf(o1, -1);
    for (int i = 0; i < n; ++i) {
      const btManifoldPoint& cp = mf->getContactPoint(i);
      // Overlapping, or held apart by the solver this step (a resting point can sit a hair above
      // zero while it carries the weight).
      const bool touching = cp.getDistance() <= 0 || (!trigger && cp.getAppliedImpulse() > 0);
      if (!touching) continue;
      Collider* c0 = compound ? ColliderOf(o0, cp.m_index0) : single0;
      Collider* c1 = compound ? ColliderOf(o1, cp.m_index1) : single1;
      if (!c0 || !c1 || c0 == c1) continue;
      const bool swap = c1->serial_ < c0->serial_;
      Collider* a = swap ? c1 : c0;
      Collider* b = swap ? c0 : c1;
      const std::uint64_t key = PairKey(a->serial_, b->serial_, trigger);
      // Manifolds of one pair come in a row: a new key starts the pair's run.
      if (run == raw_.size() || raw_[run].key != key) {
        Pair p;
        p.key = key;
        p.a = a;
        p.b = b;
        p.trigger = trigger;
        p.firstPoint = static_cast<std::uint32_t>(rawPoints_.size());
        p.order = order++;
        raw_.push_back(p);
        run = raw_.size() - 1;
      }
      if (trigger || !((a->hearsOwn_ | a->hearsBody_ | b->hearsOwn_ | b->hearsBody_) & kPointHooks)) {
        // Overlaps report no points, nor do contacts nobody takes the point-reporting callbacks
        // of: the pair is kept (for its enters, stays and exits), its points are not.
        if (!compound) break;  // the pair is all this manifold holds
        continue;
      }
      // Bullet's normal points from body 1 towards body 0 and its impulse pushes body 0 along it.
      const Vec3 normalTowards0 = bt::FromBt(cp.m_normalWorldOnB);
      const Vec3 normalTowardsA = swap ? -normalTowards0 : normalTowards0;
      const float impulse = cp.getAppliedImpulse();
      ContactPoint pt;
      pt.point = (bt::FromBt(cp.getPositionWorldOnA()) + bt::FromBt(cp.getPositionWorldOnB())) * 0.5f;
      pt.normal = normalTowardsA;
      pt.separation = cp.getDistance();
      pt.impulse = impulse;
      pt.thisCollider = a;
      pt.otherCollider = b;
      rawPoints_.push_back(pt);
      raw_[run].impulseOnA += normalTowardsA * impulse;
      raw_[run].pointCount += 1;
    }
  }

  // One entry per pair, in key order; points of a pair contiguous, in Bullet's order. The runs
  // are put in order by their (key, scan order) alone, which moves far less than the runs would.
  runOrder_.clear();
  for (const Pair& r : raw_) runOrder_.emplace_back(r.key, r.order);
  if (!std::is_sorted(runOrder_.begin(), runOrder_.end())) std::sort(runOrder_.begin(), runOrder_.end());
  scanned_.clear();
  points_.clear();
  for (const auto& [key, index] : runOrder_) {
    const Pair& r = raw_[index];
    if (scanned_.empty() || scanned_.back().key != r.key) {
      Pair merged = r;
      merged.impulseOnA = Vec3(0);
      merged.firstPoint = static_cast<std::uint32_t>(points_.size());
      merged.pointCount = 0;
      scanned_.push_back(merged);
    }
    Pair& into = scanned_.back();
    into.impulseOnA += r.impulseOnA;
    into.pointCount += r.pointCount;
    points_.insert(points_.end(), rawPoints_.begin() + r.firstPoint, rawPoints_.begin() + r.firstPoint + r.pointCount);
  }
}

void ContactTracker::Dispatch() {
  old_.swap(live_);
  live_.swap(scanned_);
  livePoints_.swap(points_);

  events_.clear();
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < old_.size() || j < live_.size()) {
    if (j == live_.size() || (i < old_.size() && old_[i].key < live_[j].key)) {
      events_.push_back({Phase::Exit, old_[i].trigger, true, static_cast<std::uint32_t>(i)});
      ++i;
    } else if (i == old_.size() || live_[j].key < old_[i].key) {
      events_.push_back({Phase::Enter, live_[j].trigger, false, static_cast<std::uint32_t>(j)});
      ++j;
    } else {
      live_[j].announced = true;
      events_.push_back({Phase::Stay, live_[j].trigger, false, static_cast<std::uint32_t>(j)});
      ++i;
      ++j;
    }
  }
  // Triggers before contacts; exits, enters, stays; key order within each: a stable counting
  // sort into the six groups (no allocation once the buffers have grown).
  const auto group = [](const Event& e) { return (e.trigger ? 0 : 3) + static_cast<int>(e.phase); };
  std::size_t start[7] = {};
  for (const Event& e : events_) ++start[group(e) + 1];
  for (int g = 1; g < 7; ++g) start[g] += start[g - 1];
  ordered_.resize(events_.size());
  for (const Event& e : events_) ordered_[start[group(e)]++] = e;

  ++depth_;
  for (const Event& e : ordered_) {
    if (e.fromOld) {
      // An exit: the pair stopped touching in this step. Its colliders are still in memory until
      // the end of the frame even if a callback has removed them since.
      Deliver(old_[e.index], Phase::Exit, nullptr, false);
    } else {
      Pair& p = live_[e.index];
      if (p.dead) continue;  // a callback removed one of its colliders (and sent the exit if owed)
      if (e.phase == Phase::Enter) p.announced = true;
      Deliver(live_[e.index], e.phase, livePoints_.data() + p.firstPoint, false);
    }
  }
  --depth_;
  live_.erase(std::remove_if(live_.begin(), live_.end(), [](const Pair& p) { return p.dead; }), live_.end());
  old_.clear();
}

void ContactTracker::RemoveCollider(Collider& c) {
  std::vector<Pair> ended;
  for (Pair& p : live_) {
    if (p.dead || (p.a != &c && p.b != &c)) continue;
    if (p.announced) ended.push_back(p);  // a pair whose enter is still queued just vanishes
    p.dead = true;
  }
  if (depth_ == 0)
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](const Pair& p) { return p.dead; }), live_.end());
  if (ended.empty()) return;
  ++depth_;
  for (const Pair& p : ended) Deliver(p, Phase::Exit, nullptr, true);
  --depth_;
}

void ContactTracker::ForgetCollider(Collider& c) {
  for (Pair& p : live_)
    if (p.a == &c || p.b == &c) p.dead = true;
  if (depth_ == 0)
    live_.erase(std::remove_if(live_.begin(), live_.end(), [](const Pair& p) { return p.dead; }), live_.end());
}

void ContactTracker::Deliver(const Pair& p, Phase phase, const ContactPoint* points, bool skipDoomed) {
  // An exit reports no points and no impulse: the pair did not touch in this step.
  const bool exit = phase == Phase::Exit;
  const std::uint32_t count = exit ? 0 : p.pointCount;
  const Vec3 impulse = exit ? Vec3(0) : p.impulseOnA;
  DeliverSide(*p.a, *p.b, p.trigger, phase, impulse, points, count, false, skipDoomed);
  DeliverSide(*p.b, *p.a, p.trigger, phase, -impulse, points, count, true, skipDoomed);
}

void ContactTracker::DeliverSide(Collider& self, Collider& other, bool trigger, Phase phase, const Vec3& impulse,
                                 const ContactPoint* points, std::uint32_t count, bool flip, bool skipDoomed) {
  // Nobody on either object overrode this callback at the last sync (components added since
  // then hear from the next step on).
  const std::uint16_t hook = HookOf(trigger, phase);
  if (!((self.hearsOwn_ | self.hearsBody_) & hook)) return;
  Object& own = self.gameObject();
  Rigidbody* body = self.owner_;
  Object* bodyObject = body && &body->gameObject() != &own ? &body->gameObject() : nullptr;
  // A scene being unloaded as a whole hears nothing more: its objects are all on their way out.
  const auto reachable = [skipDoomed](const Object& o) {
    return o.activeInHierarchy() && !(skipDoomed && o.pendingDestroy()) && !(o.scene() && o.scene()->unloading());
  };
  const bool ownReachable = (self.hearsOwn_ & hook) && reachable(own);
  const bool bodyReachable = bodyObject && (self.hearsBody_ & hook) && reachable(*bodyObject);
  if (!ownReachable && !bodyReachable) return;

  if (trigger) {
    if (ownReachable) CallObject(own, other, true, phase, nullptr);
    if (bodyReachable) CallObject(*bodyObject, other, true, phase, nullptr);
    return;
  }

  Collision collision;
  collision.collider = &other;
  collision.gameObject = &other.gameObject();
  collision.rigidbody = other.owner_;
  collision.transform = &other.transform();
  const Vec3 selfVelocity = body ? body->stepVelocity_ : Vec3(0);
  const Vec3 otherVelocity = other.owner_ ? other.owner_->stepVelocity_ : Vec3(0);
  collision.relativeVelocity = otherVelocity - selfVelocity;
  collision.impulse = impulse;
  if (count > 0) {
    if (!flip) {
      collision.contacts = std::span<const ContactPoint>(points, count);
    } else {
      if (flipped_.size() <= static_cast<std::size_t>(depth_)) flipped_.resize(static_cast<std::size_t>(depth_) + 1);
      std::vector<ContactPoint>& seen = flipped_[static_cast<std::size_t>(depth_)];
      seen.assign(points, points + count);
      for (ContactPoint& pt : seen) {
        pt.normal = -pt.normal;
        std::swap(pt.thisCollider, pt.otherCollider);
      }
      collision.contacts = std::span<const ContactPoint>(seen.data(), seen.size());
    }
  }
  if (ownReachable) CallObject(own, other, false, phase, &collision);
  if (bodyReachable) CallObject(*bodyObject, other, false, phase, &collision);
}

std::uint16_t ContactTracker::HookOf(bool trigger, Phase phase) {
  switch (phase) {
    case Phase::Enter: return trigger ? kHookTriggerEnter : kHookCollisionEnter;
    case Phase::Stay: return trigger ? kHookTriggerStay : kHookCollisionStay;
    case Phase::Exit: return trigger ? kHookTriggerExit : kHookCollisionExit;
  }
  return 0;
}

std::uint16_t ContactTracker::Hears(const Object& o) {
  constexpr std::uint16_t kPhysicsHooks = kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit |
                                          kHookCollisionEnter | kHookCollisionStay | kHookCollisionExit;
  std::uint16_t hooks = 0;
  for (const auto& c : o.components()) hooks |= c->typeInfo().hooks();
  return hooks & kPhysicsHooks;
}

void ContactTracker::CallObject(Object& o, Collider& other, bool trigger, Phase phase, const Collision* collision) {
  // A snapshot per nesting depth: callbacks may add components or deliver nested exits.
  if (receivers_.size() <= static_cast<std::size_t>(depth_)) receivers_.resize(static_cast<std::size_t>(depth_) + 1);
  std::vector<Component*>& list = receivers_[static_cast<std::size_t>(depth_)];
  list.clear();
  const std::uint16_t hook = HookOf(trigger, phase);
  for (const auto& c : o.components())
    if (c->typeInfo().Overrides(hook)) list.push_back(c.get());
  // The object's activity was checked by the caller; a callback may switch it off midway.
  bool called = false;
  for (Component* c : list) {
    if (!c->lifeCell()->target || !c->enabled()) continue;
    if (called && !o.activeInHierarchy()) break;
    called = true;
    if (trigger) {
      switch (phase) {
        case Phase::Enter: c->OnTriggerEnter(other); break;
        case Phase::Stay: c->OnTriggerStay(other); break;
        case Phase::Exit: c->OnTriggerExit(other); break;
      }
    } else {
      switch (phase) {
        case Phase::Enter: c->OnCollisionEnter(*collision); break;
        case Phase::Stay: c->OnCollisionStay(*collision); break;
        case Phase::Exit: c->OnCollisionExit(*collision); break;
      }
    }
  }
}

}  // namespace host
