// Runtime overhead of the physics layer: a scene of N boxes falling onto a floor and settling,
// with a few hinged pendulums and hooks swinging on cables, built through the components and
// stepped through the runtime's frame loop; against the same bodies and joints built directly in
// Bullet with the same world settings and stepped the same number of times. Both time the same
// 300 steps from the same start, interleaved; the figure kept is the ratio (goal: at most 1.2).
// The objects carry only physics components: the runtime tracks every contact pair but has no
// callback to deliver, so the figure is the layer's own cost, not that of game code.
//
//   build/bench/bench_physics
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/CableConstraint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kBoxes = 200;
constexpr int kSteps = 300;  // 6 s: the fall, the settling, the first boxes going to sleep
constexpr int kPendulums = 4;
constexpr int kHooks = 4;
constexpr float kBox = 0.8f;

// The scene, as data both builds read.
struct Placement {
  host::Vec3 position;
  host::Vec3 size;
  float mass;
};

std::vector<Placement> Boxes(int n) {
  std::vector<Placement> out;
  for (int i = 0; i < n; ++i) {
    const int layer = i / 100;
    const float x = static_cast<float>(i % 10) - 4.5f + 0.05f * static_cast<float>(layer % 2);
    const float z = static_cast<float>((i / 10) % 10) - 4.5f;
    out.push_back({host::Vec3(x, 0.6f + 0.9f * static_cast<float>(layer), z), host::Vec3(kBox), 1.0f});
  }
  return out;
}
// Pendulum arms hinged to the world at their left end; hooks on cables to world points.
host::Vec3 PendulumAt(int i) { return host::Vec3(20.0f + 3.0f * static_cast<float>(i), 8.0f, 0.0f); }
host::Vec3 CableTop(int i) { return host::Vec3(-20.0f - 3.0f * static_cast<float>(i), 12.0f, 0.0f); }
host::Vec3 HookStart(int i) { return CableTop(i) + host::Vec3(2.0f, -4.5826f, 0.0f); }  // 5 m out at an angle

double gRuntimeSeconds = 0;  // per step, of the last run
double gBulletSeconds = 0;

// ---------------------------------------------------------------- through the runtime

void BuildRuntimeScene(host::Runtime& rt, int n) {
  rt.time().fixedDeltaTime = kStep;
  host::PhysicsWorld& world = rt.Service<host::PhysicsWorld>();
  world.SetCollisionMatrix(host::CollisionMatrix());
  host::Object* floor = rt.CreateObject("Floor");
  floor->transform().SetPosition(host::Vec3(0, -0.5f, 0));
  floor->AddComponent<host::BoxCollider>()->size = host::Vec3(60, 1, 60);
  for (const Placement& p : Boxes(n)) {
    host::Object* o = rt.CreateObject("Box");
    o->transform().SetPosition(p.position);
    o->AddComponent<host::BoxCollider>()->size = p.size;
    o->AddComponent<host::Rigidbody>()->mass = p.mass;
  }
  for (int i = 0; i < kPendulums; ++i) {
    host::Object* arm = rt.CreateObject("Arm");
    arm->transform().SetPosition(PendulumAt(i) + host::Vec3(1, 0, 0));
    arm->AddComponent<host::BoxCollider>()->size = host::Vec3(2, 0.2f, 0.2f);
    arm->AddComponent<host::Rigidbody>();
    auto* hinge = arm->AddComponent<host::HingeJoint>();
    hinge->anchor = host::Vec3(-1, 0, 0);
    hinge->axis = host::Vec3(0, 0, 1);
  }
  for (int i = 0; i < kHooks; ++i) {
    host::Object* hook = rt.CreateObject("Hook");
    hook->transform().SetPosition(HookStart(i));
    hook->AddComponent<host::BoxCollider>()->size = host::Vec3(0.3f);
    hook->AddComponent<host::Rigidbody>();
    auto* cable = hook->AddComponent<host::SpringJoint>();
    cable->autoConfigureConnectedAnchor = false;
    cable->connectedAnchor = CableTop(i);
    cable->maxDistance = 5.0f;
    cable->spring = 50000.0f;
    cable->damper = 0.0f;
  }
}

// ---------------------------------------------------------------- Bullet alone

// The world settings PhysicsWorld uses, so only the layer on top differs.
struct BulletScene : host::BulletWorld {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  BulletScene() : host::BulletWorld(btVector3(0, -9.81f, 0)) {
  }
  ~BulletScene() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& s : statics) world.removeCollisionObject(s.get());
  }
  btRigidBody* Body(const host::Vec3& p, const host::Vec3& size, float mass) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
    btVector3 inertia;
    shapes.back()->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
    info.m_friction = std::sqrt(0.6f);
    info.m_restitution = 0;
    info.m_linearSleepingThreshold = 0.08f;
    info.m_angularSleepingThreshold = 0.1f;
    info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* b = bodies.back().get();
    // Angular drag 0.05 per second as the runtime maps it.
    b->setDamping(0, 1 - std::pow(1 + 0.05f * kStep, -1.0f / kStep));
    world.addRigidBody(b);
    return b;
  }
};

void BuildBulletScene(BulletScene& s, int n) {
  s.shapes.push_back(std::make_unique<btBoxShape>(btVector3(30, 0.5f, 30)));
  s.statics.push_back(std::make_unique<btCollisionObject>());
  btCollisionObject& floor = *s.statics.back();
  floor.setCollisionShape(s.shapes.back().get());
  floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  floor.forceActivationState(ISLAND_SLEEPING);
  floor.setFriction(std::sqrt(0.6f));
  floor.getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
  s.world.addCollisionObject(&floor);
  for (const Placement& p : Boxes(n)) s.Body(p.position, p.size, p.mass);
  for (int i = 0; i < kPendulums; ++i) {
    btRigidBody* arm = s.Body(PendulumAt(i) + host::Vec3(1, 0, 0), host::Vec3(2, 0.2f, 0.2f), 1.0f);
    btTransform frameA(btQuaternion::getIdentity(), btVector3(-1, 0, 0));
    btTransform frameB(btQuaternion::getIdentity(), btVector3(PendulumAt(i).x, PendulumAt(i).y, PendulumAt(i).z));
    s.joints.push_back(std::make_unique<btHingeConstraint>(*arm, btTypedConstraint::getFixedBody(), frameA, frameB, false));
    s.world.addConstraint(s.joints.back().get(), false);
  }
  for (int i = 0; i < kHooks; ++i) {
    btRigidBody* hook = s.Body(HookStart(i), host::Vec3(0.3f), 1.0f);
    const host::Vec3 top = CableTop(i);
    auto cable = std::make_unique<host::CableConstraint>(*hook, btTypedConstraint::getFixedBody(), btVector3(0, 0, 0),
                                                         btVector3(top.x, top.y, top.z));
    cable->SetRange(0, 5.0f, 0.025f);
    cable->SetSpring(50000.0f, 0.0f);
    host::TuneSolverIterations({}, {cable.get()});  // as the runtime does for a cable holding no weld
    s.joints.push_back(std::move(cable));
    s.world.addConstraint(s.joints.back().get(), false);
  }
}

// One iteration runs both from the same start, the runtime and Bullet alone, back to back, so
// both see the same machine load; the ratio is that of the totals.
void BM_PhysicsOverhead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double runtimeTotal = 0;
  double bulletTotal = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<BulletScene> scene;
    scene.emplace();
    BuildBulletScene(*scene, n);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) scene->world.stepSimulation(kStep, 0, kStep);
    bulletTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    benchmark::DoNotOptimize(scene->dispatcher.getNumManifolds());
    scene.reset();
    auto rt = std::make_unique<host::Runtime>();
    BuildRuntimeScene(*rt, n);
    state.ResumeTiming();
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) rt->Tick(kStep);  // one physics step per frame
    runtimeTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    benchmark::DoNotOptimize(rt->Service<host::PhysicsWorld>().touchingPairCount());
    rt.reset();
    state.ResumeTiming();
  }
  const double steps = static_cast<double>(state.iterations()) * kSteps;
  gRuntimeSeconds = runtimeTotal / steps;
  gBulletSeconds = bulletTotal / steps;
  state.counters["runtime_us_per_step"] = gRuntimeSeconds * 1e6;
  state.counters["bullet_us_per_step"] = gBulletSeconds * 1e6;
  state.counters["ratio"] = gRuntimeSeconds / gBulletSeconds;
}
BENCHMARK(BM_PhysicsOverhead)->Arg(kBoxes)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (gRuntimeSeconds > 0 && gBulletSeconds > 0)
    std::printf("physics step of %d boxes, %d hinges, %d cables over %d steps: through the runtime %.1f us, "
                "Bullet alone %.1f us; ratio %.2f (goal <= 1.2)\n",
                kBoxes, kPendulums, kHooks, kSteps, gRuntimeSeconds * 1e6, gBulletSeconds * 1e6,
                gRuntimeSeconds / gBulletSeconds);
  return 0;
}
