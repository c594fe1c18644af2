/*
 * Keeps one process-wide map from type name to TypeInfo and copies component fields by following
 * the descriptions held there. Registration stores pointers that the lookups later hand back.
 * CopyFields walks the source type's field list and passes each pair of addresses to
 * CopyFieldValue, which calls itself for list elements.
 */
#include "engine/core/TypeInfo.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "engine/core/Component.h"

namespace host {
namespace {
// Built on first use, so registration during static initialisation finds a constructed map.
// std::less<> lets Find search by string_view without making a string.
std::map<std::string, const TypeInfo*, std::less<>>& Registry() {
  static std::map<std::string, const TypeInfo*, std::less<>> r;
  return r;
}
}  // namespace

std::unique_ptr<Component> TypeInfo::Create() const { return create_ ? create_() : nullptr; }

// Base fields come first in the list, so a name used by both base and derived type finds the
// base's.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const auto& f : fields_)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const TypeInfo::Message* TypeInfo::FindMessage(std::string_view message) const {
  auto it = messages_.find(std::string(message));
  return it == messages_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
  auto& r = Registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

// Only the address is kept, so info must outlive the map; registering a name again replaces its
// entry.
void TypeInfo::Register(const TypeInfo& info) { Registry()[info.name()] = &info; }

std::vector<const TypeInfo*> TypeInfo::All() {
  std::vector<const TypeInfo*> out;
  for (const auto& [k, v] : Registry()) out.push_back(v);
  return out;
}

void CopyFieldValue(const FieldInfo& f, const void* from, void* to, const RefRemap& remap) {
  switch (f.type) {
    case FieldType::Bool: *static_cast<bool*>(to) = *static_cast<const bool*>(from); break;
    case FieldType::Int:
    case FieldType::Enum: *static_cast<std::int32_t*>(to) = *static_cast<const std::int32_t*>(from); break;
    case FieldType::Float: *static_cast<float*>(to) = *static_cast<const float*>(from); break;
    case FieldType::String: *static_cast<std::string*>(to) = *static_cast<const std::string*>(from); break;
    case FieldType::Vector2: *static_cast<Vec2*>(to) = *static_cast<const Vec2*>(from); break;
    case FieldType::Vector3: *static_cast<Vec3*>(to) = *static_cast<const Vec3*>(from); break;
    case FieldType::Rotation: *static_cast<Quat*>(to) = *static_cast<const Quat*>(from); break;
    case FieldType::ColorRGBA: *static_cast<Color*>(to) = *static_cast<const Color*>(from); break;
    // A null reference is stored as null without calling remap, so remap need not handle null.
    case FieldType::ObjectRef:
    case FieldType::TransformRef:
    case FieldType::ComponentRef: {
      Trackable* target = static_cast<const RefBase*>(from)->raw();
      static_cast<RefBase*>(to)->Assign(target ? remap(target) : nullptr);
      break;
    }
    case FieldType::Asset:
      f.copyAsset(from, to);
      break;
    case FieldType::Custom: f.custom->copy(from, to); break;
    case FieldType::List: {
      // Sized first so every at(to, i) exists: 3 elements copied over 5 leave 3, and an empty
      // source empties the destination.
      const std::size_t n = f.list.size(from);
      f.list.resize(to, n);
      for (std::size_t i = 0; i < n; ++i)
        CopyFieldValue(*f.element, f.list.at(const_cast<void*>(from), i), f.list.at(to, i), remap);
      break;
    }
  }
}

void CopyFields(const Component& src, Component& dst, const RefRemap& remap) {
  HOST_ASSERT(&src.Type() == &dst.Type(), "CopyFields between different types");
  // The address functions take a non-const Component; the source is only read through s.
  Component& s = const_cast<Component&>(src);
  for (const FieldInfo& f : src.Type().fields()) CopyFieldValue(f, f.address(s), f.address(dst), remap);
}

}  // namespace host
