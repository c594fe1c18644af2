#pragma once
// Type information of component types: a factory, the editor fields bound by name, and the named
// operations (messages) the type answers. Each component type declares its table in a static
// Describe(TypeBuilder<T>&); content loading, instantiation, the content checker and the developer
// overlay all read that one table.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace host {

class Component;
class Object;
class Transform;

// A loaded resource (sound, picture, text); content/ defines the kinds.
class Asset {
 public:
  virtual ~Asset() = default;
  std::string path;  // resource path it was loaded from ("Audio/FillChime")
};
template <class T>
using AssetRef = std::shared_ptr<const T>;

enum class FieldType {
  Bool,
  Int,
  Float,
  String,
  Vector2,
  Vector3,
  Rotation,  // a quaternion; content writes Euler degrees
  ColorRGBA,
  Enum,   // stored as its underlying 32-bit integer; content may use the names
  ObjectRef,     // Ref<Object>: an object of the same file, or a template by resource path
  TransformRef,  // Ref<Transform>
  ComponentRef,  // Ref<SomeComponent>; refType names the type
  Asset,         // AssetRef<SomeAsset>; assetKind names the kind
  Custom,        // a value type with its own JSON binding (curves and the like)
  List,          // std::vector of one of the above; element describes it
};

struct EnumInfo {
  std::vector<std::pair<std::string, std::int32_t>> values;
};

struct FieldInfo;

// Element access of a list field, type-erased.
struct ListOps {
  std::size_t (*size)(const void* list);
  void (*resize)(void* list, std::size_t n);
  void* (*at)(void* list, std::size_t i);
};

// Custom value types bind themselves from and to text-free JSON-like data through content/.
struct CustomOps {
  std::string typeName;
  // Copies a value of the type (for instantiation).
  void (*copy)(const void* from, void* to);
};

struct FieldInfo {
  std::string name;
  FieldType type = FieldType::Int;
  // The field inside a component (for list elements: the element inside the list).
  std::function<void*(Component&)> address;
  // ComponentRef: the referenced component type (checked on load).
  const class TypeInfo* (*refType)() = nullptr;
  // Asset: the kind of asset ("sound", "picture", "text", "json").
  std::string assetKind;
  // Asset: set an AssetRef from a type-erased shared_ptr (checked by kind before).
  void (*assignAsset)(void* field, std::shared_ptr<const Asset> asset) = nullptr;
  void (*copyAsset)(const void* from, void* to) = nullptr;
  // Asset: true when the asset is of the field's kind.
  bool (*acceptsAsset)(const Asset& asset) = nullptr;
  const EnumInfo* enumInfo = nullptr;
  const CustomOps* custom = nullptr;
  // List: the element's description (its `address` is unused) and the list operations.
  std::shared_ptr<FieldInfo> element;
  ListOps list{};
};

// The lifecycle and physics hooks a component type overrides: the frame loop and the contact
// dispatch skip the components whose type would only run Component's empty default.
enum Hook : std::uint16_t {
  kHookFixedUpdate = 1 << 0,
  kHookUpdate = 1 << 1,
  kHookLateUpdate = 1 << 2,
  kHookTriggerEnter = 1 << 3,
  kHookTriggerStay = 1 << 4,
  kHookTriggerExit = 1 << 5,
  kHookCollisionEnter = 1 << 6,
  kHookCollisionStay = 1 << 7,
  kHookCollisionExit = 1 << 8,
  kHookAll = 0x1ff,
};

class TypeInfo {
 public:
  using Message = std::function<void(Component& self, Component* argument)>;

  const std::string& name() const { return name_; }
  const TypeInfo* base() const { return base_; }
  bool abstract() const { return !create_; }
  std::unique_ptr<Component> Create() const;
  // Fields of this type and its bases, base fields first.
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const FieldInfo* FindField(std::string_view fieldName) const;
  const Message* FindMessage(std::string_view message) const;
  // True when this type is t or derives from it: one comparison against the precomputed line of
  // bases, since component lookups by type ask this for every component they pass.
  bool IsA(const TypeInfo& t) const {
    return t.depth_ < lineage_.size() && lineage_[t.depth_] == &t;
  }
  // The Hook bits of the methods this type (or a base between it and Component) overrides.
  std::uint16_t hooks() const { return hooks_; }
  bool Overrides(std::uint16_t hooks) const { return (hooks_ & hooks) != 0; }

  template <class T>
  static const TypeInfo& Build(std::string name);

  // Registered, creatable-by-name types (content refers to types by these names).
  static const TypeInfo* Find(std::string_view name);
  static void Register(const TypeInfo& info);
  static std::vector<const TypeInfo*> All();
  // What the C++ type system says about c, for checking that every Describe names its base.
  bool IsInstance(const Component& c) const { return isInstance_(c); }

 private:
  template <class T>
  friend class TypeBuilder;
  std::string name_;
  const TypeInfo* base_ = nullptr;
  // The root type first, this type last; depth_ is this type's index in it.
  std::vector<const TypeInfo*> lineage_;
  std::size_t depth_ = 0;
  bool (*isInstance_)(const Component&) = nullptr;
  std::uint16_t hooks_ = kHookAll;
  std::function<std::unique_ptr<Component>()> create_;
  std::vector<FieldInfo> fields_;
  std::unordered_map<std::string, Message> messages_;
};

// Describes a field type for the builder; specialised below for every supported C++ type.
template <class F, class = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> { static void Fill(FieldInfo& f) { f.type = FieldType::Bool; } };
template <>
struct FieldTraits<int> { static void Fill(FieldInfo& f) { f.type = FieldType::Int; } };
template <>
struct FieldTraits<float> { static void Fill(FieldInfo& f) { f.type = FieldType::Float; } };
template <>
struct FieldTraits<std::string> { static void Fill(FieldInfo& f) { f.type = FieldType::String; } };
template <>
struct FieldTraits<Vec2> { static void Fill(FieldInfo& f) { f.type = FieldType::Vector2; } };
template <>
struct FieldTraits<Vec3> { static void Fill(FieldInfo& f) { f.type = FieldType::Vector3; } };
template <>
struct FieldTraits<Quat> { static void Fill(FieldInfo& f) { f.type = FieldType::Rotation; } };
template <>
struct FieldTraits<Color> { static void Fill(FieldInfo& f) { f.type = FieldType::ColorRGBA; } };
template <>
struct FieldTraits<Ref<Object>> { static void Fill(FieldInfo& f) { f.type = FieldType::ObjectRef; } };
template <>
struct FieldTraits<Ref<Transform>> { static void Fill(FieldInfo& f) { f.type = FieldType::TransformRef; } };

template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static void Fill(FieldInfo& f) {
    f.type = FieldType::ComponentRef;
    f.refType = []() -> const TypeInfo* { return &C::StaticType(); };
  }
};

template <class A>
struct FieldTraits<AssetRef<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
  static void Fill(FieldInfo& f) {
    f.type = FieldType::Asset;
    f.assetKind = A::kKind;
    f.assignAsset = [](void* field, std::shared_ptr<const Asset> a) {
      *static_cast<AssetRef<A>*>(field) = std::static_pointer_cast<const A>(std::move(a));
    };
    f.copyAsset = [](const void* from, void* to) {
      *static_cast<AssetRef<A>*>(to) = *static_cast<const AssetRef<A>*>(from);
    };
    f.acceptsAsset = [](const Asset& a) { return dynamic_cast<const A*>(&a) != nullptr; };
  }
};

// Enums: the type provides `EnumInfo HostEnumInfo(E*)` found by argument-dependent lookup.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static_assert(sizeof(E) == 4, "editor enums are 32-bit");
  static void Fill(FieldInfo& f) {
    static const EnumInfo info = HostEnumInfo(static_cast<E*>(nullptr));
    f.type = FieldType::Enum;
    f.enumInfo = &info;
  }
};

// Custom value types provide `static const CustomOps& HostCustomOps()`.
template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_same_v<decltype(V::HostCustomOps()), const CustomOps&>>> {
  static void Fill(FieldInfo& f) {
    f.type = FieldType::Custom;
    f.custom = &V::HostCustomOps();
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static void Fill(FieldInfo& f) {
    f.type = FieldType::List;
    f.element = std::make_shared<FieldInfo>();
    f.element->name = f.name;
    FieldTraits<E>::Fill(*f.element);
    f.list.size = [](const void* l) { return static_cast<const std::vector<E>*>(l)->size(); };
    f.list.resize = [](void* l, std::size_t n) { static_cast<std::vector<E>*>(l)->resize(n); };
    f.list.at = [](void* l, std::size_t i) -> void* { return &(*static_cast<std::vector<E>*>(l))[i]; };
  }
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Inherit the fields and messages of a base component type.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>() names a C++ base of the type");
    const TypeInfo& b = B::StaticType();
    info_.base_ = &b;
    info_.lineage_ = b.lineage_;
    info_.lineage_.push_back(&info_);
    info_.depth_ = b.lineage_.size();
    info_.fields_.insert(info_.fields_.begin(), b.fields_.begin(), b.fields_.end());
    for (const auto& [k, v] : b.messages_) info_.messages_.emplace(k, v);
    return *this;
  }

  template <class Owner, class F>
  TypeBuilder& Field(std::string name, F Owner::*member) {
    FieldInfo f;
    f.name = std::move(name);
    FieldTraits<F>::Fill(f);
    if (f.element) f.element->name = f.name;
    f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // A named operation taking no argument.
  template <class Owner>
  TypeBuilder& Message(std::string name, void (Owner::*op)()) {
    info_.messages_[std::move(name)] = [op](Component& self, Component*) { (static_cast<T&>(self).*op)(); };
    return *this;
  }
  // A named operation taking the sending component (may be none).
  template <class Owner, class Arg>
  TypeBuilder& Message(std::string name, void (Owner::*op)(Arg*)) {
    info_.messages_[std::move(name)] = [op](Component& self, Component* arg) {
      (static_cast<T&>(self).*op)(dynamic_cast<Arg*>(arg));
    };
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::Describe(std::declval<TypeBuilder<T>&>()))>> : std::true_type {};

// The class a member pointer belongs to.
template <class P>
struct MemberClass;
template <class C, class F>
struct MemberClass<F C::*> {
  using type = C;
};

// Whether T's member `M` is still Component's own: `&T::M` then names a member of Component. A
// hook that cannot be named from here (declared private) counts as overridden.
#define HOST_HOOK_BIT(M, BIT)                                                                          \
  ([]<class U>() -> std::uint16_t {                                                                    \
    if constexpr (requires { &U::M; }) {                                                               \
      return std::is_same_v<typename MemberClass<decltype(&U::M)>::type, Component> ? std::uint16_t(0) \
                                                                                    : std::uint16_t(BIT); \
    } else {                                                                                           \
      return std::uint16_t(BIT);                                                                       \
    }                                                                                                  \
  }.template operator()<T>())

template <class T>
const TypeInfo& TypeInfo::Build(std::string name) {
  auto* info = new TypeInfo();  // lives for the process, like the type itself
  info->name_ = std::move(name);
  info->hooks_ = HOST_HOOK_BIT(FixedUpdate, kHookFixedUpdate) | HOST_HOOK_BIT(Update, kHookUpdate) |
                 HOST_HOOK_BIT(LateUpdate, kHookLateUpdate) | HOST_HOOK_BIT(OnTriggerEnter, kHookTriggerEnter) |
                 HOST_HOOK_BIT(OnTriggerStay, kHookTriggerStay) | HOST_HOOK_BIT(OnTriggerExit, kHookTriggerExit) |
                 HOST_HOOK_BIT(OnCollisionEnter, kHookCollisionEnter) |
                 HOST_HOOK_BIT(OnCollisionStay, kHookCollisionStay) | HOST_HOOK_BIT(OnCollisionExit, kHookCollisionExit);
  info->lineage_ = {info};
  info->isInstance_ = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  if constexpr (!std::is_abstract_v<T>) info->create_ = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (HasDescribe<T>::value) {
    TypeBuilder<T> b(*info);
    T::Describe(b);
  }
  return *info;
}
#undef HOST_HOOK_BIT

// Copies every registered field of src into dst (same type). References pass through remap, so
// an instantiated tree points at its own copies.
using RefRemap = std::function<Trackable*(Trackable*)>;
void CopyFields(const Component& src, Component& dst, const RefRemap& remap);
// Copies one field value (or list element) at the given addresses.
void CopyFieldValue(const FieldInfo& f, const void* from, void* to, const RefRemap& remap);

// Registers T so content can create it by name. Idempotent.
template <class T>
void RegisterType() {
  TypeInfo::Register(T::StaticType());
}

}  // namespace host
