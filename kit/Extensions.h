#pragma once
// The kit's value utilities: integer 2- and 3-vectors, component-replacing, -adjusting and swizzle
// operations on integer and float vectors, rotation-relative offsets, colour channels, parenting
// and child lookup on the scene graph, list shuffling and reordering, and a generic pair. Each is a
// stateless operation whose first argument (the receiver) is the value it works on, grouped in a
// static class named after the receiver's type.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

namespace Tavrel::Lumbrix {

namespace detail {
// 32-bit machine arithmetic: wraps modulo 2^32 instead of overflowing.
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Truncates towards zero; 0 for a divisor of 0; a divisor of -1 negates, wrapping (INT_MIN stays).
constexpr std::int32_t WrapDiv(std::int32_t a, std::int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return WrapSub(0, a);
  return a / b;
}
}  // namespace detail

// Two signed 32-bit integers; compares by value; arithmetic wraps.
struct IVector2 {
  std::int32_t x = 0;
  std::int32_t y = 0;

  constexpr IVector2() = default;
  constexpr explicit IVector2(std::int32_t all) : x(all), y(all) {}
  constexpr IVector2(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}

  static constexpr IVector2 zero() { return IVector2(); }

  friend constexpr IVector2 operator+(IVector2 one, IVector2 two) {
    return {detail::WrapAdd(one.x, two.x), detail::WrapAdd(one.y, two.y)};
  }
  friend constexpr IVector2 operator-(IVector2 one, IVector2 two) {
    return {detail::WrapSub(one.x, two.x), detail::WrapSub(one.y, two.y)};
  }
  friend constexpr IVector2 operator*(IVector2 one, std::int32_t two) {
    return {detail::WrapMul(one.x, two), detail::WrapMul(one.y, two)};
  }
  friend constexpr IVector2 operator/(IVector2 one, std::int32_t two) {
    return {detail::WrapDiv(one.x, two), detail::WrapDiv(one.y, two)};
  }
  // Every component plus or minus 1.
  constexpr IVector2& operator++() { return *this = *this + IVector2(1); }
  constexpr IVector2& operator--() { return *this = *this - IVector2(1); }
  constexpr IVector2 operator++(int) {
    const IVector2 old = *this;
    ++*this;
    return old;
  }
  constexpr IVector2 operator--(int) {
    const IVector2 old = *this;
    --*this;
    return old;
  }
  friend constexpr bool operator==(IVector2, IVector2) = default;

  constexpr bool Equals(const IVector2& other) const { return *this == other; }
  // False when other is absent.
  constexpr bool Equals(const IVector2* other) const { return other && *this == *other; }
  // 7x + y + 637, wrapping.
  constexpr std::int32_t GetHashCode() const { return detail::WrapAdd(detail::WrapAdd(detail::WrapMul(7, x), y), 637); }
};

// Three signed 32-bit integers; compares by value; arithmetic wraps.
struct IVector3 {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;

  constexpr IVector3() = default;
  constexpr explicit IVector3(std::int32_t all) : x(all), y(all), z(all) {}
  constexpr IVector3(std::int32_t x_, std::int32_t y_) : x(x_), y(y_), z(0) {}
  constexpr IVector3(std::int32_t x_, std::int32_t y_, std::int32_t z_) : x(x_), y(y_), z(z_) {}

  static constexpr IVector3 zero() { return IVector3(); }

  friend constexpr IVector3 operator+(IVector3 one, IVector3 two) {
    return {detail::WrapAdd(one.x, two.x), detail::WrapAdd(one.y, two.y), detail::WrapAdd(one.z, two.z)};
  }
  friend constexpr IVector3 operator-(IVector3 one, IVector3 two) {
    return {detail::WrapSub(one.x, two.x), detail::WrapSub(one.y, two.y), detail::WrapSub(one.z, two.z)};
  }
  friend constexpr IVector3 operator*(IVector3 one, std::int32_t two) {
    return {detail::WrapMul(one.x, two), detail::WrapMul(one.y, two), detail::WrapMul(one.z, two)};
  }
  friend constexpr IVector3 operator/(IVector3 one, std::int32_t two) {
    return {detail::WrapDiv(one.x, two), detail::WrapDiv(one.y, two), detail::WrapDiv(one.z, two)};
  }
  constexpr IVector3& operator++() { return *this = *this + IVector3(1); }
  constexpr IVector3& operator--() { return *this = *this - IVector3(1); }
  constexpr IVector3 operator++(int) {
    const IVector3 old = *this;
    ++*this;
    return old;
  }
  constexpr IVector3 operator--(int) {
    const IVector3 old = *this;
    --*this;
    return old;
  }
  friend constexpr bool operator==(IVector3, IVector3) = default;

  constexpr bool Equals(const IVector3& other) const { return *this == other; }
  // False when other is absent.
  constexpr bool Equals(const IVector3* other) const { return other && *this == *other; }
  // 49x + 7y + z + 4459, wrapping.
  constexpr std::int32_t GetHashCode() const {
    using namespace detail;
    return WrapAdd(WrapAdd(WrapAdd(WrapMul(49, x), WrapMul(7, y)), z), 4459);
  }
};

// Equality comparers for hash containers keyed by integer vectors; their hashes differ from the
// vectors' own GetHashCode. Usable as both hasher and key-equal:
//   std::unordered_map<IVector2, int, IVector2Comp, IVector2Comp>
struct IVector2Comp {
  static constexpr bool Equals(IVector2 one, IVector2 two) { return one == two; }
  static constexpr std::int32_t GetHashCode(IVector2 v) { return v.x ^ v.y; }
  constexpr bool operator()(IVector2 one, IVector2 two) const { return Equals(one, two); }
  constexpr std::size_t operator()(IVector2 v) const { return static_cast<std::uint32_t>(GetHashCode(v)); }
};

struct IVector3Comp {
  static constexpr bool Equals(IVector3 one, IVector3 two) { return one == two; }
  static constexpr std::int32_t GetHashCode(IVector3 v) { return v.x ^ v.y ^ v.z; }
  constexpr bool operator()(IVector3 one, IVector3 two) const { return Equals(one, two); }
  constexpr std::size_t operator()(IVector3 v) const { return static_cast<std::uint32_t>(GetHashCode(v)); }
};

// Swizzles: MakeV2 + two letters builds a 2-vector from a 3-vector, MakeV3 + three characters a
// 3-vector from a 2-vector; X, Y, Z copy that component of the receiver, 0 puts a zero.

class IVector2Extensions {
 public:
  IVector2Extensions() = delete;

  static constexpr IVector2 WithX(IVector2 v, std::int32_t x) { return {x, v.y}; }
  static constexpr IVector2 WithY(IVector2 v, std::int32_t y) { return {v.x, y}; }
  static constexpr IVector2 AdjustX(IVector2 v, std::int32_t x) { return {detail::WrapAdd(v.x, x), v.y}; }
  static constexpr IVector2 AdjustY(IVector2 v, std::int32_t y) { return {v.x, detail::WrapAdd(v.y, y)}; }
  // Square root of x² + y², the sum taken in wrapping 32-bit arithmetic (NaN once that wraps
  // negative).
  static float magnitude(IVector2 v);
  static host::Vec2 MakeVector2(IVector2 v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }
  // "(x, y)".
  static std::string toString(IVector2 v);

  static constexpr IVector3 MakeV3XX0(IVector2 v) { return {v.x, v.x, 0}; }
  static constexpr IVector3 MakeV3XY0(IVector2 v) { return {v.x, v.y, 0}; }
  static constexpr IVector3 MakeV3X0X(IVector2 v) { return {v.x, 0, v.x}; }
  static constexpr IVector3 MakeV3X0Y(IVector2 v) { return {v.x, 0, v.y}; }
  static constexpr IVector3 MakeV30XX(IVector2 v) { return {0, v.x, v.x}; }
  static constexpr IVector3 MakeV30XY(IVector2 v) { return {0, v.x, v.y}; }
  static constexpr IVector3 MakeV3YY0(IVector2 v) { return {v.y, v.y, 0}; }
  static constexpr IVector3 MakeV3YX0(IVector2 v) { return {v.y, v.x, 0}; }
  static constexpr IVector3 MakeV3Y0Y(IVector2 v) { return {v.y, 0, v.y}; }
  static constexpr IVector3 MakeV3Y0X(IVector2 v) { return {v.y, 0, v.x}; }
  static constexpr IVector3 MakeV30YY(IVector2 v) { return {0, v.y, v.y}; }
  static constexpr IVector3 MakeV30YX(IVector2 v) { return {0, v.y, v.x}; }
};

class IVector3Extensions {
 public:
  IVector3Extensions() = delete;

  static constexpr IVector3 WithX(IVector3 v, std::int32_t x) { return {x, v.y, v.z}; }
  static constexpr IVector3 WithY(IVector3 v, std::int32_t y) { return {v.x, y, v.z}; }
  static constexpr IVector3 WithZ(IVector3 v, std::int32_t z) { return {v.x, v.y, z}; }
  static constexpr IVector3 AdjustX(IVector3 v, std::int32_t x) { return {detail::WrapAdd(v.x, x), v.y, v.z}; }
  static constexpr IVector3 AdjustY(IVector3 v, std::int32_t y) { return {v.x, detail::WrapAdd(v.y, y), v.z}; }
  static constexpr IVector3 AdjustZ(IVector3 v, std::int32_t z) { return {v.x, v.y, detail::WrapAdd(v.z, z)}; }
  // Square root of x² + y² + z², the sum taken in wrapping 32-bit arithmetic.
  static float magnitude(IVector3 v);
  static host::Vec3 MakeVector3(IVector3 v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
  }
  // "(x, y, z)".
  static std::string toString(IVector3 v);

  static constexpr IVector2 MakeV2XX(IVector3 v) { return {v.x, v.x}; }
  static constexpr IVector2 MakeV2XY(IVector3 v) { return {v.x, v.y}; }
  static constexpr IVector2 MakeV2XZ(IVector3 v) { return {v.x, v.z}; }
  static constexpr IVector2 MakeV2YX(IVector3 v) { return {v.y, v.x}; }
  static constexpr IVector2 MakeV2YY(IVector3 v) { return {v.y, v.y}; }
  static constexpr IVector2 MakeV2YZ(IVector3 v) { return {v.y, v.z}; }
  static constexpr IVector2 MakeV2ZX(IVector3 v) { return {v.z, v.x}; }
  static constexpr IVector2 MakeV2ZY(IVector3 v) { return {v.z, v.y}; }
  static constexpr IVector2 MakeV2ZZ(IVector3 v) { return {v.z, v.z}; }
};

class Vector2Extensions {
 public:
  Vector2Extensions() = delete;

  static host::Vec2 WithX(host::Vec2 v, float x) { return {x, v.y}; }
  static host::Vec2 WithY(host::Vec2 v, float y) { return {v.x, y}; }
  static host::Vec2 AdjustX(host::Vec2 v, float x) { return {v.x + x, v.y}; }
  static host::Vec2 AdjustY(host::Vec2 v, float y) { return {v.x, v.y + y}; }

  static host::Vec3 MakeV3XX0(host::Vec2 v) { return {v.x, v.x, 0}; }
  static host::Vec3 MakeV3XY0(host::Vec2 v) { return {v.x, v.y, 0}; }
  static host::Vec3 MakeV3X0X(host::Vec2 v) { return {v.x, 0, v.x}; }
  static host::Vec3 MakeV3X0Y(host::Vec2 v) { return {v.x, 0, v.y}; }
  static host::Vec3 MakeV30XX(host::Vec2 v) { return {0, v.x, v.x}; }
  static host::Vec3 MakeV30XY(host::Vec2 v) { return {0, v.x, v.y}; }
  static host::Vec3 MakeV3YY0(host::Vec2 v) { return {v.y, v.y, 0}; }
  static host::Vec3 MakeV3YX0(host::Vec2 v) { return {v.y, v.x, 0}; }
  static host::Vec3 MakeV3Y0Y(host::Vec2 v) { return {v.y, 0, v.y}; }
  static host::Vec3 MakeV3Y0X(host::Vec2 v) { return {v.y, 0, v.x}; }
  static host::Vec3 MakeV30YY(host::Vec2 v) { return {0, v.y, v.y}; }
  static host::Vec3 MakeV30YX(host::Vec2 v) { return {0, v.y, v.x}; }
};

class Vector3Extensions {
 public:
  Vector3Extensions() = delete;

  static host::Vec3 WithX(host::Vec3 v, float x) { return {x, v.y, v.z}; }
  static host::Vec3 WithY(host::Vec3 v, float y) { return {v.x, y, v.z}; }
  static host::Vec3 WithZ(host::Vec3 v, float z) { return {v.x, v.y, z}; }
  static host::Vec3 AdjustX(host::Vec3 v, float x) { return {v.x + x, v.y, v.z}; }
  static host::Vec3 AdjustY(host::Vec3 v, float y) { return {v.x, v.y + y, v.z}; }
  static host::Vec3 AdjustZ(host::Vec3 v, float z) { return {v.x, v.y, v.z + z}; }

  // v plus the offset turned by relativeTo (an offset in a rotated frame, e.g. "2 m ahead").
  static host::Vec3 AdjustRelative(host::Vec3 v, host::Vec3 adjustBy, host::Quat relativeTo) {
    return v + relativeTo * adjustBy;
  }
  static host::Vec3 AdjustXRelative(host::Vec3 v, float adjustBy, host::Quat relativeTo) {
    return AdjustRelative(v, {adjustBy, 0, 0}, relativeTo);
  }
  static host::Vec3 AdjustYRelative(host::Vec3 v, float adjustBy, host::Quat relativeTo) {
    return AdjustRelative(v, {0, adjustBy, 0}, relativeTo);
  }
  static host::Vec3 AdjustZRelative(host::Vec3 v, float adjustBy, host::Quat relativeTo) {
    return AdjustRelative(v, {0, 0, adjustBy}, relativeTo);
  }

  static host::Vec2 MakeV2XX(host::Vec3 v) { return {v.x, v.x}; }
  static host::Vec2 MakeV2XY(host::Vec3 v) { return {v.x, v.y}; }
  static host::Vec2 MakeV2XZ(host::Vec3 v) { return {v.x, v.z}; }
  static host::Vec2 MakeV2YX(host::Vec3 v) { return {v.y, v.x}; }
  static host::Vec2 MakeV2YY(host::Vec3 v) { return {v.y, v.y}; }
  static host::Vec2 MakeV2YZ(host::Vec3 v) { return {v.y, v.z}; }
  static host::Vec2 MakeV2ZX(host::Vec3 v) { return {v.z, v.x}; }
  static host::Vec2 MakeV2ZY(host::Vec3 v) { return {v.z, v.y}; }
  static host::Vec2 MakeV2ZZ(host::Vec3 v) { return {v.z, v.z}; }
};

class ColorExtensions {
 public:
  ColorExtensions() = delete;

  static constexpr host::Color WithR(host::Color c, float r) { return {r, c.g, c.b, c.a}; }
  static constexpr host::Color WithG(host::Color c, float g) { return {c.r, g, c.b, c.a}; }
  static constexpr host::Color WithB(host::Color c, float b) { return {c.r, c.g, b, c.a}; }
  static constexpr host::Color WithA(host::Color c, float a) { return {c.r, c.g, c.b, a}; }
  static constexpr host::Color MultR(host::Color c, float m) { return {c.r * m, c.g, c.b, c.a}; }
  static constexpr host::Color MultG(host::Color c, float m) { return {c.r, c.g * m, c.b, c.a}; }
  static constexpr host::Color MultB(host::Color c, float m) { return {c.r, c.g, c.b * m, c.a}; }
  static constexpr host::Color MultA(host::Color c, float m) { return {c.r, c.g, c.b, c.a * m}; }
  // Alpha kept.
  static constexpr host::Color MultRGB(host::Color c, float m) { return {c.r * m, c.g * m, c.b * m, c.a}; }
  static constexpr host::Color MultRGBA(host::Color c, float m) { return {c.r * m, c.g * m, c.b * m, c.a * m}; }
  // These take the colour by value, so whatever they set is lost on return and the caller's
  // colour never changes; they are kept for callers written against them. Use WithR..WithA for a
  // changed colour.
  static constexpr void SetR(host::Color /*c*/, float /*r*/) {}
  static constexpr void SetG(host::Color /*c*/, float /*g*/) {}
  static constexpr void SetB(host::Color /*c*/, float /*b*/) {}
  static constexpr void SetA(host::Color /*c*/, float /*a*/) {}
};

namespace detail {
inline host::Transform* TransformOf(host::Object& o) { return &o.transform(); }
inline host::Transform* TransformOf(host::Object* o) { return o ? &o->transform() : nullptr; }
inline host::Transform* TransformOf(host::Transform& t) { return &t; }
inline host::Transform* TransformOf(host::Transform* t) { return t; }

// A parent is a scene object or a transform, by reference or pointer (a null pointer: no parent).
template <class P>
concept SceneParent = requires(P&& p) {
  { TransformOf(std::forward<P>(p)) } -> std::same_as<host::Transform*>;
};

// The optional arguments of MakeChildOf, each at most once and in this order.
template <class T>
inline constexpr int kChildOptionOrder = -1;
template <>
inline constexpr int kChildOptionOrder<host::Vec3> = 0;  // localPosition
template <>
inline constexpr int kChildOptionOrder<host::Quat> = 1;  // localRotation
template <>
inline constexpr int kChildOptionOrder<bool> = 2;        // isStatic

template <class... Opt>
constexpr bool IsChildOptionList() {
  constexpr int order[] = {kChildOptionOrder<Opt>..., 3};
  int last = -1;
  for (int o : order) {
    if (o <= last) return false;
    last = o;
  }
  return true;
}
template <class... Opt>
concept ChildOptions = IsChildOptionList<Opt...>();

struct ChildPlacement {
  const host::Vec3* localPosition = nullptr;
  const host::Quat* localRotation = nullptr;
  bool isStatic = false;
};
inline void Take(ChildPlacement& p, const host::Vec3& v) { p.localPosition = &v; }
inline void Take(ChildPlacement& p, const host::Quat& q) { p.localRotation = &q; }
inline void Take(ChildPlacement& p, bool s) { p.isStatic = s; }

// The one operation under every MakeChildOf: parent keeping the world placement, then the local
// position and rotation when given, then the static flag (false when not given).
void MakeChildOf(host::Transform* child, host::Transform* parent, const ChildPlacement& placement);

template <class... Opt>
ChildPlacement Placement(const Opt&... options) {
  ChildPlacement p;
  (Take(p, options), ...);
  return p;
}
}  // namespace detail

// MakeChildOf(receiver, parent [, localPosition] [, localRotation] [, isStatic]): every
// combination of parent kind (scene object or transform) and optional arguments, on a scene object
// or (TransformExtensions) a transform receiver. A null receiver is logged and ignored.
class SceneObjectExtensions {
 public:
  SceneObjectExtensions() = delete;

  template <detail::SceneParent P, class... Opt>
    requires detail::ChildOptions<Opt...>
  static void MakeChildOf(host::Object& receiver, P&& parent, const Opt&... options) {
    detail::MakeChildOf(&receiver.transform(), detail::TransformOf(std::forward<P>(parent)), detail::Placement(options...));
  }
  template <detail::SceneParent P, class... Opt>
    requires detail::ChildOptions<Opt...>
  static void MakeChildOf(host::Object* receiver, P&& parent, const Opt&... options) {
    detail::MakeChildOf(detail::TransformOf(receiver), detail::TransformOf(std::forward<P>(parent)),
                        detail::Placement(options...));
  }

  // Direct children, in child order.
  static std::vector<host::Transform*> GetChildren(const host::Object& receiver);
  static std::vector<host::Object*> GetChildObjects(const host::Object& receiver);
  // The first direct child named exactly Name, or none.
  static host::Transform* GetChild(const host::Object& receiver, std::string_view Name);
  static host::Object* GetChildObject(const host::Object& receiver, std::string_view Name);
};

class TransformExtensions {
 public:
  TransformExtensions() = delete;

  template <detail::SceneParent P, class... Opt>
    requires detail::ChildOptions<Opt...>
  static void MakeChildOf(host::Transform& receiver, P&& parent, const Opt&... options) {
    detail::MakeChildOf(&receiver, detail::TransformOf(std::forward<P>(parent)), detail::Placement(options...));
  }
  template <detail::SceneParent P, class... Opt>
    requires detail::ChildOptions<Opt...>
  static void MakeChildOf(host::Transform* receiver, P&& parent, const Opt&... options) {
    detail::MakeChildOf(receiver, detail::TransformOf(std::forward<P>(parent)), detail::Placement(options...));
  }

  static std::vector<host::Transform*> GetChildren(const host::Transform& receiver);
  static std::vector<host::Object*> GetChildObjects(const host::Transform& receiver);
  static host::Transform* GetChild(const host::Transform& receiver, std::string_view Name);
  static host::Object* GetChildObject(const host::Transform& receiver, std::string_view Name);

  // t takes other's world position, rotation and scale (as far as its own parent's scale allows)
  // and stays under its own parent.
  static void Copy(host::Transform& t, const host::Transform& other);
};

class ListExtensions {
 public:
  ListExtensions() = delete;

  // Fisher–Yates from the end, drawing from the host's random generator.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    std::size_t n = list.size();
    while (n > 0) {
      const auto k = static_cast<std::size_t>(host::Random::Range(0, static_cast<int>(n)));
      n -= 1;
      T aside = std::move(list[k]);
      list[k] = std::move(list[n]);
      list[n] = std::move(aside);
    }
  }

  // Takes the element at from out and inserts it at to of the shortened list; nothing happens when
  // either index is outside the list (or the list is absent or empty).
  template <class T>
  static void MoveItemIndex(std::vector<T>& list, int from, int to) {
    const auto length = static_cast<long long>(list.size());
    if (from < 0 || to < 0 || length == 0 || from >= length || to >= length) return;
    T item = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(item));
  }
  template <class T>
  static void MoveItemIndex(std::vector<T>* list, int from, int to) {
    if (list) MoveItemIndex(*list, from, to);
  }
};

// The kit's pair: Pair<T> holds two values of one type, Pair<T1, T2> of two.
template <class T1, class T2 = T1>
struct Pair {
  T1 One{};
  T2 Two{};

  Pair() = default;
  Pair(T1 one, T2 two) : One(std::move(one)), Two(std::move(two)) {}
  friend bool operator==(const Pair&, const Pair&) = default;
};

}  // namespace Tavrel::Lumbrix
