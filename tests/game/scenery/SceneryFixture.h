#pragma once
// A level in a real Bullet world for the scenery tests: a running level controller over an
// untimed level whose one delivery zone (and its load) sit far away, so the level neither ends
// nor books anything by itself, a floor tagged "Ground" whose top is at y = 0, and helpers to make
// boxes, strike things and run the clock. One physics step per frame (frame time = fixed step).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/Toggle.h"
#include "game/DropTarget.h"
#include "game/Grabbable.h"
#include "game/LevelController.h"
#include "game/LevelData.h"
#include "tests/game/BareLevelFixture.h"
#include "tests/support/RuntimeFixture.h"

namespace scenerytest {

using host::Vec3;

constexpr float kStep = 0.02f;

class SceneryTest : public jibtest::BareLevelTest {
 protected:
  SceneryTest() : BareLevelTest("Scenery Test") {
    ground = Box("Floor", "Ground", Vec3(0, -0.5f, 0), Vec3(200, 1, 200));

    // The level's one objective, with its load, well out of the way: the level keeps running.
    host::Object* farLoad = Box("FarLoad", "Grabbable", Vec3(90, 0.5f, 90), Vec3(1), 1.0f);
    farLoad->GetComponent<host::Rigidbody>()->isKinematic = true;
    Make("grabpoint", &farLoad->transform());
    Grabbable* farGrabbable = farLoad->AddComponent<Grabbable>();
    host::Object* detection = Make("FarLoadDetection", &farLoad->transform());
    auto* det = detection->AddComponent<host::BoxCollider>();
    det->size = Vec3(0.5f);
    det->isTrigger = true;
    farGrabbable->colliders.emplace_back(detection);
    host::Object* zone = Make("FarZone");
    zone->tag = "Target";
    zone->transform().SetPosition(Vec3(-90, 0.5f, -90));
    auto* zoneBox = zone->AddComponent<host::BoxCollider>();
    zoneBox->size = Vec3(3);
    zoneBox->isTrigger = true;
    zone->AddComponent<DropTarget>()->neededObject = farGrabbable;
  }
  ~SceneryTest() override {
    runtime_.reset();
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
  }

  // Starts every component without a physics step.
  void StartLevel() {
    Tick(1, 0.0f);
    ASSERT_TRUE(lc->running) << "the level controller loaded the test level";
  }
  // Runs frames (one physics step each) until the level has been loaded for `seconds`.
  void RunUntil(float seconds) {
    while (host::Time::timeSinceLevelLoad() < seconds - 1e-4f) Tick(1, kStep);
  }
  // Ticks until done() or maxFrames; whether done() came true.
  bool TickUntil(const std::function<bool()>& done, int maxFrames = 3000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Tick(1, kStep);
    }
    return done();
  }

  // A box of `size` at p tagged `tag`: static with mass 0, else a dynamic body of that mass.
  host::Object* Box(const char* name, const char* tag, const Vec3& p, const Vec3& size, float mass = 0.0f,
                    host::Transform* parent = nullptr) {
    host::Object* o = Make(name, parent);
    o->tag = tag;
    o->transform().SetPosition(p);
    o->AddComponent<host::BoxCollider>()->size = size;
    if (mass > 0.0f) o->AddComponent<host::Rigidbody>()->mass = mass;
    return o;
  }

  // Sends a free-flying (no gravity) body on its way: placed at p with velocity v.
  static void Launch(host::Object& o, const Vec3& p, const Vec3& v) {
    auto* body = o.GetComponent<host::Rigidbody>();
    body->useGravity = false;
    o.transform().SetPositionAndRotation(p, host::Quat(1, 0, 0, 0));
    body->SetVelocity(v);
    body->SetAngularVelocity(Vec3(0.0f));
  }

  // An instance of a content template in the active scene.
  host::Object* Spawn(const std::string& path, const Vec3& at) {
    host::Object* tmpl = host::Resources::LoadTemplate(path);
    EXPECT_NE(tmpl, nullptr) << path;
    if (!tmpl) return nullptr;
    host::Object* o = rt().Instantiate(*tmpl);
    o->transform().SetPosition(at);
    return o;
  }

  static host::Object* Child(host::Object& root, const std::string& path) {
    host::Transform* t = &root.transform();
    std::size_t from = 0;
    while (t && from <= path.size()) {
      const std::size_t slash = path.find('/', from);
      t = t->Find(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
    EXPECT_NE(t, nullptr) << "no " << path << " under " << root.name;
    return t ? &t->gameObject() : nullptr;
  }

  host::Object* ground = nullptr;
};

}  // namespace scenerytest
