// Time, physics steps per frame, scene loads, finders, messages, instantiation, input, random.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "tests/engine/core/Probe.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using coretest::Journal;
using coretest::Probe;

class CoreTest : public jibtest::RuntimeTest {
 protected:
  CoreTest() { Journal().clear(); }
};

struct StepCounter : host::Component {
  HOST_COMPONENT(StepCounter)
  int steps = 0;
  float seenDelta = 0;
  void FixedUpdate() override {
    ++steps;
    seenDelta = host::Time::deltaTime();
  }
};
HOST_DEFINE_TYPE(StepCounter, "StepCounter")

TEST_F(CoreTest, PhysicsStepsFollowScaledTimeWithABound) {
  struct Case {
    float frame, scale, fixed, maxDelta;
    int frames, steps;
  };
  const Case cases[] = {
      // frame  scale  fixed   maxDelta frames steps
      {0.02f, 1.0f, 0.02f, 0.1f, 10, 10},
      {1 / 60.f, 1.0f, 0.02f, 0.1f, 60, 50},
      {0.02f, 0.5f, 0.02f, 0.1f, 10, 5},
      {0.02f, 0.0f, 0.02f, 0.1f, 10, 0},
      {1.0f, 1.0f, 0.02f, 0.1f, 3, 15},  // a long frame feeds at most maxDelta
  };
  for (const Case& c : cases) {
    host::Runtime& r = rt();
    r.NewEmptyScene();
    auto* counter = Make("C")->AddComponent<StepCounter>();
    r.time().fixedDeltaTime = c.fixed;
    r.time().maximumDeltaTime = c.maxDelta;
    Tick(1, 0.0f);  // start it
    r.time().timeScale = c.scale;
    Tick(c.frames, c.frame);
    EXPECT_EQ(counter->steps, c.steps) << "frame " << c.frame << " scale " << c.scale;
    if (c.steps) {
      EXPECT_FLOAT_EQ(counter->seenDelta, c.fixed);
    }
    r.time().timeScale = 1.0f;
  }
}

TEST_F(CoreTest, TimeSinceLevelLoadRestartsWithTheScene) {
  rt().SetBuildList({{"A", ""}, {"B", ""}});
  rt().SetSceneBuilder([](host::Runtime&, const host::SceneEntry&, host::Scene&) { return true; });
  Tick(10, 0.1f);
  ASSERT_TRUE(rt().LoadSceneNow("B"));
  Tick(3, 0.1f);
  EXPECT_NEAR(host::Time::timeSinceLevelLoad(), 0.3f, 1e-5);
  EXPECT_NEAR(host::Time::time(), 1.3f, 1e-5);
  EXPECT_EQ(rt().activeScene().buildIndex(), 1);
}

TEST_F(CoreTest, SceneLoadIsDeferredAndKeepsDontDestroyOnLoadObjects) {
  int built = 0;
  rt().SetBuildList({{"Start", ""}, {"Next", ""}});
  rt().SetSceneBuilder([&](host::Runtime&, const host::SceneEntry& e, host::Scene& s) {
    ++built;
    s.CreateObject("made-for-" + e.name);
    return true;
  });
  ASSERT_TRUE(rt().LoadSceneNow(0));
  host::Object* keeper = Make("Keeper");
  rt().DontDestroyOnLoad(keeper);
  host::Ref<host::Object> old(rt().Find("made-for-Start"));
  rt().LoadScene("Next");
  EXPECT_EQ(rt().activeScene().name(), "Start") << "loads at the end of the frame";
  Tick(1);
  EXPECT_EQ(rt().activeScene().name(), "Next");
  EXPECT_FALSE(old);
  EXPECT_NE(rt().Find("Keeper"), nullptr);
  EXPECT_NE(rt().Find("made-for-Next"), nullptr);
  EXPECT_EQ(built, 2);
}

TEST_F(CoreTest, AFailedSceneBuildLeavesTheCurrentScene) {
  host::LogCapture log;
  rt().SetBuildList({{"Good", ""}, {"Bad", ""}});
  rt().SetSceneBuilder([](host::Runtime&, const host::SceneEntry& e, host::Scene& s) {
    s.CreateObject("half-built");
    return e.name == "Good";
  });
  ASSERT_TRUE(rt().LoadSceneNow("Good"));
  EXPECT_FALSE(rt().LoadSceneNow("Bad"));
  EXPECT_EQ(rt().activeScene().name(), "Good");
  EXPECT_EQ(rt().activeScene().objects().size(), 1u);
  EXPECT_FALSE(rt().LoadSceneNow("Missing"));
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "Missing"));
}

TEST_F(CoreTest, FindersReturnActiveObjectsInCreationOrder) {
  host::Object* a = Make("Zone");
  host::Object* b = Make("Zone");
  host::Object* hidden = Make("Zone");
  for (auto* o : {a, b, hidden}) o->tag = "Target";
  hidden->SetActive(false);
  host::Object* kept = Make("KeptZone");
  kept->tag = "Target";
  rt().DontDestroyOnLoad(kept);
  host::Object* c = Make("Zone", &a->transform());
  c->tag = "Target";

  EXPECT_EQ(rt().FindGameObjectsWithTag("Target"), (std::vector<host::Object*>{a, b, c, kept}));
  EXPECT_EQ(rt().Find("Zone"), a);
  EXPECT_EQ(rt().FindWithTag("target"), nullptr) << "tags match case-sensitively";
}

TEST_F(CoreTest, ComponentLookupsOnChildrenAndAncestors) {
  host::Object* root = Make("Root");
  host::Object* mid = Make("Mid", &root->transform());
  host::Object* leaf = Make("Leaf", &mid->transform());
  auto* rootProbe = root->AddComponent<Probe>();
  auto* leafProbe = leaf->AddComponent<Probe>();
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), rootProbe);
  EXPECT_EQ(mid->GetComponentInChildren<Probe>(), leafProbe);
  EXPECT_EQ(mid->GetComponentInParent<Probe>(), rootProbe);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(rt().FindObjectsOfType<Probe>(), (std::vector<Probe*>{rootProbe}));
}

TEST_F(CoreTest, MessagesGoUpToAncestorsAndUnknownNamesAreNoError) {
  host::Object* root = Make("Root");
  host::Object* leaf = Make("Leaf", &root->transform());
  auto* top = root->AddComponent<Probe>();
  auto* bottom = leaf->AddComponent<Probe>();
  host::LogCapture log;
  leaf->SendMessageUpwards("Hit");
  leaf->SendMessageUpwards("NoSuchOperation");
  root->SendMessage("Hit");
  EXPECT_EQ(top->hits, 2);
  EXPECT_EQ(bottom->hits, 1);
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(CoreTest, InstantiateCopiesFieldsAndRemapsInnerReferences) {
  host::Object* outside = Make("Outside");
  host::Object* tmpl = Make("Crane");
  host::Object* hook = Make("Hook", &tmpl->transform());
  hook->transform().SetLocalPosition({0, -3, 0});
  hook->tag = "Hook";
  hook->layer = 9;
  auto* p = tmpl->AddComponent<Probe>();
  p->label = "crane";
  p->speed = 4.0f;
  p->target = hook;           // inside the tree
  p->place = &hook->transform();
  p->list = {hook, outside};  // one inside, one outside
  auto* hp = hook->AddComponent<Probe>();
  hp->label = "hook";
  p->buddy = hp;
  tmpl->transform().SetPosition({10, 0, 0});

  Journal().clear();
  host::Object* copy = rt().Instantiate(*tmpl);
  ASSERT_NE(copy, tmpl);
  auto* cp = copy->GetComponent<Probe>();
  host::Object* copyHook = &copy->transform().GetChild(0)->gameObject();
  EXPECT_EQ(cp->label, "crane");
  EXPECT_EQ(cp->speed, 4.0f);
  EXPECT_EQ(cp->target.get(), copyHook);
  EXPECT_EQ(cp->place.get(), &copyHook->transform());
  EXPECT_EQ(cp->buddy.get(), copyHook->GetComponent<Probe>());
  EXPECT_EQ(cp->list[0].get(), copyHook);
  EXPECT_EQ(cp->list[1].get(), outside) << "references out of the tree stay";
  EXPECT_EQ(copyHook->tag, "Hook");
  EXPECT_EQ(copyHook->layer, 9);
  EXPECT_EQ(copyHook->transform().position(), host::Vec3(10, -3, 0));
  // Fields are set before anything wakes.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"crane:Awake@0", "crane:OnEnable@0", "hook:Awake@0", "hook:OnEnable@0"}));
}

TEST_F(CoreTest, KeyEdgesAreLatchedPerFrame) {
  host::InputState& in = rt().input();
  in.QueueKeyDown(host::Key::W);
  EXPECT_FALSE(host::Input::GetKeyDown(host::Key::W)) << "not before the frame's input phase";
  Tick(1);
  EXPECT_TRUE(host::Input::GetKeyDown(host::Key::W));
  EXPECT_TRUE(host::Input::GetKey(host::Key::W));
  Tick(1);
  EXPECT_FALSE(host::Input::GetKeyDown(host::Key::W));
  EXPECT_TRUE(host::Input::GetKey(host::Key::W));
  in.QueueKeyUp(host::Key::W);
  Tick(1);
  EXPECT_TRUE(host::Input::GetKeyUp(host::Key::W));
  EXPECT_FALSE(host::Input::GetKey(host::Key::W));
  in.SetAxis("Yaw", 3.0f);
  EXPECT_EQ(host::Input::GetAxis("Yaw"), 1.0f);
  EXPECT_EQ(host::Input::GetAxis("Unknown"), 0.0f);
  EXPECT_EQ(host::KeyFromName("LeftAlt"), host::Key::LeftAlt);
  EXPECT_FALSE(host::KeyFromName("Hyper"));
}

TEST_F(CoreTest, RandomIsSeedableAndInRange) {
  host::Random::InitState(7);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(host::Random::Range(0, 10));
  host::Random::InitState(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(host::Random::Range(0, 10), first[static_cast<std::size_t>(i)]);
  std::set<int> seen(first.begin(), first.end());
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 9) << "max is excluded";
  for (int i = 0; i < 1000; ++i) {
    const float f = host::Random::Range(-2.0f, 3.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 3.0f);
  }
  EXPECT_EQ(host::Random::Range(5, 5), 5);
}

}  // namespace
