#pragma once
// A physics world through the runtime: one physics step per frame, helpers for floors and boxes,
// and a probe component that journals every physics callback it receives.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/RuntimeFixture.h"

namespace phystest {

constexpr float kStep = 0.02f;
constexpr float kG = 9.81f;

// One callback as a probe saw it.
struct Record {
  std::string receiver;  // the probe's object
  std::string event;     // "TriggerEnter", "CollisionStay", "JointBreak", ...
  std::string other;     // the other collider's object (the joint's object for JointBreak)
  std::uint64_t step = 0;
  host::Vec3 relativeVelocity{0};
  host::Vec3 impulse{0};
  int contacts = 0;
  host::Vec3 normal{0};  // first contact's normal
  std::string contactThis;   // first contact's thisCollider / otherCollider objects
  std::string contactOther;
  float separation = 0.0f;   // first contact's
  std::string otherBody; // the other side's body object, "" for none
  host::Vec3 jointForce{0};   // JointBreak: the breaking joint's readouts
  host::Vec3 jointTorque{0};
};

std::vector<Record>& Journal();
// The journal as "receiver:event:other" lines, optionally only one event kind.
std::vector<std::string> Lines(const std::string& onlyEvent = "");

class CallbackProbe : public host::Component {
  HOST_COMPONENT(CallbackProbe)
 public:
  static void Describe(host::TypeBuilder<CallbackProbe>& t);
  void OnTriggerEnter(host::Collider& other) override { NoteTrigger("TriggerEnter", other); }
  void OnTriggerStay(host::Collider& other) override { NoteTrigger("TriggerStay", other); }
  void OnTriggerExit(host::Collider& other) override { NoteTrigger("TriggerExit", other); }
  void OnCollisionEnter(const host::Collision& c) override { NoteCollision("CollisionEnter", c); }
  void OnCollisionStay(const host::Collision& c) override { NoteCollision("CollisionStay", c); }
  void OnCollisionExit(const host::Collision& c) override { NoteCollision("CollisionExit", c); }
  void OnJointBreak(host::Joint* joint);

 private:
  void NoteTrigger(const char* event, host::Collider& other);
  void NoteCollision(const char* event, const host::Collision& c);
};

// Runs an action when its object's first enter of either kind arrives (callbacks that change the
// world in the middle of a dispatch).
class OnEnterDo : public host::Component {
  HOST_COMPONENT(OnEnterDo)
 public:
  std::function<void(host::Collider& other)> action;
  void OnTriggerEnter(host::Collider& other) override { Run(other); }
  void OnCollisionEnter(const host::Collision& c) override { Run(*c.collider); }

 private:
  void Run(host::Collider& other) {
    if (auto a = std::move(action)) a(other);
  }
};

class PhysicsTest : public jibtest::RuntimeTest {
 protected:
  PhysicsTest();
  host::PhysicsWorld& world() { return rt().Service<host::PhysicsWorld>(); }
  // Frames of one physics step each.
  void Steps(int n) { Tick(n, kStep); }
  // A static 40 × 1 × 40 slab whose top face is at y = top.
  host::Object* Floor(float top = 0.0f, int layer = 0);
  // A dynamic box (its own collider) centred at p.
  host::Object* Box(const char* name, const host::Vec3& p, const host::Vec3& size = host::Vec3(1), float mass = 1.0f,
                    int layer = 0);
  // A static trigger volume.
  host::Object* TriggerVolume(const char* name, const host::Vec3& p, const host::Vec3& size);
  static host::Rigidbody& Body(host::Object* o) {
    auto* body = o->GetComponent<host::Rigidbody>();
    HOST_ASSERT(body, "the object has no Rigidbody");
    return *body;
  }
  static CallbackProbe* Probe(host::Object* o) { return o->AddComponent<CallbackProbe>(); }
};

}  // namespace phystest
