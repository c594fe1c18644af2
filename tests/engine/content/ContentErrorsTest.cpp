// Bad content fails as a whole: each error names the file, the object path and the field, and
// neither the asset scene nor the active scene keeps anything of the failed file.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "tests/engine/content/ContentProbes.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using contenttest::Gauge;
using host::ContentError;
using host::Object;

// One row of the table below. Names() compares objectPath and field exactly but looks for message
// as a substring, so a row can quote just the telling part of the wording.
struct BadCase {
  const char* what;
  const char* body;  // the root object "Root", loaded as a template and as a scene's only root
  const char* objectPath;
  const char* field;
  const char* message;  // a fragment of the message
};

// References are written from the root by name ("Root/Arm"), which works in both kinds of file.
constexpr BadCase kBad[] = {
    // what                       body                                               path         field                              message
    {"malformed JSON", R"({"name": "Root", "children": [})", "", "", "malformed JSON"},
    {"duplicate member", R"({"name": "Root", "name": "Again"})", "", "", "\"name\" is given twice"},
    {"unknown object member", R"({"name": "Root", "colour": "red"})", "Root", "colour", "unknown member"},
    {"layer out of range", R"({"name": "Root", "layer": 32})", "Root", "layer", "layer 0..31"},
    {"unknown component type",
     R"({"name": "Root", "children": [{"name": "Arm", "components": [{"type": "Gizmo"}]}]})", "Root/Arm",
     "components[0].type", "unknown component type 'Gizmo'"},
    {"unknown component member", R"({"name": "Root", "components": [{"type": "Gauge", "feilds": {}}]})", "Root",
     "components[0].feilds", "unknown member"},
    {"unknown field", R"({"name": "Root", "components": [{"type": "Blinker"}, {"type": "Gauge", "fields": {"maxTim": 3}}]})",
     "Root", "components[1].fields.maxTim", "Gauge has no field 'maxTim'"},
    {"wrong value type", R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"count": "many"}}]})", "Root",
     "components[0].fields.count", "Gauge.count: expects a 32-bit integer, got \"many\""},
    {"integer beyond 32 bits", R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"count": 4294967296}}]})",
     "Root", "components[0].fields.count", "32-bit"},
    {"unknown enum name", R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"kind": "Huge"}}]})", "Root",
     "components[0].fields.kind", "no value named 'Huge'"},
    {"bad list element", R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"steps": [1, "two"]}}]})",
     "Root", "components[0].fields.steps[1]", "expects a number"},
    {"custom value refused", R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"span": [5, 1]}}]})",
     "Root", "components[0].fields.span", "lo <= hi"},
    {"dangling reference",
     R"({"name": "Root", "children": [{"name": "Arm", "components": [{"type": "Gauge", "fields": {"target": {"ref": "Root/Nope"}}}]}]})",
     "Root/Arm", "components[0].fields.target", "dangling reference"},
    {"dangling reference in a list",
     R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"targets": [{"ref": "Root"}, {"ref": "Root/Gone"}]}}]})",
     "Root", "components[0].fields.targets[1]", "no object 'Root/Gone'"},
    {"ambiguous reference",
     R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"target": {"ref": "Root/Twin"}}}],
         "children": [{"name": "Twin"}, {"name": "Twin"}]})",
     "Root", "components[0].fields.target", "ambiguous"},
    {"reference to an object without the component",
     R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"blinker": {"ref": "Root"}}}]})", "Root",
     "components[0].fields.blinker", "has no Blinker"},
    {"reference of a type that is not the declared one",
     R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"blinker": {"ref": "Root", "type": "Gauge"}}}]})",
     "Root", "components[0].fields.blinker", "not a Blinker"},
    {"reference value of the wrong form",
     R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"target": "Root"}}]})", "Root",
     "components[0].fields.target", "expects {\"ref\": path}"},
    {"missing asset", R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"chime": {"resource": "Audio/Nope"}}}]})",
     "Root", "components[0].fields.chime", "missing resource 'Audio/Nope'"},
    {"missing template", R"({"name": "Root", "children": [{"template": "Prefabs/Nope"}]})", "Root/Nope", "template",
     "missing resource"},
    {"missing template as a resource",
     R"({"name": "Root", "components": [{"type": "Gauge", "fields": {"spawn": {"resource": "Prefabs/Nope"}}}]})", "Root",
     "components[0].fields.spawn", "missing resource"},
    {"override path that names nothing",
     R"({"name": "Root", "children": [{"template": "Prefabs/Part", "overrides": [{"path": "Knobb", "name": "X"}]}]})",
     "Root/Part", "overrides[0].path", "no object 'Knobb'"},
    {"override of an unknown field",
     R"({"name": "Root", "children": [{"template": "Prefabs/Part",
         "overrides": [{"path": "Knob", "component": "Gauge", "fields": {"nope": 1}}]}]})",
     "Root/Part/Knob", "overrides[0].fields.nope", "Gauge has no field 'nope'"},
    {"override of a component the object lacks",
     R"({"name": "Root", "children": [{"template": "Prefabs/Part",
         "overrides": [{"path": "Knob", "component": "Blinker", "fields": {"rate": 1}}]}]})",
     "Root/Part/Knob", "overrides[0].component", "has no Blinker"},
};

class ContentErrorsTest : public jibtest::RuntimeTest {
 protected:
  // The files are written before SetRoot points the resources at them. The root is global state,
  // which is why the destructor clears it.
  ContentErrorsTest() : content_("errors") {
    contenttest::RegisterProbes();
    // Bad is listed although no such file exists yet; a test writes it later. Listing it here lets
    // LoadSceneNow("Bad") get as far as the scene builder.
    content_.Write("scenes/build.json", R"({"scenes": ["Good", "Bad"]})");
    content_.Write("scenes/Good.json", R"({"scene": "Good", "objects": [
        {"name": "Keeper", "components": [{"type": "Gauge", "fields": {"count": 4}}]}]})");
    // The override rows rely on this shape: Knob exists and has a Gauge, but no Blinker.
    content_.Write("Prefabs/Part.json", R"({"name": "Part", "children": [
        {"name": "Knob", "components": [{"type": "Gauge"}]}]})");
    host::Resources::SetRoot(content_.root());
  }
  // Runs before content_ and the runtime in the base class are destroyed, so the resources are
  // cleared while both still exist.
  ~ContentErrorsTest() override { host::Resources::Clear(); }

  // A single error has to match on file, path, field and message together; a match spread over
  // several errors does not count. Further errors beside it are tolerated, since one mistake may
  // cause more than one report.
  static bool Names(const std::vector<ContentError>& errors, const std::string& file, const BadCase& c) {
    return std::any_of(errors.begin(), errors.end(), [&](const ContentError& e) {
      return e.file == file && e.objectPath == c.objectPath && e.field == c.field &&
             e.message.find(c.message) != std::string::npos;
    });
  }
  static std::string Dump(const std::vector<ContentError>& errors) {
    std::string out;
    for (const ContentError& e : errors) out += "  " + e.ToString() + "\n";
    return out;
  }

  contenttest::TempContent content_;
};

TEST_F(ContentErrorsTest, EachKindOfBadContentFailsTheWholeFileAndNamesWhere) {
  ASSERT_TRUE(host::InstallContentScenes(rt()));
  // Good becomes the active scene first, so that each failed load below has a previous scene to
  // leave untouched.
  ASSERT_TRUE(rt().LoadSceneNow("Good"));
  // A loaded template keeps its objects in the asset scene. Without this call, the first override
  // row would load Part and raise the count, which would look like remains of the failed file.
  ASSERT_NE(host::Resources::LoadTemplate("Prefabs/Part"), nullptr);  // cached before counting
  // The handle turns false once its object is destroyed, so it can be tested safely even if a
  // failed load wrongly took Keeper away.
  const host::Ref<Object> keeper(rt().Find("Keeper"));
  ASSERT_TRUE(keeper);
  // Baselines for the whole table. They are not taken again per row, so even a single object left
  // behind by one row fails the checks from there on.
  const std::size_t assetObjects = rt().assetScene().objects().size();
  const std::size_t sceneObjects = rt().activeScene().objects().size();

  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.what);
    // The same two paths are rewritten for each row. This works only because a failed load is not
    // remembered: a cached failure would report the previous row's errors.
    content_.Write("Prefabs/Bad.json", c.body);
    // The wrapping must not repair the malformed row. Its body ends in an open "children" list,
    // which the added "]}" closes together with Root, but "objects" and the outer object stay
    // open, so the scene is malformed too.
    content_.Write("scenes/Bad.json", std::string(R"({"scene": "Bad", "objects": [)") + c.body + "]}");

    // As a template: none, with the errors handed back and logged.
    std::vector<ContentError> errors;
    // Declared inside the loop, so a message from an earlier row cannot satisfy this row's check.
    host::LogCapture log;
    EXPECT_EQ(host::Resources::LoadTemplate("Prefabs/Bad", errors), nullptr);
    EXPECT_TRUE(Names(errors, "Prefabs/Bad.json", c)) << Dump(errors);
    EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "Prefabs/Bad.json")) << "the failure is logged";
    EXPECT_EQ(rt().assetScene().objects().size(), assetObjects) << "nothing of the template stays behind";

    // As a scene: the load fails and the previous scene stays as it was.
    errors.clear();
    // Building straight into a scratch scene hands back the error list, which LoadSceneNow does
    // not. It also shows that a failed build leaves its target scene empty.
    host::Scene scratch(&rt(), "Bad", 1, host::Scene::Kind::Asset);
    EXPECT_FALSE(host::BuildScene("scenes/Bad", scratch, errors, "Bad"));
    EXPECT_TRUE(Names(errors, "scenes/Bad.json", c)) << Dump(errors);
    EXPECT_TRUE(scratch.objects().empty());
    // Drops what was logged so far, so the check after LoadSceneNow sees messages from that call
    // alone.
    log.Clear();
    // The same file again, now by the route a game takes: through the build list, into the active
    // scene.
    EXPECT_FALSE(rt().LoadSceneNow("Bad"));
    EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "scenes/Bad.json")) << "the builder logs each problem";
    EXPECT_EQ(rt().activeScene().name(), "Good");
    EXPECT_EQ(rt().activeScene().objects().size(), sceneObjects);
    EXPECT_EQ(rt().assetScene().objects().size(), assetObjects);
    EXPECT_TRUE(keeper);
  }
  // Lets frames pass after the last failure, so that work still queued by a failed load would take
  // effect before Keeper is examined.
  Tick(2);
  ASSERT_TRUE(keeper);
  const Gauge* gauge = keeper->GetComponent<Gauge>();
  ASSERT_NE(gauge, nullptr);
  // Still one: Keeper was neither rebuilt nor woken again by the failed loads.
  EXPECT_EQ(gauge->awakes, 1);
}

TEST_F(ContentErrorsTest, EveryProblemOfAFileIsReportedNotJustTheFirst) {
  // Six separate mistakes: an unknown member on the root, an unknown component type, three bad
  // fields in one Gauge and a missing template. The unknown Gizmo still takes index 0, so the
  // Gauge after it is reported as components[1].
  content_.Write("Prefabs/Many.json", R"({"name": "Root", "shade": 1, "children": [
      {"name": "A", "components": [{"type": "Gizmo"}, {"type": "Gauge", "fields": {"count": true, "nope": 1,
                                                       "target": {"ref": "Root/Missing"}}}]},
      {"template": "Prefabs/Nowhere"}]})");
  std::vector<ContentError> errors;
  EXPECT_EQ(host::Resources::LoadTemplate("Prefabs/Many", errors), nullptr);
  std::vector<std::string> fields;
  // Path and field are joined into one string, so an error on the right field of the wrong object
  // does not pass.
  for (const ContentError& e : errors)
    if (e.file == "Prefabs/Many.json") fields.push_back(e.objectPath + " " + e.field);
  // Sorted because the order of reporting is not part of the promise. A space sorts before a
  // slash, which puts "Root shade" ahead of the "Root/A" entries.
  std::sort(fields.begin(), fields.end());
  EXPECT_EQ(fields, (std::vector<std::string>{"Root shade", "Root/A components[0].type", "Root/A components[1].fields.count",
                                              "Root/A components[1].fields.nope", "Root/A components[1].fields.target",
                                              "Root/Nowhere template"}))
      << Dump(errors);
}

TEST_F(ContentErrorsTest, TemplateCyclesAreRefusedAndNamed) {
  // A and B contain each other, so loading A opens B, which asks for A again. The message spells
  // out that chain, beginning with the template that was requested.
  content_.Write("Prefabs/A.json", R"({"name": "A", "children": [{"template": "Prefabs/B"}]})");
  content_.Write("Prefabs/B.json", R"({"name": "B", "children": [{"template": "Prefabs/A"}]})");
  content_.Write("Prefabs/Loop.json", R"({"name": "Loop", "children": [{"template": "Prefabs/Loop"}]})");
  // A reference by resource to a template that contains this one: neither can be finished first.
  content_.Write("Prefabs/Outer.json", R"({"name": "Outer", "children": [{"template": "Prefabs/Inner"}]})");
  // The pair fails differently depending on where loading starts. From Outer, Inner's spawn field
  // asks for a template that is still unfinished. From Inner, that field starts Outer, whose child
  // is Inner again, and this is reported as a cycle.
  content_.Write("Prefabs/Inner.json", R"({"name": "Inner", "components": [
      {"type": "Gauge", "fields": {"spawn": {"resource": "Prefabs/Outer"}}}]})");
  const std::size_t assetObjects = rt().assetScene().objects().size();
  struct CycleCase {
    const char* path;
    const char* message;
  };
  // The order matters for the last two rows: if the failed load of Outer left either template
  // marked as in progress, Inner would not report its full chain.
  const CycleCase cases[] = {
      {"Prefabs/A", "template cycle: Prefabs/A -> Prefabs/B -> Prefabs/A"},
      {"Prefabs/Loop", "template cycle: Prefabs/Loop -> Prefabs/Loop"},
      {"Prefabs/Outer", "still being loaded"},
      {"Prefabs/Inner", "template cycle: Prefabs/Inner -> Prefabs/Outer -> Prefabs/Inner"},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<ContentError> errors;
    EXPECT_EQ(host::Resources::LoadTemplate(c.path, errors), nullptr);
    // Only the message is compared, because the error may be filed under a template further down
    // the chain than the one requested.
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [&](const ContentError& e) { return e.message.find(c.message) != std::string::npos; }))
        << Dump(errors);
    // Checked after each case, so parts of templates opened on the way into the cycle must be gone
    // as well.
    EXPECT_EQ(rt().assetScene().objects().size(), assetObjects);
  }
}

TEST_F(ContentErrorsTest, AFailedLoadMidFrameLeavesTheFramesQueuedDestroysForItsEnd) {
  // Throwing a failed tree away must not flush destroys that were asked for the end of the frame.
  content_.Write("Prefabs/Broken.json", R"({"name": "Broken", "children": [{"name": "A", "colour": 1}]})");
  Object* doomed = Make("Doomed");
  const host::Ref<Object> handle(doomed);
  // Queued, not carried out: the object has to outlive the failed load below and go at the next
  // Tick.
  rt().Destroy(doomed);
  EXPECT_EQ(host::Resources::LoadTemplate("Prefabs/Broken"), nullptr);
  EXPECT_TRUE(handle) << "Destroy takes effect at the end of the frame";
  Tick();
  EXPECT_FALSE(handle);
}

TEST_F(ContentErrorsTest, AnUnusableBuildListSetsNothingUp) {
  struct ListCase {
    const char* what;
    const char* text;  // null: no build list at all
  };
  // Most rows hold at least one usable name, yet the list must be refused as a whole, not cut down
  // to its good entries. A name also becomes part of a file path (Later is looked up as
  // scenes/Later.json), so "../Start" would point outside the scenes folder.
  const ListCase cases[] = {
      {"missing", nullptr},
      {"malformed", R"({"scenes": ["Start",)"},
      {"empty", R"({"scenes": []})"},
      {"not names", R"({"scenes": ["Start", 3]})"},
      {"a path for a name", R"({"scenes": ["../Start"]})"},
      {"twice", R"({"scenes": ["Start", "Start"]})"},
      {"unknown member", R"({"scenes": ["Start"], "first": "Start"})"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears away the fixture's list or the previous row's. For the row with null text nothing is
    // written afterwards, so the file is really missing; removing a file that is not there is no
    // error.
    std::filesystem::remove(content_.root() / "scenes/build.json");
    if (c.text) content_.Write("scenes/build.json", c.text);
    // Starts from an empty list, so the last check shows that the refused file stored nothing.
    rt().SetBuildList({});
    host::LogCapture log;
    EXPECT_FALSE(host::InstallContentScenes(rt()));
    EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "scenes/build.json"));
    EXPECT_TRUE(rt().buildList().empty());
  }
}

TEST_F(ContentErrorsTest, AListedSceneWithoutAFileFailsNamingTheFile) {
  // Replaces the fixture's list before it is installed. Installing succeeds although Later has no
  // file; the gap surfaces only when that scene is loaded.
  content_.Write("scenes/build.json", R"({"scenes": ["Good", "Later"]})");
  ASSERT_TRUE(host::InstallContentScenes(rt()));
  ASSERT_TRUE(rt().LoadSceneNow("Good"));
  host::LogCapture log;
  EXPECT_FALSE(rt().LoadSceneNow("Later"));
  EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, "scenes/Later.json"));
  // The failed load does not leave the runtime without a scene: Good is still active.
  EXPECT_EQ(rt().activeScene().name(), "Good");
}

}  // namespace
