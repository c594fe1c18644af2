// Transforms: hierarchy, sibling order, local and world values and conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

// A chain read once (so its world values are kept), then changed at one level, must read exactly
// what a chain built straight at the changed values reads, and its stamp must move; reads alone
// must not move it.
TEST_F(TransformTest, KeptWorldValuesFollowEveryChangeAbove) {
  struct Chain {
    host::Object *top, *mid, *leaf;
  };
  const auto build = [&](const char* name) {
    Chain c{Make(name), nullptr, nullptr};
    c.mid = Make("Mid", &c.top->transform());
    c.leaf = Make("Leaf", &c.mid->transform());
    c.top->transform().SetLocalPosition({3, 40, -2});
    c.top->transform().SetLocalEulerAngles({0, 37, 0});
    c.top->transform().SetLocalScale({1, 2, 1});
    c.mid->transform().SetLocalPosition({0, 0, 12.5f});
    c.mid->transform().SetLocalEulerAngles({5, 0, 11});
    c.leaf->transform().SetLocalPosition({0.3f, -7, 0.1f});
    c.leaf->transform().SetLocalScale({0.5f, 0.5f, 2});
    return c;
  };
  const auto bits = [](const auto& v) { return std::vector<float>(&v[0], &v[0] + v.length()); };
  const auto same = [&](const host::Transform& a, const host::Transform& b) {
    return bits(a.position()) == bits(b.position()) && bits(a.rotation()) == bits(b.rotation()) &&
           bits(a.lossyScale()) == bits(b.lossyScale());
  };
  using Change = void (*)(Chain&);
  const struct {
    const char* what;
    Change change;
  } cases[] = {
      {"top moved", [](Chain& c) { c.top->transform().SetLocalPosition({4, 41, -2}); }},
      {"top turned", [](Chain& c) { c.top->transform().SetLocalEulerAngles({0, 80, 3}); }},
      {"top scaled", [](Chain& c) { c.top->transform().SetLocalScale({2, 1, 1}); }},
      {"mid placed in the world", [](Chain& c) { c.mid->transform().SetPosition({9, 30, 1}); }},
      {"mid turned in the world", [](Chain& c) { c.mid->transform().SetRotation(host::EulerDegrees({0, 0, 45})); }},
      {"mid taken off its parent", [](Chain& c) { c.mid->transform().SetParent(nullptr, false); }},
      {"leaf moved", [](Chain& c) { c.leaf->transform().Translate({1, 1, 1}); }},
  };
  for (const auto& k : cases) {
    Chain read = build("Read");
    (void)read.leaf->transform().position();
    (void)read.leaf->transform().rotation();
    (void)read.leaf->transform().lossyScale();
    const std::uint64_t before = read.leaf->transform().worldStamp();
    EXPECT_EQ(read.leaf->transform().worldStamp(), before) << k.what;
    k.change(read);
    Chain fresh = build("Fresh");
    k.change(fresh);
    EXPECT_NE(read.leaf->transform().worldStamp(), before) << k.what;
    EXPECT_TRUE(same(read.leaf->transform(), fresh.leaf->transform())) << k.what;
    EXPECT_TRUE(same(read.mid->transform(), fresh.mid->transform())) << k.what;
  }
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
