/*
 * Turns physics callbacks into plain records and builds the simple scenes the physics tests run.
 * Probes append to one journal shared by the whole process, in the order callbacks arrive, and
 * tests read it back as records or as text lines. Names and vectors are copied in, so an entry
 * stays readable after its objects are destroyed. The fixture's constructor resets the journal,
 * step length and layer rules before a test adds objects.
 */
#include "tests/engine/physics/PhysicsFixture.h"

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"

namespace phystest {

std::vector<Record>& Journal() {
  static std::vector<Record> j;
  return j;
}

std::vector<std::string> Lines(const std::string& onlyEvent) {
  std::vector<std::string> out;
  for (const Record& r : Journal())
    if (onlyEvent.empty() || r.event == onlyEvent) out.push_back(r.receiver + ":" + r.event + ":" + r.other);
  return out;
}

HOST_DEFINE_TYPE(CallbackProbe, "CallbackProbe")
HOST_DEFINE_TYPE(OnEnterDo, "OnEnterDo")

void CallbackProbe::Describe(host::TypeBuilder<CallbackProbe>& t) {
  // The joint callback overrides nothing in the base class, unlike the trigger and collision ones,
  // so it is registered here by name.
  t.Message("OnJointBreak", &CallbackProbe::OnJointBreak);
}

void CallbackProbe::NoteTrigger(const char* event, host::Collider& other) {
  Record r;
  r.receiver = gameObject().name;
  r.event = event;
  r.other = other.gameObject().name;
  r.step = host::RT().time().physicsStepCount;
  Journal().push_back(r);
}

void CallbackProbe::NoteCollision(const char* event, const host::Collision& c) {
  Record r;
  r.receiver = gameObject().name;
  r.event = event;
  r.other = c.gameObject->name;
  r.step = host::RT().time().physicsStepCount;
  r.relativeVelocity = c.relativeVelocity;
  r.impulse = c.impulse;
  r.contacts = c.contactCount();
  // With no contacts there is no first point to read, so the normal, separation and contact names
  // keep their defaults.
  if (r.contacts > 0) {
    const host::ContactPoint& first = c.GetContact(0);
    r.normal = first.normal;
    r.contactThis = first.thisCollider->gameObject().name;
    r.contactOther = first.otherCollider->gameObject().name;
    r.separation = first.separation;
  }
  r.otherBody = c.rigidbody ? c.rigidbody->gameObject().name : "";
  Journal().push_back(r);
}

void CallbackProbe::OnJointBreak(host::Joint* joint) {
  Record r;
  r.receiver = gameObject().name;
  r.event = "JointBreak";
  r.other = joint ? joint->gameObject().name : "";
  r.step = host::RT().time().physicsStepCount;
  if (joint) {
    r.jointForce = joint->currentForce();
    r.jointTorque = joint->currentTorque();
  }
  Journal().push_back(r);
}

PhysicsTest::PhysicsTest() {
  // The journal is static and outlives each fixture; without this, lines from an earlier test in
  // the same process would remain.
  Journal().clear();
  rt().time().fixedDeltaTime = kStep;
  // Whatever the content folder holds: tests choose their own layer rules.
  world().SetCollisionMatrix(host::CollisionMatrix());
}

host::Object* PhysicsTest::Floor(float top, int layer) {
  host::Object* o = Make("Floor");
  o->layer = layer;
  // The slab is 1 high, so its centre sits half a unit below the top: top 0 puts it at -0.5,
  // spanning -1 to 0.
  o->transform().SetPosition(host::Vec3(0, top - 0.5f, 0));
  o->AddComponent<host::BoxCollider>()->size = host::Vec3(40, 1, 40);
  return o;
}

host::Object* PhysicsTest::Box(const char* name, const host::Vec3& p, const host::Vec3& size, float mass, int layer) {
  host::Object* o = Make(name);
  o->layer = layer;
  o->transform().SetPosition(p);
  o->AddComponent<host::BoxCollider>()->size = size;
  o->AddComponent<host::Rigidbody>()->mass = mass;
  return o;
}

host::Object* PhysicsTest::TriggerVolume(const char* name, const host::Vec3& p, const host::Vec3& size) {
  host::Object* o = Make(name);
  o->transform().SetPosition(p);
  auto* box = o->AddComponent<host::BoxCollider>();
  box->size = size;
  box->isTrigger = true;
  return o;
}

}  // namespace phystest
