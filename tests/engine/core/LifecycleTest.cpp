// The component lifecycle in the frame order, deferred destroy, weak references, activation.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "tests/engine/core/Probe.h"
#include "tests/support/RuntimeFixture.h"

using coretest::Journal;
using coretest::Probe;

namespace {

class LifecycleTest : public jibtest::RuntimeTest {
 protected:
  LifecycleTest() {
    Journal().clear();
    Probe::nextLabel = "p";
    rt().time().fixedDeltaTime = 1.0f;  // no physics step unless a test asks for one
  }
  // Fixed step equal to the frame time: exactly one physics step per frame.
  void OneStepPerFrame() {
    rt().time().fixedDeltaTime = 0.02f;
  }
};

// Hello runtime: an object, a component, three frames.
TEST_F(LifecycleTest, HelloRuntime) {
  host::Object* crate = Make("Crate");
  Probe::nextLabel = "crate";
  crate->AddComponent<Probe>();
  OneStepPerFrame();
  Tick(2, 0.02f);
  const std::vector<std::string> expected = {
      "crate:Awake@0",   "crate:OnEnable@0", "crate:Start@1",       "crate:Update@1",
      "crate:LateUpdate@1", "crate:FixedUpdate@2", "crate:Update@2", "crate:LateUpdate@2"};
  EXPECT_EQ(Journal(), expected);
}

struct Spawner : host::Component {
  HOST_COMPONENT(Spawner)
  bool done = false;
  void Update() override {
    if (done) return;
    done = true;
    Probe::nextLabel = "late";
    gameObject().AddComponent<Probe>();
  }
};
HOST_DEFINE_TYPE(Spawner, "Spawner")

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  Make("S")->AddComponent<Spawner>();
  Tick(1);
  // Awake and OnEnable at once, in the frame it was added; Start and Update the next frame.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"late:Awake@1", "late:OnEnable@1"}));
  Tick(1);
  EXPECT_EQ(Journal()[2], "late:Start@2");
  EXPECT_EQ(Journal()[3], "late:Update@2");
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
  host::Object* a = Make("A");
  auto* p = a->AddComponent<Probe>();
  p->label = "a";
  Tick(1);
  host::Ref<host::Object> ref(a);
  host::Ref<Probe> pref(p);
  Journal().clear();

  rt().Destroy(a);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  Tick(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(pref);
  EXPECT_EQ(rt().Find("A"), nullptr);
  // It still updated in the frame of the destroy, then went away.
  const std::vector<std::string> expected = {"a:Update@2", "a:LateUpdate@2", "a:OnDisable@2", "a:OnDestroy@2"};
  EXPECT_EQ(Journal(), expected);
}

TEST_F(LifecycleTest, DestroyingAParentTakesTheSubtree) {
  host::Object* parent = Make("Parent");
  host::Object* child = Make("Child", &parent->transform());
  host::Ref<host::Object> childRef(child);
  host::Ref<host::Transform> childTransform(&child->transform());
  rt().Destroy(parent);
  Tick(1);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(childTransform);
  EXPECT_TRUE(rt().activeScene().objects().empty());
}

TEST_F(LifecycleTest, DeactivationDisablesAndStopsUpdates) {
  host::Object* root = Make("Root");
  host::Object* leaf = Make("Leaf", &root->transform());
  auto* p = leaf->AddComponent<Probe>();
  p->label = "leaf";
  Tick(1);
  Journal().clear();

  root->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_TRUE(leaf->activeSelf());
  Tick(1);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"leaf:OnDisable@1"}));

  root->SetActive(true);
  Tick(1);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"leaf:OnDisable@1", "leaf:OnEnable@2", "leaf:Update@3", "leaf:LateUpdate@3"}));
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectWakesOnFirstActivation) {
  host::Object* o = Make("Sleeper");
  o->SetActive(false);
  Probe::nextLabel = "s";
  o->AddComponent<Probe>();
  Tick(2);
  EXPECT_TRUE(Journal().empty());
  o->SetActive(true);
  Tick(1);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"s:Awake@2", "s:OnEnable@2", "s:Start@3", "s:Update@3", "s:LateUpdate@3"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
  Probe::nextLabel = "d";
  auto* p = Make("O")->AddComponent<Probe>();
  p->SetEnabled(false);
  Tick(2);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"d:Awake@0", "d:OnEnable@0", "d:OnDisable@0"}));
  p->SetEnabled(true);
  Tick(1);
  EXPECT_EQ(Journal()[3], "d:OnEnable@2");
  EXPECT_EQ(Journal()[4], "d:Start@3");
}

// The frame loop walks only the components whose type overrides a phase; an override made in a
// base type or declared private must still be called, in creation order with the others.
struct NotesUpdate : host::Component {
  HOST_COMPONENT(NotesUpdate)
  void Update() override { Journal().push_back(gameObject().name + ":Update"); }
};
HOST_DEFINE_TYPE(NotesUpdate, "NotesUpdate")
struct InheritsUpdate : NotesUpdate {
  HOST_COMPONENT(InheritsUpdate)
};
HOST_DEFINE_TYPE(InheritsUpdate, "InheritsUpdate")
struct PrivateLateUpdate : host::Component {
  HOST_COMPONENT(PrivateLateUpdate)
 private:
  void LateUpdate() override { Journal().push_back(gameObject().name + ":LateUpdate"); }
};
HOST_DEFINE_TYPE(PrivateLateUpdate, "PrivateLateUpdate")
struct NoPhase : host::Component {
  HOST_COMPONENT(NoPhase)
};
HOST_DEFINE_TYPE(NoPhase, "NoPhase")

TEST_F(LifecycleTest, PhasesReachOverridesMadeInABaseOrPrivately) {
  Make("A")->AddComponent<InheritsUpdate>();
  Make("B")->AddComponent<NoPhase>();
  Make("C")->AddComponent<PrivateLateUpdate>();
  Make("D")->AddComponent<NotesUpdate>();
  Tick(1);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"A:Update", "D:Update", "C:LateUpdate"}));
  EXPECT_FALSE(NoPhase::StaticType().Overrides(host::kHookUpdate | host::kHookLateUpdate | host::kHookFixedUpdate));
  EXPECT_TRUE(InheritsUpdate::StaticType().Overrides(host::kHookUpdate));
}

}  // namespace
