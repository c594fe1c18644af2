#pragma once
// The shipped crane template (Prefabs/Crane from the build's content folder) instantiated into an
// empty scene of a runtime you can step one physics step at a time. Its components have started
// when the fixture is made, and no physics step has run yet.

#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/prefs/PrefsStore.h"
#include "game/CraneController.h"
#include "game/RigidbodyLocalLock.h"
#include "tests/support/GameFixture.h"

namespace cranetest {

constexpr float kStep = 0.02f;  // the runtime's physics step

class CraneTest : public jibtest::GameTest {
 protected:
  void SetUp() override {
    host::InstallPrefs(nullptr);  // a fresh in-memory store: nothing stored
    host::Resources::SetRoot(jibtest::ContentDir());
    BuildCrane();
  }
  ~CraneTest() override {
    runtime_.reset();
    host::InstallPrefs(nullptr);
    host::Resources::Clear();
  }

  // Instantiates the template and runs one frame with no physics step, so every component has
  // started. `beforeStart` may change fields first.
  template <class F>
  void BuildCrane(F beforeStart) {
    host::Object* tpl = host::Resources::LoadTemplate("Prefabs/Crane");
    ASSERT_NE(tpl, nullptr) << "the crane template loads from " << jibtest::ContentDir();
    crane = rt().Instantiate(*tpl);
    controller = crane->GetComponent<CraneController>();
    ASSERT_NE(controller, nullptr);
    boom = controller->boomRigidbody.get();
    trolley = controller->trolleyRigidbody.get();
    lock = controller->trolleyLocker.get();
    cable = controller->pulleyJoint.get();
    ASSERT_TRUE(boom && trolley && lock && cable) << "the template wires the controller";
    hook = cable->gameObject().GetComponent<host::Rigidbody>();
    beforeStart();
    Tick(1, 0.0f);
  }
  void BuildCrane() {
    BuildCrane([] {});
  }

  // Holds the three axes for `steps` frames of exactly one physics step each.
  void Drive(float yaw, float trolleyAxis, float hoist, int steps = 1) {
    rt().input().SetAxis("Yaw", yaw);
    rt().input().SetAxis("Trolley", trolleyAxis);
    rt().input().SetAxis("Pulley", hoist);
    Tick(steps, kStep);
  }

  // The trolley's velocity along its own X (along the jib).
  float TrolleyAlongJib() const { return glm::dot(trolley->velocity(), trolley->transform().right()); }
  // Where the cable meets the hook, and where it leaves the trolley.
  host::Vec3 HookEnd() const { return cable->transform().TransformPoint(cable->anchor); }
  host::Vec3 TrolleyEnd() const { return trolley->transform().TransformPoint(cable->connectedAnchor); }

  host::Object* crane = nullptr;
  CraneController* controller = nullptr;
  host::Rigidbody* boom = nullptr;
  host::Rigidbody* trolley = nullptr;
  host::Rigidbody* hook = nullptr;
  RigidbodyLocalLock* lock = nullptr;
  host::SpringJoint* cable = nullptr;
};

}  // namespace cranetest
