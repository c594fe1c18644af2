// The sandbox scene "Test" in the headless runtime, two figures:
//
// 1. Runtime overhead. The scene as shipped (content/scenes/Test.json, the crane template, its
//    components, sounds on the loopback device, cameras and the on-screen buttons) runs 60 simulated
//    seconds of 60 Hz frames (3000 physics steps) under a fixed input schedule: 15 s slewing, 15 s
//    trolley out, 15 s hook down, 15 s still. Against it, the same bodies, shapes, masses, layers
//    and constraints built directly in Bullet with the same world settings, stepped the same 3000
//    times under the same schedule (torque, force, cable length and the trolley lock applied by a
//    few lines per step). One iteration runs both from the same start, back to back; the figure
//    kept is the ratio of the totals (goal: at most 1.2).
// 2. Headless speed: simulated seconds per wall-clock second of the runtime's run above.
//
// Where the difference goes is shown by the same runs with parts of the scene left out: the
// on-screen buttons (the HUD canvas switched off) and then also the sound (no mixer at all,
// AudioBackend::None; the play clocks still run). Those variants are for reading the figure only.
//
//   build/bench/bench_sandbox
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/CableConstraint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SpringJoint.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameState.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSimulatedSeconds = 60;
constexpr int kSteps = kSimulatedSeconds * 50;
constexpr int kFrames = kSimulatedSeconds * 60;

// The schedule: which axis is held at a given simulated time.
struct Axes {
  float yaw = 0, trolley = 0, hoist = 0;
};
Axes InputAt(double seconds) {
  Axes a;
  if (seconds < 15.0) a.yaw = 1.0f;
  else if (seconds < 30.0) a.trolley = 1.0f;
  else if (seconds < 45.0) a.hoist = -1.0f;
  return a;
}

// What a run of the runtime leaves in the scene.
enum class Parts { AsShipped, NoHud, NoHudNoSound };
const char* const kPartsNames[] = {"as shipped", "without the HUD canvas", "without the HUD canvas and the mixer"};

// Per run of 60 simulated seconds, by Parts.
double gRuntimeSeconds[3] = {0, 0, 0};
double gBulletSeconds[3] = {0, 0, 0};
// Where the hook ended in the last runs: both builds should have done the same work.
btVector3 gRuntimeHookEnd(0, 0, 0);
btVector3 gBulletHookEnd(0, 0, 0);

// ---------------------------------------------------------------- through the runtime

std::unique_ptr<host::Runtime> LoadSandbox(Parts parts) {
  host::AudioSystem::SetDefaultMode(parts == Parts::NoHudNoSound ? host::AudioBackend::None : host::AudioBackend::Loopback);
  auto rt = std::make_unique<host::Runtime>();
  if (!host::InstallContentScenes(*rt) || !rt->LoadSceneNow("Test")) {
    std::fprintf(stderr, "bench_sandbox: the scene 'Test' did not load from %s\n", host::Resources::Root().c_str());
    std::exit(1);
  }
  if (parts != Parts::AsShipped)
    if (host::Object* hud = rt->Find("HUD")) hud->SetActive(false);
  return rt;
}

void RunSandbox(host::Runtime& rt) {
  for (int f = 0; f < kFrames; ++f) {
    const Axes a = InputAt(rt.time().time);
    rt.input().SetAxis("Yaw", a.yaw);
    rt.input().SetAxis("Trolley", a.trolley);
    rt.input().SetAxis("Pulley", a.hoist);
    rt.Tick(kFrame);
  }
}

// ---------------------------------------------------------------- Bullet alone

// Layers as content/ProjectSettings/Physics.json has them: the cable collider (8) meets neither
// the crane (10), the hook (11) nor itself.
constexpr int kDefault = 1 << 0, kRope = 1 << 8, kCrane = 1 << 10, kHook = 1 << 11;
constexpr int kAll = -1;
constexpr int kRopeMask = ~(kRope | kCrane | kHook);
constexpr int MaskFor(int group) { return group == kRope ? kRopeMask : (kAll & ~((group & (kCrane | kHook)) ? kRope : 0)); }

btScalar DampingFor(float drag) { return drag <= 0.0f ? 0 : 1 - std::pow(1 + drag * kStep, -1.0f / kStep); }

struct Box {
  btVector3 center, size;
};

// The shipped crane, in the crane's frame (it stands at the origin of the scene): mirrors
// content/Prefabs/Crane.json.
constexpr float kBoomY = 30.5f;
const Box kBoomParts[] = {
    {{0, 0, 0}, {2.4f, 1, 2.4f}},           // slew ring
    {{0, 3.5f, 0}, {0.8f, 6, 0.8f}},        // apex
    {{17.5f, 0.9f, 0}, {33, 1.4f, 1.4f}},   // jib
    {{-6.5f, 0.9f, 0}, {11, 1, 1.4f}},      // counter-jib
    {{-10.5f, -0.6f, 0}, {2.6f, 2.4f, 2.4f}},  // counterweight
    {{1, 0.1f, 2.3f}, {1.6f, 1.8f, 1.6f}},  // cab
};
const btVector3 kTrolleyAt(17.25f, 30.38f, 0), kTrolleySize(2, 0.6f, 1.6f);
const btVector3 kHookAt(17.25f, 21.63f, 0), kHookSize(0.8f, 0.9f, 0.8f);
struct Load {
  btVector3 at, size;
  float yawDegrees, mass;
};
const Load kLoads[] = {
    {{20, 0.6f, 6}, {1.2f, 1.2f, 1.2f}, 0, 300},
    {{12, 0.6f, -6}, {1.2f, 1.2f, 1.2f}, 30, 300},
    {{26, 0.45f, -3}, {1.6f, 0.9f, 1.2f}, 0, 600},
    {{9, 0.2f, 11}, {6, 0.4f, 0.4f}, 65, 900},
};
const Load kStatics[] = {
    {{0, -0.5f, 0}, {600, 1, 600}, 0, 0},       // ground
    {{0, 0.6f, 0}, {6, 1.2f, 6}, 0, 0},         // crane base
    {{0, 15.55f, 0}, {1.6f, 28.7f, 1.6f}, 0, 0},  // mast
    {{-14, 0.15f, 14}, {12, 0.3f, 10}, 0, 0},   // slab
    {{-6, 1.3f, -20}, {2.4f, 2.6f, 6}, 20, 0},  // container
};

struct BulletSandbox : host::BulletWorld {
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  btRigidBody* boom = nullptr;
  btRigidBody* trolley = nullptr;
  btRigidBody* hook = nullptr;
  host::CableConstraint* cable = nullptr;
  btTransform boomPrincipal;

  BulletSandbox() : host::BulletWorld(btVector3(0, -9.81f, 0)) {
    Build();
  }
  ~BulletSandbox() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& s : statics) world.removeCollisionObject(s.get());
  }

  btBoxShape* BoxShape(const btVector3& size) {
    shapes.push_back(std::make_unique<btBoxShape>(size * 0.5f));
    return static_cast<btBoxShape*>(shapes.back().get());
  }
  btRigidBody* Body(btCollisionShape* shape, const btTransform& at, float mass, const btVector3& inertia, int group,
                    float drag, float angularDrag) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = std::sqrt(0.6f);
    info.m_restitution = 0;
    info.m_linearSleepingThreshold = 0.08f;
    info.m_angularSleepingThreshold = 0.1f;
    info.m_startWorldTransform = at;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody* b = bodies.back().get();
    b->setDamping(DampingFor(drag), DampingFor(angularDrag));
    world.addRigidBody(b, group, MaskFor(group));
    return b;
  }
  btRigidBody* BoxBody(const btVector3& at, const btVector3& size, float yawDegrees, float mass, int group, float drag,
                       float angularDrag) {
    btBoxShape* shape = BoxShape(size);
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    btTransform t(btQuaternion(btVector3(0, 1, 0), yawDegrees * SIMD_RADS_PER_DEG), at);
    return Body(shape, t, mass, inertia, group, drag, angularDrag);
  }
  host::CableConstraint* Cable(btRigidBody& a, btRigidBody& b, const btVector3& inA, const btVector3& inB, float min,
                               float max, float tolerance, float spring) {
    auto c = std::make_unique<host::CableConstraint>(a, b, inA, inB);
    c->SetRange(min, max, tolerance);
    c->SetSpring(spring, 0);
    host::TuneSolverIterations({}, {c.get()});  // as the runtime does for a cable holding no weld
    joints.push_back(std::move(c));
    world.addConstraint(joints.back().get(), true);
    return static_cast<host::CableConstraint*>(joints.back().get());
  }
  // A point of the boom's object frame in its centre-of-mass frame.
  btVector3 InBoom(const btVector3& objectPoint) const { return boomPrincipal.inverse() * objectPoint; }

  void Build() {
    for (const Load& s : kStatics) {
      statics.push_back(std::make_unique<btCollisionObject>());
      btCollisionObject& o = *statics.back();
      o.setCollisionShape(BoxShape(s.size));
      o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      o.setFriction(std::sqrt(0.6f));
      o.getWorldTransform() = btTransform(btQuaternion(btVector3(0, 1, 0), s.yawDegrees * SIMD_RADS_PER_DEG), s.at);
      const int group = &s == &kStatics[1] || &s == &kStatics[2] ? kCrane : kDefault;
      world.addCollisionObject(&o, group, MaskFor(group));
    }

    // The boom: a compound of its parts, mass by volume, in its principal frame; no gravity, a
    // braking hinge motor about the mast.
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(std::size(kBoomParts)));
    std::vector<btScalar> masses;
    btScalar volume = 0;
    for (const Box& p : kBoomParts) {
      compound->addChildShape(btTransform(btQuaternion::getIdentity(), p.center), BoxShape(p.size));
      masses.push_back(p.size.x() * p.size.y() * p.size.z());
      volume += masses.back();
    }
    for (btScalar& m : masses) m = m / volume * 8000;
    btVector3 inertia;
    compound->calculatePrincipalAxisTransform(masses.data(), boomPrincipal, inertia);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      compound->updateChildTransform(i, boomPrincipal.inverse() * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    btCompoundShape* boomShape = compound.get();
    shapes.push_back(std::move(compound));
    boom = Body(boomShape, btTransform(btQuaternion::getIdentity(), btVector3(0, kBoomY, 0)) * boomPrincipal, 8000, inertia,
                kCrane, 0, 2);
    boom->setGravity(btVector3(0, 0, 0));
    auto hinge = std::make_unique<btHingeConstraint>(*boom, InBoom(btVector3(0, 0, 0)),
                                                     boomPrincipal.getBasis().transpose() * btVector3(0, 1, 0));
    hinge->enableAngularMotor(true, 0, 204000 * kStep);
    joints.push_back(std::move(hinge));
    world.addConstraint(joints.back().get(), false);

    // The trolley: held level and at its height, on two parallel rods to far anchors on the boom
    // and a radial range for its end stops.
    trolley = BoxBody(kTrolleyAt, kTrolleySize, 0, 500, kCrane, 1, 0.05f);
    trolley->setGravity(btVector3(0, 0, 0));
    trolley->setLinearFactor(btVector3(1, 0, 1));
    trolley->setAngularFactor(btVector3(0, 1, 0));
    Cable(*trolley, *boom, btVector3(1, 0, 0), InBoom(btVector3(18.25f, -0.12f, 2000)), 2000, 2000, 0, 1e9f);
    Cable(*trolley, *boom, btVector3(-1, 0, 0), InBoom(btVector3(16.25f, -0.12f, 2000)), 2000, 2000, 0, 1e9f);
    Cable(*trolley, *boom, btVector3(0, 0, 0), InBoom(btVector3(0, -0.12f, 0)), 3.5f, 31, 0, 1e9f);

    hook = BoxBody(kHookAt, kHookSize, 0, 150, kHook, 0.1f, 1);
    cable = Cable(*hook, *trolley, btVector3(0, 0.45f, 0), btVector3(0, -0.3f, 0), 0, 8, 0.025f, 1e7f);

    // The cable collider's body: dynamic, with gravity, touching nothing while its collider is off.
    shapes.push_back(std::make_unique<btEmptyShape>());
    btRigidBody* rope = Body(shapes.back().get(), btTransform(btQuaternion::getIdentity(), btVector3(17.25f, 26, 0)), 1,
                             btVector3(1, 1, 1) / 6, kRope, 0, 0.05f);
    rope->setCollisionFlags(rope->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);

    for (const Load& l : kLoads) BoxBody(l.at, l.size, l.yawDegrees, l.mass, kDefault, 0, 0.05f);
  }

  // What the crane's controller and the trolley lock do in one step, then the step.
  void Step(int step) {
    const Axes a = InputAt(step * static_cast<double>(kStep));
    if (a.yaw != 0.0f) {
      boom->activate(true);
      boom->applyTorque(btVector3(0, 1020000 * a.yaw, 0));
    }
    if (a.trolley != 0.0f) {
      trolley->activate(true);
      trolley->applyCentralForce(trolley->getWorldTransform().getBasis() * btVector3(750 * a.trolley, 0, 0));
    } else {
      const btMatrix3x3& basis = trolley->getWorldTransform().getBasis();
      btVector3 local = basis.transpose() * trolley->getLinearVelocity();
      if (local.x() != 0) {
        local.setX(0);
        trolley->setLinearVelocity(basis * local);
      }
    }
    if (a.hoist != 0.0f) {
      cable->SetRange(0, std::max(btScalar(0), cable->maxDistance() - a.hoist * 0.025f), 0.025f);
      cable->getRigidBodyA().activate(true);
    }
    world.stepSimulation(kStep, 0, kStep);
  }
};

// ---------------------------------------------------------------- the figures

void BM_SandboxOverhead(benchmark::State& state) {
  const auto parts = static_cast<Parts>(state.range(0));
  double runtimeTotal = 0;
  double bulletTotal = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<BulletSandbox> bullet;
    bullet.emplace();
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) bullet->Step(i);
    bulletTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    benchmark::DoNotOptimize(bullet->dispatcher.getNumManifolds());
    gBulletHookEnd = bullet->hook->getCenterOfMassPosition();
    bullet.reset();
    ResetGameState();
    std::unique_ptr<host::Runtime> rt = LoadSandbox(parts);
    state.ResumeTiming();
    t0 = std::chrono::steady_clock::now();
    RunSandbox(*rt);
    runtimeTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    benchmark::DoNotOptimize(rt->Service<host::PhysicsWorld>().stepCount());
    if (const host::Object* hook = rt->Find("Hook")) {
      const host::Vec3 p = hook->transform().position();
      gRuntimeHookEnd = btVector3(p.x, p.y, p.z);
    }
    rt.reset();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  const auto i = static_cast<std::size_t>(parts);
  gRuntimeSeconds[i] = runtimeTotal / runs;
  gBulletSeconds[i] = bulletTotal / runs;
  state.SetLabel(kPartsNames[i]);
  state.counters["runtime_ms_per_run"] = gRuntimeSeconds[i] * 1e3;
  state.counters["bullet_ms_per_run"] = gBulletSeconds[i] * 1e3;
  state.counters["ratio"] = gRuntimeSeconds[i] / gBulletSeconds[i];
  state.counters["simulated_s_per_wall_s"] = kSimulatedSeconds / gRuntimeSeconds[i];
}
BENCHMARK(BM_SandboxOverhead)
    ->Arg(static_cast<int>(Parts::AsShipped))
    ->Arg(static_cast<int>(Parts::NoHud))
    ->Arg(static_cast<int>(Parts::NoHudNoSound))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  host::log::SetConsole(false);  // the scene's warnings are not the figures
  RegisterGameTypes();
  host::Resources::SetRoot(JIB_CONTENT_DIR_DEFAULT);
  host::InstallPrefs(nullptr);  // in memory: the run stores nothing on disk
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (std::size_t i = 0; i < 3; ++i) {
    if (gRuntimeSeconds[i] <= 0 || gBulletSeconds[i] <= 0) continue;
    std::printf("sandbox 'Test' %s, %d s simulated (%d steps, %d frames): through the runtime %.1f ms, "
                "Bullet alone %.1f ms; ratio %.2f%s\n",
                kPartsNames[i], kSimulatedSeconds, kSteps, kFrames, gRuntimeSeconds[i] * 1e3, gBulletSeconds[i] * 1e3,
                gRuntimeSeconds[i] / gBulletSeconds[i], i == 0 ? " (goal <= 1.2)" : "");
  }
  std::printf("the hook ended at (%.2f, %.2f, %.2f) through the runtime, (%.2f, %.2f, %.2f) in Bullet alone\n",
              gRuntimeHookEnd.x(), gRuntimeHookEnd.y(), gRuntimeHookEnd.z(), gBulletHookEnd.x(), gBulletHookEnd.y(),
              gBulletHookEnd.z());
  if (gRuntimeSeconds[0] > 0)
    std::printf("headless speed of the sandbox as shipped: %.0f simulated seconds per wall-clock second\n",
                kSimulatedSeconds / gRuntimeSeconds[0]);
  ResetGameState();
  return 0;
}
