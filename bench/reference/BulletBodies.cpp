// The reference for the headless game's memory: Bullet alone on the bodies of every level, read
// from the body list bench_startup writes (shapes, masses, poses, flags, layers and joints of
// each level as the game builds it), one level's world at a time as the game plays them, each
// built with the runtime's world set-up and stepped --steps times at 50 Hz. Links Bullet and the
// two engine files that set a world up and make a cable, nothing else.
//
//   build/bench/bench_bullet_bodies BODIES.txt [--steps N]
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/CableConstraint.h"

namespace {

// Reads in named steps because the list is a plain stream of numbers. A stream that has already
// failed leaves the zeros in place.
btVector3 ReadVec(std::istream& in) {
  btScalar x = 0, y = 0, z = 0;
  in >> x >> y >> z;
  return {x, y, z};
}

btTransform ReadPose(std::istream& in) {
  // The position comes before the quaternion in the list, so it has to be consumed first. w starts
  // at 1 so that a stream that has already failed yields the identity rotation.
  const btVector3 p = ReadVec(in);
  btScalar x = 0, y = 0, z = 0, w = 1;
  in >> x >> y >> z >> w;
  return btTransform(btQuaternion(x, y, z, w), p);
}

// Owns one level's world and all that is in it. Bullet keeps raw pointers to shapes, objects and
// joints, so they live here; members die in reverse order, which frees joints before objects,
// objects before shapes, and the world last.
struct Level {
  std::unique_ptr<host::BulletWorld> world;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  ~Level() {
    if (!world) return;
    // Joints leave first, while the bodies they refer to are still in the world.
    for (auto& j : joints) world->world.removeConstraint(j.get());
    for (auto& o : objects) {
      if (auto* body = btRigidBody::upcast(o.get())) world->world.removeRigidBody(body);
      else world->world.removeCollisionObject(o.get());
    }
  }

  // Consumes exactly the numbers its kind calls for: half extents and scaling for a box, a count
  // and then half extents and pose per child for a compound. Any other word gives an empty shape
  // and reads nothing more.
  btCollisionShape* ReadShape(std::istream& in) {
    std::string kind;
    in >> kind;
    if (kind == "box") {
      const btVector3 half = ReadVec(in);
      auto box = std::make_unique<btBoxShape>(half);
      box->setLocalScaling(ReadVec(in));
      shapes.push_back(std::move(box));
    } else if (kind == "compound") {
      int n = 0;
      in >> n;
      auto compound = std::make_unique<btCompoundShape>(true, n);
      for (int i = 0; i < n; ++i) {
        const btVector3 half = ReadVec(in);
        auto child = std::make_unique<btBoxShape>(half);
        compound->addChildShape(ReadPose(in), child.get());
        shapes.push_back(std::move(child));
      }
      // Goes in after its children, because the return below hands out the last shape stored.
      shapes.push_back(std::move(compound));
    } else {
      shapes.push_back(std::make_unique<btEmptyShape>());
    }
    return shapes.back().get();
  }

  // Indexes count the level's body lines from 0, rigid or not. An index outside the list, such as
  // -1, or one naming a non-rigid object gives Bullet's shared fixed body, which anchors the joint
  // to the world.
  btRigidBody& Body(int index) {
    if (index < 0 || index >= static_cast<int>(objects.size())) return btTypedConstraint::getFixedBody();
    btRigidBody* body = btRigidBody::upcast(objects[static_cast<std::size_t>(index)].get());
    return body ? *body : btTypedConstraint::getFixedBody();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_bullet_bodies BODIES.txt [--steps N]\n");
    return 2;
  }
  // At 0.02 s a step, 600 steps simulate 12 seconds of each level.
  int steps = 600;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--steps") == 0) steps = std::atoi(argv[i + 1]);
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "bench_bullet_bodies: cannot read %s\n", argv[1]);
    return 1;
  }
  int levels = 0;
  long bodies = 0;
  std::unique_ptr<Level> level;
  std::string word;
  while (in >> word) {
    if (word == "level") {
      std::string name;
      in >> name;
      level.reset();  // the previous level's world goes first, as in the game
      level = std::make_unique<Level>();
      level->world = std::make_unique<host::BulletWorld>(ReadVec(in));
    } else if (word == "body" && level) {
      int rigid = 0, flags = 0, group = 0, mask = 0;
      btScalar mass = 0;
      in >> rigid >> flags >> group >> mask >> mass;
      const btTransform pose = ReadPose(in);
      btCollisionShape* shape = level->ReadShape(in);
      if (rigid) {
        btVector3 inertia(0, 0, 0);
        // Bullet treats zero mass as immovable, and such a body keeps zero inertia.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(mass, nullptr, shape, inertia);
        // Pose and flags are set before the body is added, since Bullet uses both when it inserts
        // a body. setCollisionFlags replaces the whole set, including the static flag the
        // constructor derived from zero mass.
        body->setWorldTransform(pose);
        body->setCollisionFlags(flags);
        level->world->world.addRigidBody(body.get(), group, mask);
        level->objects.push_back(std::move(body));
      } else {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(pose);
        object->setCollisionFlags(flags);
        level->world->world.addCollisionObject(object.get(), group, mask);
        level->objects.push_back(std::move(object));
      }
      ++bodies;
    } else if ((word == "hinge" || word == "fixed" || word == "cable") && level) {
      int a = -1, b = -1;
      in >> a >> b;
      btRigidBody& ra = level->Body(a);
      btRigidBody& rb = level->Body(b);
      std::unique_ptr<btTypedConstraint> joint;
      if (word == "cable") {
        // Declarators are evaluated left to right, so pa is read before pb. As two arguments of
        // one call the reads would have no fixed order.
        const btVector3 pa = ReadVec(in), pb = ReadVec(in);
        btScalar lo = 0, hi = 0, tolerance = 0;
        in >> lo >> hi >> tolerance;
        auto cable = std::make_unique<host::CableConstraint>(ra, rb, pa, pb);
        cable->SetRange(lo, hi, tolerance);
        joint = std::move(cable);
      } else {
        const btTransform fa = ReadPose(in), fb = ReadPose(in);
        if (word == "hinge") joint = std::make_unique<btHingeConstraint>(ra, rb, fa, fb, false);
        else joint = std::make_unique<btFixedConstraint>(ra, rb, fa, fb);
      }
      // The true turns off collisions between the two linked bodies.
      level->world->world.addConstraint(joint.get(), true);
      level->joints.push_back(std::move(joint));
    } else if (word == "end" && level) {
      // Zero substeps makes Bullet advance by exactly the time given, with no accumulator or
      // interpolation, so each call is one step.
      for (int i = 0; i < steps; ++i) level->world->world.stepSimulation(0.02f, 0);
      ++levels;
    }
  }
  level.reset();
  std::printf("{\"levels\":%d,\"bodies\":%ld,\"steps\":%d}\n", levels, bodies, steps);
  // Only levels that reached their end line count, so a list without one exits with 1.
  return levels > 0 ? 0 : 1;
}
