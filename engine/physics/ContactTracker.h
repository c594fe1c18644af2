#pragma once
// ContactTracker: turns Bullet's contact manifolds into trigger and contact pairs per collider
// pair, compares each step with the one before and delivers enter/stay/exit (the order is in
// PhysicsWorld.h). Internal to engine/physics. Buffers are kept from step to step, so a steady
// scene allocates nothing here.

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/ContactPoint.h"

class btDispatcher;
class btCollisionObject;

namespace host {

class Collider;
class Component;
class Object;
struct Collision;

class ContactTracker {
 public:
  // Reads the manifolds of the step just taken.
  void Scan(btDispatcher& dispatcher);
  // Compares with the previous step and delivers the callbacks.
  void Dispatch();
  // The collider leaves: its pairs end now, with exits delivered to the sides still active.
  void RemoveCollider(Collider& c);
  // The same without callbacks.
  void ForgetCollider(Collider& c);
  std::size_t touchingCount() const { return live_.size(); }
  // The physics callbacks (TypeInfo Hook bits) the components of an object override.
  static std::uint16_t Hears(const Object& o);

 private:
  struct Pair {
    std::uint64_t key = 0;  // older serial, newer serial, trigger bit
    Collider* a = nullptr;  // the older collider
    Collider* b = nullptr;
    bool trigger = false;
    bool dead = false;       // ended by a removal during a dispatch; compacted afterwards
    bool announced = false;  // its enter has gone out (a removal owes exits only for these)
    Vec3 impulseOnA{0, 0, 0};
    std::uint32_t firstPoint = 0;  // into points_ (scanned pairs) — a's point of view
    std::uint32_t pointCount = 0;
    std::uint32_t order = 0;  // scan order, to keep manifolds of one pair in Bullet's order
  };
  enum class Phase : std::uint8_t { Exit, Enter, Stay };
  struct Event {
    Phase phase;
    bool trigger;
    bool fromOld;  // the pair is in old_ (exit) or live_ (enter/stay)
    std::uint32_t index;
  };

  Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
  static bool IsCompound(const btCollisionObject* o);
  // Both sides of a pair, the older collider's first. Exits of a removal skip objects being
  // destroyed (skipDoomed); a step's callbacks still reach them until the end of the frame.
  void Deliver(const Pair& p, Phase phase, const ContactPoint* points, bool skipDoomed);
  void DeliverSide(Collider& self, Collider& other, bool trigger, Phase phase, const Vec3& impulse,
                   const ContactPoint* points, std::uint32_t count, bool flip, bool skipDoomed);
  static std::uint16_t HookOf(bool trigger, Phase phase);
  void CallObject(Object& o, Collider& other, bool trigger, Phase phase, const Collision* collision);

  std::vector<Pair> raw_;          // one per manifold run of a collider pair, this step
  std::vector<std::pair<std::uint64_t, std::uint32_t>> runOrder_;  // (key, index into raw_), sorted
  std::vector<ContactPoint> rawPoints_;
  std::vector<Pair> scanned_;      // merged per pair, sorted by key
  std::vector<ContactPoint> points_;
  std::vector<Pair> live_;         // the pairs touching as of the last dispatch, sorted by key
  std::vector<ContactPoint> livePoints_;
  std::vector<Pair> old_;          // the previous live_, while a dispatch runs
  std::vector<Event> events_;
  std::vector<Event> ordered_;
  // Per nesting depth of callbacks (a callback may disable a collider, which delivers exits);
  // deques, so growing them for a deeper level leaves the shallower ones in place.
  std::deque<std::vector<Component*>> receivers_;
  std::deque<std::vector<ContactPoint>> flipped_;
  int depth_ = 0;
};

}  // namespace host
