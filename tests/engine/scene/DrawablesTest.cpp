// The world drawables as content and game code see them: line points, box and sprite placement,
// and the types built from a content file by name.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "engine/scene/LineRenderer.h"
#include "engine/scene/MeshRenderer.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/SceneTypes.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::LogLevel;
using host::Vec3;

// Compares axis by axis within 1e-4, so a failure reports the axis that is off. The tolerance is
// absolute, which leaves room for the float rounding of the rotations in these tests at
// coordinates of a few tens.
void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class DrawablesTest : public jibtest::RuntimeTest {};

// Gives null when the child isn't found, so a caller must check the result before using it. The
// content test gathers its five lookups and asserts them together.
template <class T>
T* ChildComponent(const host::Object& root, const char* childName) {
  const host::Transform* child = root.transform().Find(childName);
  return child ? child->gameObject().GetComponent<T>() : nullptr;
}

// Walks one line through growing, bad indices and shrinking in turn. The steps share state: the
// later comparisons of the whole point list rely on what the earlier ones wrote.
TEST_F(DrawablesTest, LinePointsGrowShrinkAndRefuseBadIndices) {
  host::LineRenderer* line = Make("Cable")->AddComponent<host::LineRenderer>();
  EXPECT_EQ(line->positionCount(), 2);

  // Growing keeps the points already there. Point 1 is never set in this test, so it must still
  // hold the default line's second point, (0, 0, 1).
  line->SetPositionCount(3);
  line->SetPosition(0, {1, 2, 3});
  line->SetPosition(2, {4, 5, 6});
  EXPECT_EQ(line->positionCount(), 3);
  ExpectNear(line->GetPosition(1), {0, 0, 1}, "kept point of the default line");
  ExpectNear(line->GetPosition(2), {4, 5, 6});

  struct BadIndex {
    int index;
  };
  // With three points the valid indices are 0 to 2: -1 is just below them, 3 is the first past the
  // end, and 100 is far outside. The log capture is made afresh in the loop, so an error from one
  // index can't satisfy the check for the next.
  for (const BadIndex b : {BadIndex{-1}, BadIndex{3}, BadIndex{100}}) {
    host::LogCapture log;
    line->SetPosition(b.index, {9, 9, 9});
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, "SetPosition index")) << b.index;
    EXPECT_TRUE(log.HasFragment(LogLevel::Error, "'Cable'")) << "names the object";
    // Reading a bad index gives the origin, not the (9, 9, 9) just refused and not the nearest
    // real point.
    ExpectNear(line->GetPosition(b.index), {0, 0, 0}, "reads as the origin");
  }
  EXPECT_EQ(line->positions, (std::vector<Vec3>{{1, 2, 3}, {0, 0, 1}, {4, 5, 6}})) << "nothing was written";

  // Shrinking drops points from the end, so the first one survives. A negative count, tried next,
  // empties the line and logs exactly one error.
  line->SetPositionCount(1);
  EXPECT_EQ(line->positions, (std::vector<Vec3>{{1, 2, 3}}));
  host::LogCapture log;
  line->SetPositionCount(-2);
  EXPECT_EQ(line->positionCount(), 0);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(DrawablesTest, LocalLinePointsFollowTheirObject) {
  host::Object* boom = Make("Boom");
  boom->transform().SetPosition({0, 40, 0});
  boom->transform().SetEulerAngles({0, 90, 0});
  boom->transform().SetLocalScale({2, 2, 2});
  // The line sits on a child with no offset of its own, so what moves its points is the parent's
  // transform, and the result shows the whole chain is applied.
  host::LineRenderer* line = Make("Guide", &boom->transform())->AddComponent<host::LineRenderer>();
  line->SetPositions({{0, 0, 0}, {0, 0, 5}});
  line->useWorldSpace = false;
  // Traced: (0, 0, 5) is scaled by 2 to (0, 0, 10), turned 90 degrees about Y to (10, 0, 0), then
  // moved up by 40 to (10, 40, 0). In world space, checked next, the same stored point comes back
  // untouched.
  ExpectNear(line->WorldPosition(1), {10, 40, 0});
  line->useWorldSpace = true;
  ExpectNear(line->WorldPosition(1), {0, 0, 5});

  line->startWidth = 0.2f;
  line->endWidth = 0.0f;
  // Half way along, the width is 0.2 + (0 - 0.2) * 0.5 = 0.1. At 2.0 the fraction is held to the
  // end of the line; carried on past it, the width would come out as -0.2.
  EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.1f);
  EXPECT_FLOAT_EQ(line->WidthAt(2.0f), 0.0f);
}

TEST_F(DrawablesTest, BoxTakesCenterAndSizeInsideTheObjectTransform) {
  host::Object* o = Make("Crate");
  o->transform().SetPosition({1, 2, 3});
  o->transform().SetEulerAngles({0, 90, 0});  // local (x, y, z) -> world (z, y, -x)
  // Only x is stretched, so the order of scale and rotation shows. Scaling after the turn would
  // put the (+,+,+) corner at (4, 4, 2.5) instead of (2.5, 4, 2).
  o->transform().SetLocalScale({2, 1, 1});
  auto* box = o->AddComponent<host::MeshRenderer>();
  box->size = {1, 2, 3};
  box->center = {0, 1, 0};
  const host::Mat4 m = box->BoxToWorldMatrix();
  // Corner (+,+,+) of the unit box: local (0.5, 2, 1.5), scaled (1, 2, 1.5), turned (1.5, 2, -1).
  ExpectNear(Vec3(m * host::Vec4(0.5f, 0.5f, 0.5f, 1)), {2.5f, 4, 2});
  // The opposite corner: local (-0.5, 0, -1.5), scaled (-1, 0, -1.5), turned (-1.5, 0, 1), then
  // moved by (1, 2, 3). Two opposite corners pin down both the size and the centre.
  ExpectNear(Vec3(m * host::Vec4(-0.5f, -0.5f, -0.5f, 1)), {-0.5f, 2, 4});
  ExpectNear(box->WorldCenter(), {1, 3, 3});
}

// Each shape's boxes, taken back into the renderer's own box: they stay inside it, none is flat or
// empty, they make the shape (a lattice's chords run its whole length, a jib stands on two chords
// and carries one), and the shapes with a second material hand some boxes to trimColor.
TEST_F(DrawablesTest, ShapesAreBuiltOfBoxesInsideTheirBox) {
  using Shape = host::MeshRenderer::Shape;
  // The trim flag says whether the shape must hand at least one box to the second material. A
  // shape without one must hand over none.
  struct Case {
    const char* what;
    Shape shape;
    Vec3 size;
    float beam;
    bool trim;
  };
  // Besides ordinary sizes, the table has beams far thicker than their box, which must still stay
  // inside it, and sizes of zero, which must still give boxes, and trim where the flag says so.
  const Case cases[] = {
      // what                         shape                   size                 beam   trim
      {"a box",                       Shape::Box,             {1, 2, 3},           0.1f,  false},
      {"a mast",                      Shape::SquareLattice,   {1.6f, 28.7f, 1.6f}, 0.16f, false},
      {"a jib along x",               Shape::TriangleLattice, {33, 1.4f, 1.4f},    0.14f, false},
      {"a jib along z",               Shape::TriangleLattice, {1.2f, 1.2f, 28},    0.14f, false},
      {"a barrel",                    Shape::Cylinder,        {1, 1.2f, 1},        0.04f, false},
      {"a beam thicker than its box", Shape::SquareLattice,   {0.2f, 3, 0.2f},     5.0f,  false},
      {"a hook block",                Shape::HookBlock,       {0.7f, 0.5f, 0.56f}, 0.06f, true},
      {"a hook",                      Shape::Hook,            {0.34f, 0.5f, 0.1f}, 0.07f, true},
      {"a hook bar wider than it",    Shape::Hook,            {0.2f, 0.9f, 0.1f},  1.0f,  true},
      {"a wheel on its side",         Shape::Wheel,           {0.8f, 0.8f, 0.3f},  0.0f,  true},
      {"a bogie along z",             Shape::Bogie,           {2, 0.8f, 2.6f},     0.12f, true},
      {"a flat wagon",                Shape::FlatWagon,       {8, 1.25f, 3},       0.12f, true},
      {"a locomotive",                Shape::Locomotive,      {3.5f, 3, 3},        0.12f, true},
      {"a car along z",               Shape::Car,             {2, 1.5f, 4},        0.0f,  true},
      {"a container",                 Shape::Container,       {6, 2.4f, 2.4f},     0.15f, true},
      {"a container's thick frame",   Shape::Container,       {2, 1, 1},           3.0f,  true},
      {"a pallet",                    Shape::Pallet,          {2, 0.2f, 1.6f},     0.0f,  true},
      {"cartons on a pallet",         Shape::Cartons,         {1.9f, 0.8f, 1.5f},  0.03f, true},
      {"a girder",                    Shape::Girder,          {6, 0.4f, 0.4f},     0.05f, false},
      {"a drum",                      Shape::Drum,            {1, 1.2f, 1},        0.04f, false},
      {"a lifting eye",               Shape::Eye,             {0.3f, 0.19f, 0.3f}, 0.04f, true},
      {"nothing at all",              Shape::TriangleLattice, {0, 0, 0},           0.14f, false},
      {"a building",                  Shape::Building,        {8, 12, 7},          0.15f, true},
      {"a cabin",                     Shape::Building,        {6, 2.7f, 2.5f},     0.08f, true},
      {"a building with no ledge",    Shape::Building,        {6, 8, 6},           0.0f,  true},
      {"a fence along z",             Shape::Fence,           {0.12f, 1.6f, 10},   0.08f, true},
      {"a cone",                      Shape::Cone,            {0.45f, 0.75f, 0.45f}, 0.1f, true},
      {"a tree",                      Shape::Tree,            {4.2f, 6.5f, 4.2f},  0.1f,  true},
      {"a conifer",                   Shape::Conifer,         {3.2f, 8, 3.2f},     0.1f,  true},
      {"no building",                 Shape::Building,        {0, 0, 0},           0.15f, true},
      {"no fence",                    Shape::Fence,           {0, 0, 0},           0.08f, true},
      {"no cone",                     Shape::Cone,            {0, 0, 0},           0.1f,  true},
      {"no tree",                     Shape::Tree,            {0, 0, 0},           0.1f,  true},
  };
  // The object is moved and turned, and the box is set off its centre, so a part that ignored any
  // of these would fall outside once taken back. One renderer serves all the cases, so AppendParts
  // has to work from the fields as they stand at each call.
  host::Object* o = Make("Part");
  o->transform().SetPosition({4, 5, 6});
  o->transform().SetEulerAngles({10, 30, 0});
  auto* mesh = o->AddComponent<host::MeshRenderer>();
  mesh->center = {0, 1, 0};
  for (const Case& c : cases) {
    mesh->shape = c.shape;
    mesh->size = c.size;
    mesh->beam = c.beam;
    std::vector<host::Mat4> parts;
    // The result is the index where trim begins: parts before it are drawn in the main color,
    // parts from it on in trimColor. An index equal to the number of parts means there is no trim.
    const std::size_t trimFrom = mesh->AppendParts(parts);
    ASSERT_FALSE(parts.empty()) << c.what;
    EXPECT_LE(trimFrom, parts.size()) << c.what;
    EXPECT_EQ(trimFrom < parts.size(), c.trim) << c.what;
    EXPECT_GT(trimFrom, 0u) << c.what << ": a body in color";
    // Into the renderer's box: its unit box spans -0.5..0.5.
    const host::Mat4 toBox = glm::inverse(glm::translate(host::Mat4(1.0f), mesh->center) * glm::scale(host::Mat4(1.0f), glm::max(c.size, Vec3(1e-6f)))) *
                             glm::inverse(o->transform().localToWorldMatrix());
    // The limits start inside out, so the first corner replaces both. They gather over all parts
    // of a case, since the shape as a whole has to fill the box, not any one part.
    Vec3 lo(1e9f), hi(-1e9f);
    for (std::size_t n = 0; n < parts.size(); ++n) {
      const host::Mat4& part = parts[n];
      // For a zero size the box was floored at 1e-6 to keep its matrix invertible, so fractions of
      // it mean nothing. Those cases skip the edge, containment and fill checks.
      if (c.size.x > 0.0f) {
        // Not flat: each of its edges has a length (a millimetre at least, in the box's units).
        const host::Mat4 inBox = toBox * part;
        // Column k of a part's matrix is its edge along axis k. Multiplying by the size turns box
        // fractions back into lengths: a 0.01 edge along the 28.7 high mast is only about 0.00035
        // of the box.
        for (int k = 0; k < 3; ++k)
          EXPECT_GT(glm::length(Vec3(inBox[k]) * c.size), 1e-3f) << c.what << ", part " << n << " edge " << k;
      }
      // The three low bits of i pick the sign on x, y and z, which visits the eight corners once
      // each: i = 5 gives (+, -, +).
      for (int i = 0; i < 8; ++i) {
        const host::Vec4 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.0f);
        const Vec3 world(part * corner);
        ASSERT_TRUE(std::isfinite(world.x) && std::isfinite(world.y) && std::isfinite(world.z)) << c.what;
        const Vec3 p(toBox * host::Vec4(world, 1.0f));
        if (c.size.x > 0.0f) {
          // The slack is a fraction of the box, not a length: along the 33 long jib, 1e-3 allows
          // about 3 cm.
          for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(p[k]), 0.5f + 1e-3f) << c.what << ", part " << n << " corner axis " << k;
        }
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    }
    if (c.size.x > 0.0f) {
      // Whatever the shape, it fills its box out to the ends (a barrel to within its rim's inset).
      for (int k = 0; k < 3; ++k) {
        EXPECT_GT(hi[k], 0.45f) << c.what << ", axis " << k;
        EXPECT_LT(lo[k], -0.45f) << c.what << ", axis " << k;
      }
    }
  }
  // A jib's section is a triangle: two chords low at either side, one high in the middle.
  mesh->shape = Shape::TriangleLattice;
  // With no offset, position or rotation, part matrices can be read directly as box coordinates: x
  // runs from -15 to 15, y and z from -1 to 1.
  mesh->size = {30, 2, 2};
  mesh->center = {0, 0, 0};
  o->transform().SetPosition({0, 0, 0});
  o->transform().SetEulerAngles({0, 0, 0});
  std::vector<host::Mat4> parts;
  mesh->AppendParts(parts);
  // The checks below depend on the order AppendParts emits: the two low chords first, then the
  // high one. Putting other parts ahead of them would break this test even if the shape looked the
  // same.
  ASSERT_GE(parts.size(), 3u);
  const Vec3 chordCentres[3] = {Vec3(parts[0][3]), Vec3(parts[1][3]), Vec3(parts[2][3])};
  EXPECT_LT(chordCentres[0].y, -0.5f);
  EXPECT_LT(chordCentres[1].y, -0.5f);
  // A negative product means the two z values have opposite signs, whichever chord comes first.
  EXPECT_LT(chordCentres[0].z * chordCentres[1].z, 0.0f) << "on either side";
  EXPECT_GT(chordCentres[2].y, 0.5f);
  EXPECT_NEAR(chordCentres[2].z, 0.0f, 1e-4f);
  // Column 1 is the part's own y axis, along which a chord's length is laid; it must match the
  // box's 30 along x.
  EXPECT_NEAR(glm::length(Vec3(parts[2][1])), 30.0f, 1e-3f) << "a chord runs the whole length";
}

// Every shape content can name, at no size or with a beam past all reason, gives finite boxes.
TEST_F(DrawablesTest, EveryShapeAtNoSizeOrAnyBeamIsFinite) {
  auto* mesh = Make("Part")->AddComponent<host::MeshRenderer>();
  // The null pointer carries just the type that picks the enum's table. Taking the shapes from
  // that table brings a newly listed one under this test by itself; the assert below stops an
  // empty table from passing with nothing tried.
  const host::EnumInfo shapes = host::HostEnumInfo(static_cast<host::MeshRenderer::Shape*>(nullptr));
  ASSERT_FALSE(shapes.values.empty());
  for (const auto& [name, value] : shapes.values) {
    mesh->shape = static_cast<host::MeshRenderer::Shape>(value);
    // The pairs cover no size with and without a beam, height alone, a beam a million times the
    // box, a negative beam and a negative width. Here the parts need only exist and be finite;
    // staying inside the box isn't asked.
    for (const auto& [size, beam] : {std::pair{Vec3(0.0f), 0.1f}, std::pair{Vec3(0.0f), 0.0f}, std::pair{Vec3(0, 2, 0), 0.1f},
                                     std::pair{Vec3(1, 1, 1), 1e6f}, std::pair{Vec3(1, 1, 1), -1.0f}, std::pair{Vec3(-2, 1, 3), 0.1f}}) {
      mesh->size = size;
      mesh->beam = beam;
      std::vector<host::Mat4> parts;
      mesh->AppendParts(parts);
      EXPECT_FALSE(parts.empty()) << name;
      for (const host::Mat4& part : parts)
        for (int k = 0; k < 4; ++k)
          for (int j = 0; j < 4; ++j)
            ASSERT_TRUE(std::isfinite(part[k][j])) << name << " at size " << size.x << ", " << size.y << ", " << size.z << " beam " << beam;
    }
  }
}

// The object's tilt and the camera's turn differ on purpose, so each result shows which of the two
// rotations was used.
TEST_F(DrawablesTest, SpritesLieInTheirPlaneOrFaceTheCamera) {
  host::Object* o = Make("Marker");
  o->transform().SetPosition({0, 1, 10});
  o->transform().SetEulerAngles({90, 0, 0});  // lying flat on the ground
  o->transform().SetLocalScale({2, 2, 2});
  auto* sprite = o->AddComponent<host::SpriteRenderer>();
  sprite->size = {3, 1};
  const host::Quat cameraRotation = host::EulerDegrees({0, 45, 0});

  // The camera rotation is passed in but must leave no trace while billboard is off. Half the
  // width is 0.5 * 3 * 2 = 3 along X; half the height is 0.5 * 1 * 2 = 1, which the 90 degree tilt
  // lays along +Z.
  const host::Mat4 flat = sprite->QuadToWorldMatrix(cameraRotation);
  ExpectNear(Vec3(flat * host::Vec4(0.5f, 0, 0, 1)), {3, 1, 10}, "x along the object's right, scaled");
  ExpectNear(Vec3(flat * host::Vec4(0, 0.5f, 0, 1)), {0, 1, 11}, "y along the object's up (now +Z)");

  sprite->billboard = true;
  // A billboard swaps the object's rotation for the camera's but keeps its position and scale, so
  // the reach is still 3 and 1. The camera only turns about Y, so its up is the world's and the
  // top edge lands at (0, 2, 10).
  const host::Mat4 facing = sprite->QuadToWorldMatrix(cameraRotation);
  ExpectNear(Vec3(facing * host::Vec4(0.5f, 0, 0, 1)), Vec3(0, 1, 10) + cameraRotation * Vec3(3, 0, 0),
             "x along the camera's right");
  ExpectNear(Vec3(facing * host::Vec4(0, 0.5f, 0, 1)), {0, 2, 10}, "y along the camera's up");
}

TEST_F(DrawablesTest, ContentBuildsEveryDrawableByName) {
  // Comes before the build because the text names its component types by string. Both tests that
  // build from text call it themselves, so neither relies on the other having run.
  host::RegisterSceneTypes();
  // Colors appear both as a hex string and as a list of numbers, and both forms must be accepted
  // for the load to succeed. Several fields are left out to show that defaults remain.
  const char* text = R"({"name": "Site", "children": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
        "fieldOfView": 45, "rect": {"x": 0.5, "width": 0.5}, "depth": 2, "clearColor": "#336699"}}]},
    {"name": "Sun", "transform": {"rotation": [50, 30, 0]}, "components": [{"type": "Light", "fields": {
        "intensity": 0.8, "ambient": [0.2, 0.2, 0.25]}}]},
    {"name": "Crate", "components": [{"type": "MeshRenderer", "fields": {"size": [2, 1, 1], "color": [1, 0, 0]}}]},
    {"name": "Cable", "components": [{"type": "LineRenderer", "fields": {
        "positions": [[0, 0, 0], [0, 5, 0], [0, 10, 0]], "startWidth": 0.05, "useWorldSpace": false}}]},
    {"name": "Ring", "components": [{"type": "SpriteRenderer", "fields": {"size": [4, 4], "billboard": true}}]}]})";
  std::vector<host::ContentError> errors;
  host::Object* root = host::BuildTemplateFromText(text, "Prefabs/Site.json", rt().assetScene(), errors);
  // The message looks at the first error only if there is one, since front() on an empty vector is
  // undefined.
  ASSERT_NE(root, nullptr) << (errors.empty() ? "" : errors.front().ToString());

  auto* cam = ChildComponent<host::Camera>(*root, "Cam");
  auto* line = ChildComponent<host::LineRenderer>(*root, "Cable");
  auto* box = ChildComponent<host::MeshRenderer>(*root, "Crate");
  auto* ring = ChildComponent<host::SpriteRenderer>(*root, "Ring");
  auto* sun = ChildComponent<host::Light>(*root, "Sun");
  ASSERT_TRUE(cam && line && box && ring && sun);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 45);
  // The text gives just x and width; y and height keep their defaults of 0 and 1.
  EXPECT_EQ(cam->rect, (host::ViewportRect{0.5f, 0, 0.5f, 1}));
  EXPECT_FLOAT_EQ(cam->depth, 2);
  EXPECT_TRUE(host::Camera::allCameras().empty()) << "a template's camera is not a live camera";
  EXPECT_EQ(line->positionCount(), 3);
  EXPECT_FALSE(line->useWorldSpace);
  EXPECT_EQ(box->size, Vec3(2, 1, 1));
  EXPECT_TRUE(ring->billboard);
  EXPECT_FLOAT_EQ(sun->intensity, 0.8f);

  // Once instantiated, the camera is live and keeps its values.
  host::Object* live = rt().Instantiate(*root);
  // Exactly one: the copy counts, while the template it came from still doesn't.
  ASSERT_EQ(host::Camera::allCameras().size(), 1u);
  const host::Camera* liveCam = host::Camera::main();
  ASSERT_NE(liveCam, nullptr);
  EXPECT_EQ(liveCam->rect, cam->rect);
  // Compares addresses: the main camera must be the one under the new copy, not the template's
  // camera with the same values.
  EXPECT_EQ(host::Camera::main(), ChildComponent<host::Camera>(*live, "Cam"));
}

TEST_F(DrawablesTest, BadViewportRectanglesFailTheLoadNamingTheField) {
  host::RegisterSceneTypes();
  struct Case {
    const char* rect;
    const char* fragment;
  };
  // In order: an unknown key, a value of the wrong type, a negative size, and a list where an
  // object is needed. The list is worth a case because sizes and positions elsewhere in content
  // are written that way.
  const Case cases[] = {
      {R"({"x": 0, "w": 1})", "'w'"},
      {R"({"x": "left"})", "'x' must be a number"},
      {R"({"width": -1})", "must not be negative"},
      {R"([0, 0, 1, 1])", "is an object"},
  };
  for (const Case& c : cases) {
    // The rectangle is spliced in as raw text, and the tail closes the fields, the component, the
    // list and the object. The rest of the document is well formed, so the rectangle is what
    // fails.
    const std::string text = std::string(R"({"name": "Cam", "components": [{"type": "Camera", "fields": {"rect": )") +
                             c.rect + "}}]}";
    std::vector<host::ContentError> errors;
    EXPECT_EQ(host::BuildTemplateFromText(text, "Prefabs/Cam.json", rt().assetScene(), errors), nullptr) << c.rect;
    ASSERT_FALSE(errors.empty()) << c.rect;
    // Only the first error is examined, so that one message must name both the field and the
    // particular fault.
    const std::string all = errors.front().ToString();
    EXPECT_NE(all.find("rect"), std::string::npos) << all;
    EXPECT_NE(all.find(c.fragment), std::string::npos) << all;
  }
}

}  // namespace
