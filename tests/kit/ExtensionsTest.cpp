// The kit's value utilities: integer vectors (wrapping arithmetic, hashes), swizzles, colour
// channels, list shuffling and reordering, and parenting/child lookup on a real scene graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "kit/Extensions.h"
#include "tests/support/GameFixture.h"

namespace {

using host::Quat;
using host::Vec2;
using host::Vec3;
using namespace Tavrel::Lumbrix;

// Compares results of the kit's helpers with values worked out by hand, above all at the edges:
// wrapping, zero divisors, bad indices, null pointers and refused parenting. Integer vectors are
// checked both at compile time and at run time, and the wide groups of cases are tables walked by
// one loop, with a trace naming the row that fails. The scene tests make objects through the
// fixture, call one helper, then read the world or local placement back within 1e-4, because
// transforms go through rounding float arithmetic. The shuffle test reseeds the shared random
// state before the runs it compares or counts, so its outcome repeats.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}
// A quaternion and its negation describe the same rotation, so the sign of the dot product is
// dropped. For unit quaternions the dot is the cosine of half the angle between them, so a
// tolerance of 1e-4 lets through a difference of about 1.6 degrees.
void ExpectSameRotation(const Quat& a, const Quat& b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4); }

// ---------------------------------------------------------------- integer vectors

// Constant evaluation rejects signed overflow, so these fail to compile if any of the operations
// overflows instead of wrapping (at run time the same fault may pass unnoticed).
static_assert(IVector2(INT_MIN, 5) / -1 == IVector2(INT_MIN, -5));
// The one-argument constructor fills all three components, so this checks the wrap in x, y and z
// at once.
static_assert(IVector3(INT_MAX) + IVector3(1) == IVector3(INT_MIN));
static_assert(IVector2(INT_MIN, 0) - IVector2(1, 0) == IVector2(INT_MAX, 0));
// 65536 × 65536 is 2^32, whose low 32 bits are zero; the other two components stay in range and
// show that each one is multiplied on its own.
static_assert(IVector3(65536, 1, 1) * 65536 == IVector3(0, 65536, 65536));
static_assert(IVector2(INT_MAX, 0).GetHashCode() == -2147483018);

TEST(IVectorTest, ArithmeticWrapsLikeMachineIntegers) {
  // The expected value is written for two components; the loop reuses it for the three-component
  // vector by repeating x as z.
  struct DivCase {
    IVector2 v;
    int divisor;
    IVector2 expected;
  };
  const DivCase divisions[] = {
      // vector            divisor  result
      {{7, -7}, 2, {3, -3}},  // truncated towards zero
      {{7, -7}, 0, {0, 0}},   // a zero divisor gives zero
      {{-7, 7}, -2, {3, -3}},
      {{INT_MIN, 5}, -1, {INT_MIN, -5}},  // negation wraps at INT_MIN
      {{INT_MIN, INT_MAX}, 1, {INT_MIN, INT_MAX}},
      {{INT_MIN, INT_MAX}, 2, {INT_MIN / 2, INT_MAX / 2}},
  };
  // Each row runs through both vector types, so a division rule changed in only one of them fails
  // here. INT_MIN / -1 and a zero divisor are undefined for plain int in C++, so the operators
  // have to treat both apart from the ordinary division.
  for (const DivCase& c : divisions) {
    SCOPED_TRACE(IVector2Extensions::toString(c.v) + " / " + std::to_string(c.divisor));
    EXPECT_EQ(c.v / c.divisor, c.expected);
    const IVector3 v3(c.v.x, c.v.y, c.v.x);
    EXPECT_EQ(v3 / c.divisor, IVector3(c.expected.x, c.expected.y, c.expected.x));
  }

  EXPECT_EQ(IVector2(INT_MAX, 0) + IVector2(1, 0), IVector2(INT_MIN, 0));
  EXPECT_EQ(IVector3(INT_MIN) - IVector3(1), IVector3(INT_MAX));
  // 3 × 65536 = 196608 still fits, while 65536 × 65536 wraps to 0 in the same call.
  EXPECT_EQ(IVector2(65536, 3) * 65536, IVector2(0, 196608));
  EXPECT_EQ(IVector3(1, 2, 3) * -1, IVector3(-1, -2, -3));

  // The start value makes one increment cross two borders: INT_MAX wraps to INT_MIN while -1
  // becomes 0. The prefix decrement then wraps back the other way and yields the new value.
  IVector2 v(INT_MAX, -1);
  EXPECT_EQ(v++, IVector2(INT_MAX, -1)) << "postfix yields the old value";
  EXPECT_EQ(v, IVector2(INT_MIN, 0));
  EXPECT_EQ(--v, IVector2(INT_MAX, -1));
  // The expected (1, 1, 1) also relies on a default-constructed vector being all zeros.
  IVector3 w;
  EXPECT_EQ(++w, IVector3(1, 1, 1));

  EXPECT_EQ(IVector3(4, 5), IVector3(4, 5, 0));
  EXPECT_EQ(IVector2::zero(), IVector2(0, 0));
  EXPECT_EQ(IVector3::zero(), IVector3(0));
  EXPECT_NE(IVector2(1, 2), IVector2(2, 1));
}

TEST(IVectorTest, EqualsHashesAndComparers) {
  const IVector2 v(3, 4);
  const IVector3 u(1, 2, 3);
  // The expected hashes fit a start of 13, then times 7 plus the component for each one in turn:
  // (13 × 7 + 3) × 7 + 4 = 662. With three components, ((13 × 7 + 1) × 7 + 2) × 7 + 3 = 4525.
  // Order matters here, unlike in the comparer hash below.
  EXPECT_EQ(v.GetHashCode(), 662);
  // The comparer's hash is a different function from the vector's own. Its values fit an exclusive
  // or of the components: 3 ^ 4 = 7, and 1 ^ 2 ^ 3 = 0 for the three-component case.
  EXPECT_EQ(IVector2Comp::GetHashCode(v), 7);
  EXPECT_EQ(u.GetHashCode(), 4525);
  EXPECT_EQ(IVector3Comp::GetHashCode(u), 0);
  // The sums wrap instead of overflowing.
  EXPECT_EQ(IVector2(INT_MAX, 0).GetHashCode(), -2147483018);
  // By the same steps the constant part is 13 × 343 = 4459, and 5 × 7 + 1 adds 36. 49 × INT_MIN
  // wraps to INT_MIN because 49 is odd, so the result is INT_MIN + 4495.
  EXPECT_EQ(IVector3(INT_MIN, 5, 1).GetHashCode(), -2147479153);

  const IVector2 same(3, 4);
  EXPECT_TRUE(v.Equals(same));
  // Equality takes a reference or a pointer; the pointer form compares the values pointed at, not
  // addresses, since v and same are two objects.
  EXPECT_TRUE(v.Equals(&same));
  EXPECT_FALSE(v.Equals(nullptr)) << "an absent vector is never equal";
  EXPECT_FALSE(u.Equals(IVector3(1, 2, 4)));
  EXPECT_TRUE(IVector2Comp::Equals(v, same));
  EXPECT_FALSE(IVector3Comp::Equals(u, IVector3(3, 2, 1)));

  // (1, 2) and (2, 1) share a comparer hash but stay two keys.
  std::unordered_map<IVector2, int, IVector2Comp, IVector2Comp> cells;
  // The comparer type serves as both the hasher and the equality test of the map. Both keys hash
  // alike, so only the equality test keeps them apart; if it compared hashes, the second write
  // would land on the first entry.
  cells[{1, 2}] = 1;
  cells[{2, 1}] = 2;
  cells[{1, 2}] += 10;
  EXPECT_EQ(cells.size(), 2u);
  // The inner parentheses are needed: the preprocessor would otherwise split the macro argument at
  // the comma inside the braces.
  EXPECT_EQ((cells[{1, 2}]), 11);
  std::unordered_map<IVector3, int, IVector3Comp, IVector3Comp> blocks{{{1, 2, 3}, 7}};
  EXPECT_EQ(blocks.count({1, 2, 3}), 1u);
  EXPECT_EQ(blocks.count({3, 2, 1}), 0u);
}

TEST(IVectorTest, MagnitudeTextAndComponentEdits) {
  EXPECT_FLOAT_EQ(IVector2Extensions::magnitude({3, 4}), 5.0f);
  EXPECT_FLOAT_EQ(IVector3Extensions::magnitude({1, 2, -2}), 3.0f);
  // The squares are summed in 32-bit arithmetic: 2 × 46341² wraps to 9266.
  EXPECT_FLOAT_EQ(IVector2Extensions::magnitude({46341, 46341}), std::sqrt(9266.0f));

  EXPECT_EQ(IVector2Extensions::toString({3, 4}), "(3, 4)");
  EXPECT_EQ(IVector3Extensions::toString({-1, 0, INT_MIN}), "(-1, 0, -2147483648)");

  // The With forms replace one component and the Adjust forms add to it; the others pass through
  // unchanged. Integer adjustment wraps like the operators, so INT_MAX plus 1 gives INT_MIN.
  EXPECT_EQ(IVector2Extensions::WithX({3, 4}, 9), IVector2(9, 4));
  EXPECT_EQ(IVector2Extensions::AdjustY({3, 4}, -5), IVector2(3, -1));
  EXPECT_EQ(IVector2Extensions::AdjustX({INT_MAX, 4}, 1), IVector2(INT_MIN, 4));
  EXPECT_EQ(IVector3Extensions::WithZ({1, 2, 3}, 0), IVector3(1, 2, 0));
  EXPECT_EQ(IVector3Extensions::AdjustY({1, 2, 3}, 10), IVector3(1, 12, 3));
  EXPECT_EQ(IVector2Extensions::MakeVector2({3, -4}), Vec2(3, -4));
  EXPECT_EQ(IVector3Extensions::MakeVector3({3, -4, 5}), Vec3(3, -4, 5));
}

// ---------------------------------------------------------------- swizzles

// Each swizzle on (1, 2) or (1, 2, 3); the float ones must agree with the integer ones.
TEST(SwizzleTest, LettersCopyComponentsAndZeroPutsZero) {
  // A row pairs the integer and the float version of one swizzle with a single expected value. The
  // function pointer types fix the signatures, so both versions must take their vector by value
  // for the table to compile.
  struct To3 {
    const char* name;
    IVector3 (*integer)(IVector2);
    Vec3 (*floating)(Vec2);
    IVector3 expected;  // of (1, 2)
  };
  using I2 = IVector2Extensions;
  using F2 = Vector2Extensions;
  const To3 to3[] = {
      {"XX0", I2::MakeV3XX0, F2::MakeV3XX0, {1, 1, 0}}, {"XY0", I2::MakeV3XY0, F2::MakeV3XY0, {1, 2, 0}},
      {"X0X", I2::MakeV3X0X, F2::MakeV3X0X, {1, 0, 1}}, {"X0Y", I2::MakeV3X0Y, F2::MakeV3X0Y, {1, 0, 2}},
      {"0XX", I2::MakeV30XX, F2::MakeV30XX, {0, 1, 1}}, {"0XY", I2::MakeV30XY, F2::MakeV30XY, {0, 1, 2}},
      {"YY0", I2::MakeV3YY0, F2::MakeV3YY0, {2, 2, 0}}, {"YX0", I2::MakeV3YX0, F2::MakeV3YX0, {2, 1, 0}},
      {"Y0Y", I2::MakeV3Y0Y, F2::MakeV3Y0Y, {2, 0, 2}}, {"Y0X", I2::MakeV3Y0X, F2::MakeV3Y0X, {2, 0, 1}},
      {"0YY", I2::MakeV30YY, F2::MakeV30YY, {0, 2, 2}}, {"0YX", I2::MakeV30YX, F2::MakeV30YX, {0, 2, 1}},
  };
  for (const To3& s : to3) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.integer({1, 2}), s.expected);
    // The float result is compared exactly, which is sound because small whole numbers have exact
    // float values. The expected value goes through MakeVector3, whose own conversion is checked
    // in the test above.
    EXPECT_EQ(s.floating({1, 2}), IVector3Extensions::MakeVector3(s.expected));
  }

  // The same scheme in the other direction. The input components 1, 2 and 3 all differ, so picking
  // a wrong letter or swapping two shows up in the result.
  struct To2 {
    const char* name;
    IVector2 (*integer)(IVector3);
    Vec2 (*floating)(Vec3);
    IVector2 expected;  // of (1, 2, 3)
  };
  using I3 = IVector3Extensions;
  using F3 = Vector3Extensions;
  const To2 to2[] = {
      {"XX", I3::MakeV2XX, F3::MakeV2XX, {1, 1}}, {"XY", I3::MakeV2XY, F3::MakeV2XY, {1, 2}},
      {"XZ", I3::MakeV2XZ, F3::MakeV2XZ, {1, 3}}, {"YX", I3::MakeV2YX, F3::MakeV2YX, {2, 1}},
      {"YY", I3::MakeV2YY, F3::MakeV2YY, {2, 2}}, {"YZ", I3::MakeV2YZ, F3::MakeV2YZ, {2, 3}},
      {"ZX", I3::MakeV2ZX, F3::MakeV2ZX, {3, 1}}, {"ZY", I3::MakeV2ZY, F3::MakeV2ZY, {3, 2}},
      {"ZZ", I3::MakeV2ZZ, F3::MakeV2ZZ, {3, 3}},
  };
  for (const To2& s : to2) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.integer({1, 2, 3}), s.expected);
    EXPECT_EQ(s.floating({1, 2, 3}), IVector2Extensions::MakeVector2(s.expected));
  }
}

TEST(FloatVectorTest, EditsAndRotationRelativeOffsets) {
  EXPECT_EQ(Vector3Extensions::WithY({1, 2, 3}, 7), Vec3(1, 7, 3));
  EXPECT_EQ(Vector3Extensions::AdjustZ({1, 2, 3}, 0.5f), Vec3(1, 2, 3.5f));
  EXPECT_EQ(Vector2Extensions::AdjustX({1, 2}, -1), Vec2(0, 2));
  EXPECT_EQ(Vector2Extensions::WithY({1, 2}, 9), Vec2(1, 9));

  // A quarter turn about +Y takes +Z to +X and +X to -Z.
  const Quat turn = host::AngleAxisDegrees(90, {0, 1, 0});
  const Vec3 v(1, 0, 0);
  // The offset is rotated first and then added to the vector, which itself is not rotated. Here
  // (0, 0, 2) turns into (2, 0, 0), and adding (1, 0, 0) gives (3, 0, 0).
  ExpectNear(Vector3Extensions::AdjustZRelative(v, 2, turn), {3, 0, 0});
  ExpectNear(Vector3Extensions::AdjustXRelative(v, 2, turn), {1, 0, -2});
  ExpectNear(Vector3Extensions::AdjustYRelative(v, 2, turn), {1, 2, 0});
  // The combined form equals the single-axis offsets added together: z contributes (2, 0, 0) and x
  // contributes (0, 0, -2), which added to (1, 0, 0) gives (3, 0, -2).
  ExpectNear(Vector3Extensions::AdjustRelative(v, {2, 0, 2}, turn), {3, 0, -2});
}

// ---------------------------------------------------------------- colours

TEST(ColorTest, ChannelOperationsReturnANewColour) {
  using C = ColorExtensions;
  // The same constant is the input of every row, and all four channels start equal, so a changed
  // channel stands out. Halves times 2, 0.5 or 0 are exact in binary, which lets the products be
  // compared without a tolerance.
  const host::Color half(0.5f, 0.5f, 0.5f, 0.5f);
  struct Case {
    const char* name;
    host::Color result;
    host::Color expected;
  };
  const Case cases[] = {
      {"MultRGB keeps alpha", C::MultRGB(half, 2), {1, 1, 1, 0.5f}},
      {"MultRGBA", C::MultRGBA(half, 2), {1, 1, 1, 1}},
      {"MultR", C::MultR(half, 0.5f), {0.25f, 0.5f, 0.5f, 0.5f}},
      {"MultG", C::MultG(half, 0), {0.5f, 0, 0.5f, 0.5f}},
      {"MultB", C::MultB(half, 2), {0.5f, 0.5f, 1, 0.5f}},
      {"MultA", C::MultA(half, 2), {0.5f, 0.5f, 0.5f, 1}},
      {"WithR", C::WithR(half, 0.1f), {0.1f, 0.5f, 0.5f, 0.5f}},
      {"WithG", C::WithG(half, 0.2f), {0.5f, 0.2f, 0.5f, 0.5f}},
      {"WithB", C::WithB(half, 0.3f), {0.5f, 0.5f, 0.3f, 0.5f}},
      {"WithA", C::WithA(half, 0), {0.5f, 0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, c.expected);
  }
}

// ---------------------------------------------------------------- lists

TEST(ListTest, MoveItemIndexTakesOutThenInsertsIntoTheShortenedList) {
  // The target index counts in the list after the item has been taken out. For 0 to 2, "abc"
  // becomes "bc" and 'a' goes in at index 2, the end, giving "bca". An index outside the original
  // list, on either side, leaves the list as it was.
  struct Case {
    int from;
    int to;
    const char* expected;
  };
  const Case cases[] = {
      // from  to  result
      {0, 2, "bca"},  // to the last index: last
      {2, 0, "cab"},
      {0, 1, "bac"},
      {1, 1, "abc"},
      {3, 0, "abc"},   // from past the end
      {0, 3, "abc"},   // to past the end
      {-1, 0, "abc"},
      {0, -1, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    std::vector<char> list{'a', 'b', 'c'};
    ListExtensions::MoveItemIndex(list, c.from, c.to);
    EXPECT_EQ(std::string(list.begin(), list.end()), c.expected);
  }
  std::vector<std::string> empty;
  // Index 0 is already past the end of an empty list, so this falls under the out-of-range rule.
  ListExtensions::MoveItemIndex(empty, 0, 0);
  EXPECT_TRUE(empty.empty());
  // The cast gives the template a list type to deduce, which a bare nullptr could not. The check
  // is simply that the call returns.
  ListExtensions::MoveItemIndex(static_cast<std::vector<int>*>(nullptr), 0, 0);  // an absent list: nothing
}

TEST(ListTest, ShuffleIsAUniformSeededPermutation) {
  std::vector<int> none;
  ListExtensions::Shuffle(none);
  EXPECT_TRUE(none.empty());
  std::vector<std::string> one{"only"};
  ListExtensions::Shuffle(one);
  EXPECT_EQ(one, std::vector<std::string>{"only"});

  std::vector<int> base(20);
  for (int i = 0; i < 20; ++i) base[static_cast<std::size_t>(i)] = i;
  // The shuffle draws from this shared generator, so the state must be set again right before the
  // second run; otherwise that run would continue the first one's sequence.
  host::Random::InitState(7);
  std::vector<int> first = base;
  ListExtensions::Shuffle(first);
  host::Random::InitState(7);
  std::vector<int> second = base;
  ListExtensions::Shuffle(second);
  EXPECT_EQ(first, second) << "the same seed gives the same order";
  // Guards against a shuffle that does nothing, which would pass both the repeat check and the
  // permutation check.
  EXPECT_NE(first, base);
  std::vector<int> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, base) << "a permutation: nothing lost or doubled";

  // Every order of three is equally likely (a biased swap or an off-by-one range shows here:
  // 60000 seeded shuffles put each order within 10000 ± 500, about five standard deviations).
  host::Random::InitState(99);
  // Keyed by the resulting order. As an example of what the bounds catch, swapping each of the
  // three places with any of the three gives 27 equal paths for 6 orders, so some orders come up 4
  // times in 27 and others 5: about 8889 or 11111 out of 60000.
  std::map<std::vector<int>, int> seen;
  for (int i = 0; i < 60000; ++i) {
    std::vector<int> three{0, 1, 2};
    ListExtensions::Shuffle(three);
    ++seen[three];
  }
  // An order that never came up has no entry and would be skipped by the loop below, so the number
  // of orders is checked on its own.
  EXPECT_EQ(seen.size(), 6u);
  for (const auto& [order, count] : seen) {
    EXPECT_NEAR(count, 10000, 500) << order[0] << order[1] << order[2];
  }
}

// ---------------------------------------------------------------- scene graph

// The optional arguments must come at most once each, in the order position, rotation, flag.
template <class... Opt>
concept ChildCallAccepted = requires(host::Object& o, host::Transform& t, Opt... opt) {
  // Both receiver forms must accept the same optional arguments for the concept to hold. A
  // rejected list has to fail in overload resolution, through the signature or its constraints; an
  // error inside the function body would stop the build instead of making the concept false.
  SceneObjectExtensions::MakeChildOf(o, t, opt...);
  TransformExtensions::MakeChildOf(t, o, opt...);
};
static_assert(ChildCallAccepted<> && ChildCallAccepted<Vec3, Quat, bool> && ChildCallAccepted<Quat, bool>);
// The int case matters because an int converts silently to bool: the flag must be a real bool, or
// a stray number would be taken as the static flag.
static_assert(!ChildCallAccepted<Quat, Vec3> && !ChildCallAccepted<Vec3, Vec3> && !ChildCallAccepted<int>);

// Lets one test body run through every way of calling the parenting helper: AsKind picks the form
// of an object and Call picks the argument list.
class SceneGraphTest : public jibtest::GameTest {
 protected:
  // The receiver as a scene object or transform, by reference or pointer.
  template <class Next>
  static void AsKind(host::Object* o, int kind, Next next) {
    // The four forms have different types, so the chosen one is handed to a generic callable
    // rather than returned. Kinds run from 0 to 3 in the same order as the names in KindName,
    // which indexes its array without a range check.
    switch (kind) {
      case 0: next(*o); break;
      case 1: next(o); break;
      case 2: next(o->transform()); break;
      default: next(&o->transform()); break;
    }
  }
  static const char* KindName(int kind) {
    static const char* names[] = {"Object&", "Object*", "Transform&", "Transform*"};
    return names[kind];
  }

  // options: bit 0 localPosition, bit 1 localRotation, bit 2 isStatic.
  template <class R, class P>
  static void Call(R&& receiver, P&& parent, int options, const Vec3& pos, const Quat& rot, bool isStatic) {
    using Ext = std::conditional_t<std::is_same_v<std::remove_pointer_t<std::decay_t<R>>, host::Object>,
                                   SceneObjectExtensions, TransformExtensions>;
    // The extension class follows from the receiver's type once reference and pointer are
    // stripped: scene objects go to one, transforms to the other. Each case passes just the
    // arguments whose bits are set; options 5, for example, is bits 0 and 2, so position and flag.
    switch (options) {
      case 0: Ext::MakeChildOf(receiver, parent); break;
      case 1: Ext::MakeChildOf(receiver, parent, pos); break;
      case 2: Ext::MakeChildOf(receiver, parent, rot); break;
      case 3: Ext::MakeChildOf(receiver, parent, pos, rot); break;
      case 4: Ext::MakeChildOf(receiver, parent, isStatic); break;
      case 5: Ext::MakeChildOf(receiver, parent, pos, isStatic); break;
      case 6: Ext::MakeChildOf(receiver, parent, rot, isStatic); break;
      default: Ext::MakeChildOf(receiver, parent, pos, rot, isStatic); break;
    }
  }
};

TEST_F(SceneGraphTest, MakeChildOfWithOnlyAParentKeepsTheWorldPlacementAndClearsStatic) {
  host::Object* boom = Make("Boom");
  boom->transform().SetPosition({10, 0, 0});
  // The parent's offset and scale make world and local placement differ. Had the local values been
  // kept instead, the load would end up at (10, 0, 10) rather than (0, 0, 5).
  boom->transform().SetLocalScale({2, 2, 2});
  host::Object* load = Make("Load");
  load->transform().SetPosition({0, 0, 5});
  load->isStatic = true;
  SceneObjectExtensions::MakeChildOf(load, boom);
  EXPECT_EQ(load->transform().parent(), &boom->transform());
  ExpectNear(load->transform().position(), {0, 0, 5});
  EXPECT_FALSE(load->isStatic);
}

// Every receiver kind × parent kind × optional-argument form: parented under the parent, world
// placement kept where no local value is given, the static flag as given or else cleared.
TEST_F(SceneGraphTest, EveryMakeChildOfFormReducesToTheOneOperation) {
  const Vec3 pos(1, 2, 3);
  const Quat rot = host::AngleAxisDegrees(30, {1, 0, 0});
  // 4 receiver kinds × 4 parent kinds × 8 argument lists make 128 combinations, each with a fresh
  // pair of objects so that no placement or flag carries over.
  for (int receiverKind = 0; receiverKind < 4; ++receiverKind)
    for (int parentKind = 0; parentKind < 4; ++parentKind)
      for (int options = 0; options < 8; ++options) {
        SCOPED_TRACE(testing::Message() << KindName(receiverKind) << " under " << KindName(parentKind) << ", options "
                                        << options);
        host::Object* parent = Make("Parent");
        parent->transform().SetPosition({10, 0, 0});
        parent->transform().SetEulerAngles({0, 90, 0});
        parent->transform().SetLocalScale({2, 2, 2});
        host::Object* child = Make("Child");
        child->transform().SetPosition({0, 0, 5});
        child->transform().SetEulerAngles({0, 0, 45});
        // Starts as true so that clearing is visible when no flag is passed.
        child->isStatic = true;
        // World values are taken before the call, because they are what must survive when the
        // matching local value is left out.
        const Vec3 worldBefore = child->transform().position();
        const Quat rotationBefore = child->transform().rotation();

        // The nested generic lambdas combine the two choices: the outer one fixes the receiver's
        // form, the inner one the parent's, and Call sees both real types.
        AsKind(child, receiverKind, [&](auto&& r) {
          AsKind(parent, parentKind, [&](auto&& p) { Call(r, p, options, pos, rot, true); });
        });

        EXPECT_EQ(child->transform().parent(), &parent->transform());
        // Position and rotation are judged separately: a given one is compared in the parent's
        // space, an omitted one in world space. With only a rotation passed, the position must
        // still be the old world position.
        if (options & 1) ExpectNear(child->transform().localPosition(), pos);
        else ExpectNear(child->transform().position(), worldBefore);
        if (options & 2) ExpectSameRotation(child->transform().localRotation(), rot);
        else ExpectSameRotation(child->transform().rotation(), rotationBefore);
        EXPECT_EQ(child->isStatic, (options & 4) != 0);
        // Comes after all the checks, since they read through both the parent and child pointers.
        rt().DestroyImmediate(parent);
      }
}

TEST_F(SceneGraphTest, MakeChildOfUnderItsOwnDescendantChangesNothing) {
  host::Object* root = Make("Root");
  host::Object* child = Make("Child", &root->transform());
  root->isStatic = true;
  // Must exist before the calls, as it counts the warnings they log.
  host::LogCapture log;
  TransformExtensions::MakeChildOf(root->transform(), child);
  // The second call offers the root its own transform as parent, which is refused like a
  // descendant. Each refusal logs one warning, hence two, and leaves the static flag set, so the
  // refusal has to come before the flag is cleared.
  SceneObjectExtensions::MakeChildOf(root, root->transform());
  EXPECT_EQ(root->transform().parent(), nullptr);
  EXPECT_TRUE(root->isStatic);
  EXPECT_EQ(log.Count(host::LogLevel::Warning), 2);

  // A null parent pointer puts the receiver at the root.
  SceneObjectExtensions::MakeChildOf(child, static_cast<host::Transform*>(nullptr));
  EXPECT_EQ(child->transform().parent(), nullptr);
}

TEST_F(SceneGraphTest, ChildLookupIsDirectAndByExactName) {
  host::Object* hookBlock = Make("HookBlock");
  // Made first on purpose of order: a prefix match for "grabpoint" would stop at this child, and a
  // search that descends would find the grandchild below it, before the exact child is reached.
  host::Object* upper = Make("grabpoint2", &hookBlock->transform());
  host::Object* exact = Make("grabpoint", &hookBlock->transform());
  host::Object* capital = Make("GrabPoint", &hookBlock->transform());
  Make("grabpoint", &upper->transform());  // a grandchild is not a child

  // The vectors are compared element by element, so the children must come back in the order in
  // which they were added.
  const std::vector<host::Transform*> children{&upper->transform(), &exact->transform(), &capital->transform()};
  EXPECT_EQ(SceneObjectExtensions::GetChildren(*hookBlock), children);
  EXPECT_EQ(TransformExtensions::GetChildren(hookBlock->transform()), children);
  const std::vector<host::Object*> objects{upper, exact, capital};
  EXPECT_EQ(SceneObjectExtensions::GetChildObjects(*hookBlock), objects);
  EXPECT_EQ(TransformExtensions::GetChildObjects(hookBlock->transform()), objects);

  EXPECT_EQ(SceneObjectExtensions::GetChild(*hookBlock, "grabpoint"), &exact->transform());
  EXPECT_EQ(TransformExtensions::GetChildObject(hookBlock->transform(), "GrabPoint"), capital);
  EXPECT_EQ(SceneObjectExtensions::GetChildObject(*hookBlock, "grab"), nullptr);
  // The starting object has the name searched for but no children, so a null result shows that the
  // search does not consider the start itself.
  EXPECT_EQ(TransformExtensions::GetChild(exact->transform(), "grabpoint"), nullptr);
  EXPECT_TRUE(SceneObjectExtensions::GetChildren(*capital).empty());
}

TEST_F(SceneGraphTest, CopyMatchesTheOtherWorldPlacementAndKeepsItsParent) {
  host::Object* rigA = Make("RigA");
  rigA->transform().SetPosition({5, 1, 0});
  rigA->transform().SetEulerAngles({0, 45, 0});
  // The two rigs differ in position, rotation and scale, so copying local values would give a
  // wrong world placement. For scale, the other object measures 0.5 × 3 = 1.5 in the world, which
  // under this rig takes a local scale of 0.75.
  rigA->transform().SetLocalScale({2, 2, 2});
  host::Object* t = Make("T", &rigA->transform());
  t->transform().SetLocalPosition({1, 1, 1});

  host::Object* rigB = Make("RigB");
  rigB->transform().SetPosition({-3, 0, 2});
  rigB->transform().SetEulerAngles({0, -90, 0});
  rigB->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  host::Object* other = Make("Other", &rigB->transform());
  other->transform().SetLocalPosition({2, 4, 6});
  other->transform().SetLocalEulerAngles({10, 20, 30});
  other->transform().SetLocalScale({3, 3, 3});

  TransformExtensions::Copy(t->transform(), other->transform());
  EXPECT_EQ(t->transform().parent(), &rigA->transform());
  ExpectNear(t->transform().position(), other->transform().position());
  ExpectSameRotation(t->transform().rotation(), other->transform().rotation());
  ExpectNear(t->transform().lossyScale(), other->transform().lossyScale());

  // Copying from its own child: no cycle, and t lands where the child was.
  host::Object* kid = Make("Kid", &t->transform());
  kid->transform().SetLocalPosition({0, 3, 0});
  // Read before the copy, because moving the parent carries the child along and its position
  // afterwards would no longer be the target.
  const Vec3 kidWorld = kid->transform().position();
  TransformExtensions::Copy(t->transform(), kid->transform());
  EXPECT_EQ(t->transform().parent(), &rigA->transform());
  ExpectNear(t->transform().position(), kidWorld);

  // Copying from an object kept across loads leaves t in its own scene.
  host::Object* kept = Make("Kept");
  host::Object* keptChild = Make("KeptChild", &kept->transform());
  rt().DontDestroyOnLoad(kept);
  host::Object* loose = Make("Loose");
  TransformExtensions::Copy(loose->transform(), keptChild->transform());
  // Compares scene addresses: the copied placement comes from an object under the kept one, but
  // scene membership must not come with it.
  EXPECT_EQ(loose->scene(), &rt().activeScene());
}

TEST(PairTest, HoldsOneAndTwoInConstructorOrder) {
  // With one type argument both members have that type; the mixed pair below names two.
  const std::vector<Pair<std::string>> data{{"level", "Level8a"}, {"result", "win"}};
  EXPECT_EQ(data[1].One, "result");
  EXPECT_EQ(data[1].Two, "win");
  const Pair<int, std::string> mixed(3, "three");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ(mixed, (Pair<int, std::string>(3, "three")));
  EXPECT_NE(mixed, (Pair<int, std::string>(3, "four")));
}

}  // namespace
