// Templates and scenes from content files: field values of every kind, references inside a file,
// instances that point at their own copies, nested templates with overrides.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Runtime.h"
#include "tests/engine/content/ContentProbes.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using contenttest::Blinker;
using contenttest::DialKind;
using contenttest::FastBlinker;
using contenttest::Gauge;
using host::Object;

class TemplateTest : public jibtest::RuntimeTest {
 protected:
  TemplateTest() {
    contenttest::RegisterProbes();
    host::Resources::SetRoot(contenttest::FixtureRoot());
  }
  ~TemplateTest() override { host::Resources::Clear(); }

  // The object at a path of names below root ("Face/Needle").
  static Object* At(Object& root, std::initializer_list<const char*> names) {
    host::Transform* t = &root.transform();
    for (const char* n : names) {
      t = t->Find(n);
      if (!t) return nullptr;
    }
    return &t->gameObject();
  }
};

TEST_F(TemplateTest, HelloTemplateLoadsOnceAndEachInstanceOwnsItsReferences) {
  // Prefabs/Dial.json: a Gauge with a field of every kind on the root, and a child "Face" with a
  // "Needle" that carries a FastBlinker. Loading it gives the root of a tree in the runtime's
  // asset scene, where nothing wakes.
  Object* dial = host::Resources::LoadTemplate("Prefabs/Dial");
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(dial->scene(), &rt().assetScene());
  EXPECT_EQ(host::Resources::LoadTemplate("Prefabs/Dial"), dial) << "templates are cached";

  // The object's own members.
  EXPECT_EQ(dial->tag, "Instrument");
  EXPECT_EQ(dial->layer, 5);
  EXPECT_EQ(dial->transform().localPosition(), host::Vec3(1, 2, 3));
  EXPECT_NEAR(dial->transform().localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(dial->transform().localScale(), host::Vec3(2, 2, 2));

  // Every field as written.
  const Gauge* g = dial->GetComponent<Gauge>();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->timed);
  EXPECT_EQ(g->count, -7);
  EXPECT_FLOAT_EQ(g->maxTime, 12.5f);
  EXPECT_EQ(g->label, "Load");
  EXPECT_EQ(g->size, host::Vec2(4, 3));
  EXPECT_EQ(g->offset, host::Vec3(0, 1.5f, -2));
  const host::Quat tilt = host::EulerDegrees({0, 0, 45});
  EXPECT_NEAR(std::abs(glm::dot(g->tilt, tilt)), 1.0f, 1e-6f);
  EXPECT_EQ(g->tint, host::Color(1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f));
  EXPECT_EQ(g->kind, DialKind::Large);
  ASSERT_TRUE(g->notes);
  EXPECT_EQ(g->notes->text, "Dials read load in tonnes.\n");
  EXPECT_EQ(g->steps, (std::vector<float>{0.5f, 1.0f, 2.0f}));
  EXPECT_EQ(g->kinds, (std::vector<DialKind>{DialKind::Small, DialKind::Large}));
  EXPECT_EQ(g->span.lo, 2.0f);
  EXPECT_EQ(g->span.hi, 8.0f);
  EXPECT_EQ(g->awakes, 0) << "a template does not wake";

  // References, forward ones included, point into the template's own tree.
  Object* face = At(*dial, {"Face"});
  Object* needle = At(*dial, {"Face", "Needle"});
  ASSERT_TRUE(face && needle);
  EXPECT_EQ(g->target.get(), needle);
  EXPECT_EQ(g->anchor.get(), &face->transform());
  EXPECT_EQ(g->blinker.get(), needle->GetComponent<FastBlinker>());
  ASSERT_EQ(g->targets.size(), 3u);
  EXPECT_EQ(g->targets[0].get(), dial);
  EXPECT_EQ(g->targets[1].get(), face);
  EXPECT_FALSE(g->targets[2]);
  const FastBlinker* blink = needle->GetComponent<FastBlinker>();
  EXPECT_FALSE(blink->enabled());
  EXPECT_FLOAT_EQ(blink->rate, 3.0f);  // a base type's field
  EXPECT_FLOAT_EQ(blink->boost, 4.0f);

  // Two instances: each one's references point at its own copies, and each Gauge wakes once,
  // with every field already set.
  Object* a = rt().Instantiate(*dial);
  Object* b = rt().Instantiate(*dial);
  Tick(3);
  for (Object* copy : {a, b}) {
    const Gauge* cg = copy->GetComponent<Gauge>();
    Object* copyNeedle = At(*copy, {"Face", "Needle"});
    ASSERT_NE(copyNeedle, nullptr);
    EXPECT_EQ(copy->scene(), &rt().activeScene());
    EXPECT_EQ(cg->target.get(), copyNeedle);
    EXPECT_EQ(cg->blinker.get(), copyNeedle->GetComponent<FastBlinker>());
    EXPECT_EQ(cg->targets[0].get(), copy);
    EXPECT_EQ(cg->awakes, 1);
    EXPECT_EQ(cg->countAtAwake, -7);
    EXPECT_EQ(cg->targetAtAwake, copyNeedle);
    EXPECT_EQ(cg->targetsAtAwake, 3u);
  }
  EXPECT_NE(a->GetComponent<Gauge>()->target.get(), b->GetComponent<Gauge>()->target.get());
  EXPECT_EQ(g->awakes, 0);
}

TEST_F(TemplateTest, NestedTemplatesTakeOverridesAtEachLevelAndLeaveTheTemplatesAlone) {
  // scenes/Yard.json: two instances of Prefabs/Crane, which holds an instance of Prefabs/Boom
  // renamed "Jib"; overrides at the crane level and again at the scene level.
  ASSERT_TRUE(host::InstallContentScenes(rt()));
  ASSERT_TRUE(rt().LoadSceneNow("Yard"));
  host::Scene& yard = rt().activeScene();
  EXPECT_EQ(yard.name(), "Yard");

  Object* operatorObj = rt().Find("Operator");
  Object* towerA = rt().Find("TowerA");
  Object* towerB = rt().Find("TowerB");
  ASSERT_TRUE(operatorObj && towerA && towerB);
  Object* trolleyA = At(*towerA, {"Jib", "Trolley"});
  Object* trolleyB = At(*towerB, {"Jib", "Trolley"});
  Object* hookA = At(*towerA, {"Jib", "Trolley", "Hook"});
  ASSERT_TRUE(trolleyA && trolleyB && hookA);

  // The crane's override of the boom (count 2, maxTime 9) over the boom's own values.
  const Gauge* ga = trolleyA->GetComponent<Gauge>();
  EXPECT_EQ(ga->count, 2);
  EXPECT_FLOAT_EQ(ga->maxTime, 9.0f);
  EXPECT_EQ(ga->label, "trolley");
  EXPECT_EQ(ga->target.get(), hookA) << "a reference inside the boom template points at this copy's hook";
  EXPECT_EQ(At(*towerA, {"Jib"})->transform().localPosition(), host::Vec3(0, 20, 0));
  EXPECT_NE(At(*towerA, {"Jib", "Counterweight"}), nullptr) << "children added to an instance";

  // The crane's own references into its boom instance, by path with and without its root name.
  const Gauge* craneA = towerA->GetComponent<Gauge>();
  EXPECT_EQ(craneA->target.get(), hookA);
  EXPECT_EQ(craneA->blinker.get(), hookA->GetComponent<Blinker>());
  EXPECT_TRUE(craneA->enabled());

  // The scene's overrides of the second crane: deeper fields, a reference out to a scene
  // object, a rename, a tag, a disabled component. The first crane keeps the template's.
  const Gauge* gb = trolleyB->GetComponent<Gauge>();
  EXPECT_EQ(gb->count, 3);
  EXPECT_EQ(gb->target.get(), operatorObj);
  EXPECT_EQ(gb->countAtAwake, 3) << "Awake ran after the overrides";
  EXPECT_EQ(At(*towerB, {"Mast"}), nullptr);
  ASSERT_NE(At(*towerB, {"Tower"}), nullptr);
  EXPECT_EQ(At(*towerB, {"Tower"})->tag, "Climbable");
  EXPECT_EQ(At(*towerA, {"Mast"})->tag, "Untagged");
  EXPECT_FALSE(towerB->GetComponent<Gauge>()->enabled());
  EXPECT_EQ(towerB->transform().localPosition(), host::Vec3(30, 0, 0));

  // A scene object's references into the instances, and to a template as a resource.
  const Gauge* op = operatorObj->GetComponent<Gauge>();
  EXPECT_EQ(op->target.get(), hookA);
  ASSERT_EQ(op->targets.size(), 2u);
  EXPECT_EQ(op->targets[0].get(), towerA);
  EXPECT_EQ(op->targets[1].get(), towerB);
  Object* boom = host::Resources::LoadTemplate("Prefabs/Boom");
  ASSERT_NE(boom, nullptr);
  EXPECT_EQ(op->spawn.get(), boom);

  // The templates themselves are untouched by the overrides of their instances.
  EXPECT_EQ(At(*boom, {"Trolley"})->GetComponent<Gauge>()->count, 1);
  EXPECT_EQ(boom->transform().localPosition(), host::Vec3(0, 10, 0));
  Object* crane = host::Resources::LoadTemplate("Prefabs/Crane");
  ASSERT_NE(crane, nullptr);
  EXPECT_EQ(At(*crane, {"Jib", "Trolley"})->GetComponent<Gauge>()->count, 2);
  EXPECT_NE(At(*crane, {"Mast"}), nullptr);
  EXPECT_TRUE(crane->GetComponent<Gauge>()->enabled());

  // Every component of the scene woke exactly once.
  Tick(2);
  for (Gauge* gauge : rt().FindObjectsOfType<Gauge>()) EXPECT_EQ(gauge->awakes, 1) << gauge->gameObject().name;
}

TEST_F(TemplateTest, EachValueFormBindsAsDocumented) {
  struct FormCase {
    const char* fields;  // the Gauge's fields on a root "Root" that also has a FastBlinker
    std::function<bool(const Gauge&)> holds;
  };
  const FormCase cases[] = {
      {R"({"tint": [0.5, 0.25, 1]})", [](const Gauge& g) { return g.tint == host::Color(0.5f, 0.25f, 1.0f, 1.0f); }},
      {R"({"tint": [0, 0, 0, 0.5]})", [](const Gauge& g) { return g.tint == host::Color(0, 0, 0, 0.5f); }},
      {R"({"tint": "#00ff00"})", [](const Gauge& g) { return g.tint == host::Color(0, 1, 0, 1); }},
      {R"({"count": 3.0})", [](const Gauge& g) { return g.count == 3; }},
      {R"({"count": -2147483648})", [](const Gauge& g) { return g.count == std::numeric_limits<int>::min(); }},
      {R"({"kind": 1})", [](const Gauge& g) { return g.kind == DialKind::Medium; }},
      {R"({"tilt": [90, 0, 0]})",
       [](const Gauge& g) { return std::abs(glm::dot(g.tilt, host::EulerDegrees({90, 0, 0}))) > 0.99999f; }},
      {R"({"target": null, "chime": null, "targets": []})",
       [](const Gauge& g) { return !g.target && !g.chime && g.targets.empty(); }},
      {R"({"blinker": {"ref": "."}})",  // a derived component answers for its base type
       [](const Gauge& g) { return g.blinker && g.blinker.get() == g.gameObject().GetComponent<FastBlinker>(); }},
      {R"({"anchor": {"ref": "Root"}})", [](const Gauge& g) { return g.anchor.get() == &g.transform(); }},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string text = std::string(R"({"name": "Root", "components": [{"type": "FastBlinker"},
        {"type": "Gauge", "fields": )") + c.fields + "}]}";
    std::vector<host::ContentError> errors;
    Object* root = host::BuildTemplateFromText(text, "Prefabs/Forms.json", rt().assetScene(), errors);
    ASSERT_NE(root, nullptr) << (errors.empty() ? "" : errors.front().ToString());
    EXPECT_TRUE(c.holds(*root->GetComponent<Gauge>()));
    host::DiscardTrees({root});
  }
}

TEST_F(TemplateTest, ALaterOverrideOfAReferenceReplacesAnEarlierOne) {
  contenttest::TempContent content("overrides");
  content.Write("Prefabs/Part.json", R"({"name": "Part", "children": [{"name": "Knob", "components": [
      {"type": "Gauge", "fields": {"target": {"ref": "Knob"}, "count": 1}}]}]})");
  content.Write("Prefabs/Panel.json", R"({"name": "Panel", "children": [{"template": "Prefabs/Part", "overrides": [
      {"path": "Knob", "component": "Gauge", "fields": {"target": {"ref": "Panel"}, "anchor": {"ref": "Panel"}}},
      {"path": "Knob", "component": "Gauge", "fields": {"target": null}}]}]})");
  host::Resources::SetRoot(content.root());
  Object* panel = host::Resources::LoadTemplate("Prefabs/Panel");
  ASSERT_NE(panel, nullptr);
  const Gauge* g = At(*panel, {"Part", "Knob"})->GetComponent<Gauge>();
  EXPECT_FALSE(g->target) << "the second override set it to none";
  EXPECT_EQ(g->anchor.get(), &panel->transform()) << "the first override's other field stays";
  EXPECT_EQ(g->count, 1);
}

TEST_F(TemplateTest, ATemplateNamingItselfPointsEachInstanceAtItsOwnRoot) {
  contenttest::TempContent content("self");
  content.Write("Prefabs/Barrel.json", R"({"name": "Barrel", "components": [
      {"type": "Gauge", "fields": {"spawn": {"resource": "Prefabs/Barrel"}}}]})");
  host::Resources::SetRoot(content.root());
  Object* barrel = host::Resources::LoadTemplate("Prefabs/Barrel");
  ASSERT_NE(barrel, nullptr);
  EXPECT_EQ(barrel->GetComponent<Gauge>()->spawn.get(), barrel);
  Object* copy = rt().Instantiate(*barrel);
  EXPECT_EQ(copy->GetComponent<Gauge>()->spawn.get(), copy);
}

TEST_F(TemplateTest, ASceneOfTemplateInstancesLoadsFromTheBuildList) {
  host::Resources::SetRoot(jibtest::SourceDir() / "tests/content-fixtures/yard");
  ASSERT_TRUE(host::InstallContentScenes(rt()));
  std::vector<std::string> names;
  for (const host::SceneEntry& e : rt().buildList()) names.push_back(e.name);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "Start") << "build index 0 is the title screen";
  ASSERT_TRUE(rt().LoadSceneNow("Yard"));
  EXPECT_EQ(rt().activeScene().buildIndex(), 1);
  Object* start = rt().Find("StartMarker");
  Object* goal = rt().Find("GoalMarker");
  ASSERT_TRUE(start && goal);
  EXPECT_NE(At(*start, {"Flag", "Tip"}), nullptr);
  EXPECT_EQ(At(*goal, {"Flag"})->transform().localScale(), host::Vec3(0.6f, 0.3f, 0.02f));
  EXPECT_EQ(At(*start, {"Flag"})->transform().localScale(), host::Vec3(0.4f, 0.2f, 0.02f));
  EXPECT_EQ(rt().Find("Hidden"), nullptr) << "inactive objects are not found";
  Tick(10);
}

}  // namespace
