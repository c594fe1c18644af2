// Transforms: hierarchy, sibling order, local and world values and conversions.
#include <gtest/gtest.h>

#include "tests/support/RuntimeFixture.h"

namespace {

using host::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

class TransformTest : public jibtest::RuntimeTest {};

TEST_F(TransformTest, WorldAndLocalThroughARotatedScaledParent) {
  host::Object* boom = Make("Boom");
  boom->transform().SetPosition({0, 40, 0});
  boom->transform().SetEulerAngles({0, 90, 0});  // +Z turns to +X
  boom->transform().SetLocalScale({2, 2, 2});
  host::Object* trolley = Make("Trolley", &boom->transform());
  trolley->transform().SetLocalPosition({0, 0, 5});

  ExpectNear(trolley->transform().position(), {10, 40, 0});
  ExpectNear(trolley->transform().forward(), {1, 0, 0});
  ExpectNear(trolley->transform().right(), {0, 0, -1});
  ExpectNear(trolley->transform().up(), {0, 1, 0});
  ExpectNear(boom->transform().InverseTransformPoint({10, 40, 0}), {0, 0, 5});
  ExpectNear(boom->transform().TransformDirection({0, 0, 1}), {1, 0, 0});
  ExpectNear(boom->transform().InverseTransformDirection({1, 0, 0}), {0, 0, 1});
  ExpectNear(trolley->transform().lossyScale(), {2, 2, 2});

  trolley->transform().SetPosition({0, 40, 8});
  ExpectNear(trolley->transform().localPosition(), {-4, 0, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPlacementUnlessAskedNot) {
  host::Object* a = Make("A");
  a->transform().SetPosition({5, 0, 0});
  host::Object* b = Make("B");
  b->transform().SetPosition({1, 2, 3});
  b->transform().SetParent(&a->transform());
  ExpectNear(b->transform().position(), {1, 2, 3});
  ExpectNear(b->transform().localPosition(), {-4, 2, 3});
  b->transform().SetParent(nullptr, false);
  ExpectNear(b->transform().position(), {-4, 2, 3});
}

TEST_F(TransformTest, SiblingOrder) {
  host::Object* p = Make("P");
  host::Object* x = Make("X", &p->transform());
  host::Object* y = Make("Y", &p->transform());
  host::Object* z = Make("Z", &p->transform());
  z->transform().SetAsFirstSibling();
  EXPECT_EQ(p->transform().GetChild(0), &z->transform());
  EXPECT_EQ(x->transform().GetSiblingIndex(), 1);
  x->transform().SetSiblingIndex(99);
  EXPECT_EQ(p->transform().GetChild(2), &x->transform());
  EXPECT_EQ(p->transform().Find("Y"), &y->transform());
  EXPECT_EQ(p->transform().Find("y"), nullptr);
}

TEST_F(TransformTest, EulerRoundTripAndLookRotation) {
  const Vec3 angles[] = {{0, 0, 0}, {30, 45, 60}, {10, 270, 5}, {350, 10, 180}};
  for (const Vec3& e : angles) {
    const host::Quat q = host::EulerDegrees(e);
    const host::Quat back = host::EulerDegrees(host::ToEulerDegrees(q));
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5) << e.x << "," << e.y << "," << e.z;
  }
  ExpectNear(host::LookRotation({1, 0, 0}) * Vec3(0, 0, 1), {1, 0, 0});
  ExpectNear(host::LookRotation({0, 0, -1}) * Vec3(0, 1, 0), {0, 1, 0});
}

}  // namespace
