// The physics components as content writes them: every editor field by its name, the motor and
// limit values, a connected body by reference; a template instantiated into a live scene runs.
#include <gtest/gtest.h>

#include "engine/content/SceneFile.h"
#include "engine/core/Object.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace host;
using phystest::kStep;

namespace {

class PhysicsContentTest : public phystest::PhysicsTest {
 protected:
  PhysicsContentTest() { RegisterPhysicsTypes(); }
};

// A small slewing crane: a mast, a boom on a motorised hinge, a hook on a cable from the boom's
// tip, a trigger on the hook.
constexpr const char* kCrane = R"({
  "name": "Crane",
  "children": [
    {"name": "Boom", "layer": 10, "transform": {"position": [2, 10, 0]},
     "components": [
       {"type": "Rigidbody", "fields": {"mass": 50, "drag": 0, "angularDrag": 0, "useGravity": true,
                                        "isKinematic": false, "constraints": 0}},
       {"type": "BoxCollider", "fields": {"size": [6, 0.5, 0.5], "center": [0, 0, 0], "isTrigger": false}},
       {"type": "HingeJoint", "fields": {"anchor": [-2, 0, 0], "axis": [0, 1, 0], "connectedBody": null,
                                         "autoConfigureConnectedAnchor": true, "connectedAnchor": [0, 0, 0],
                                         "breakForce": 99999, "breakTorque": 99999, "enableCollision": false,
                                         "useMotor": true, "motor": {"targetVelocity": 30, "force": 5000},
                                         "useLimits": false, "limits": {"min": -90, "max": 90}}}]},
    {"name": "Hook", "layer": 11, "transform": {"position": [4, 5, 0]},
     "components": [
       {"type": "Rigidbody", "fields": {"mass": 1}},
       {"type": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3]}},
       {"type": "BoxCollider", "fields": {"size": [1, 1, 1], "isTrigger": true}},
       {"type": "SpringJoint", "fields": {"connectedBody": {"ref": "Boom"}, "anchor": [0, 0, 0],
                                          "autoConfigureConnectedAnchor": false, "connectedAnchor": [2, 0, 0],
                                          "spring": 50000, "damper": 0, "minDistance": 0, "maxDistance": 5,
                                          "tolerance": 0.01}}]}
  ]
})";

TEST_F(PhysicsContentTest, CraneTemplateBuildsAndRuns) {
  std::vector<ContentError> errors;
  Object* tmpl = BuildTemplateFromText(kCrane, "Prefabs/TestCrane.json", rt().assetScene(), errors);
  ASSERT_NE(tmpl, nullptr) << (errors.empty() ? "" : errors.front().ToString());
  Object* crane = rt().Instantiate(*tmpl);
  Object* boom = &crane->transform().Find("Boom")->gameObject();
  Object* hook = &crane->transform().Find("Hook")->gameObject();
  auto* hinge = boom->GetComponent<HingeJoint>();
  auto* cable = hook->GetComponent<SpringJoint>();
  ASSERT_TRUE(hinge && cable);
  EXPECT_EQ(cable->connectedBody.get(), boom->GetComponent<Rigidbody>());
  EXPECT_EQ(hinge->motor.force, 5000.0f);
  EXPECT_EQ(hinge->limits.min, -90.0f);

  Steps(100);
  EXPECT_NEAR(hinge->velocity(), 30.0f, 1.0f);  // slewing counter-clockwise seen from above
  EXPECT_NEAR(boom->transform().position().y, 10.0f, 0.01f);
  EXPECT_NEAR(cable->currentDistance(), 5.0f, 0.02f);  // the hook hangs from the boom's tip
}

TEST_F(PhysicsContentTest, BadMotorOrLimitsFailTheLoad) {
  struct Bad {
    const char* fields;
    const char* mentions;  // in the error
  };
  const Bad cases[] = {
      // fields of a HingeJoint                              the error names
      {R"("motor": {"targetVelocity": 30, "torque": 5})", "torque"},
      {R"("motor": {"targetVelocity": "fast"})", "targetVelocity"},
      {R"("limits": {"min": 40, "max": 10})", "min"},
      {R"("motor": [30, 5])", "JointMotor"},
  };
  for (const Bad& c : cases) {
    const std::string text = std::string(R"({"name": "Door", "components": [{"type": "Rigidbody"}, )") +
                             R"({"type": "HingeJoint", "fields": {)" + c.fields + "}}]}";
    std::vector<ContentError> errors;
    Object* root = BuildTemplateFromText(text, "Prefabs/Door.json", rt().assetScene(), errors);
    EXPECT_EQ(root, nullptr) << c.fields;
    ASSERT_FALSE(errors.empty()) << c.fields;
    EXPECT_NE(errors.front().ToString().find(c.mentions), std::string::npos) << errors.front().ToString();
  }
}

}  // namespace
