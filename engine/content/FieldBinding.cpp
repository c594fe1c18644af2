/*
 * Turns JSON values from content into field values of a Component, steered by each field's
 * FieldInfo. BindField sets up a Binding, and BindValue picks the conversion by field type,
 * calling itself for list elements. Plain values and assets are written at once, while non-null
 * references to objects, transforms and components are queued as RefRequests holding the field's
 * address. A mismatch adds a FieldProblem instead of throwing, with DescribeJson wording the
 * offending value. Custom types go through binders registered by type name.
 */
#include "engine/content/FieldBinding.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>

#include "engine/content/ContentJson.h"
#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

namespace host {
namespace {

using nlohmann::json;

struct CustomRegistry {
  std::mutex mutex;
  std::map<std::string, CustomBinder, std::less<>> binders;
};

CustomRegistry& Customs() {
  static CustomRegistry r;
  return r;
}

// One value being bound: where it goes and where problems are reported.
struct Binding {
  Component& owner;
  // The field BindField was called with. It stays the same while the FieldInfo passed along
  // changes to a list's element, so a queued reference can name both.
  const FieldInfo& top;
  std::vector<RefRequest>& refs;
  std::vector<FieldProblem>& problems;

  void Problem(const std::string& label, const FieldInfo& f, const std::string& what) {
    problems.push_back({label, fmt::format("{}.{}: {}", owner.Type().name(), f.name, what)});
  }
  void Expected(const std::string& label, const FieldInfo& f, const char* expected, const json& got) {
    Problem(label, f, fmt::format("expects {}, got {}", expected, DescribeJson(got)));
  }
};

// Reads exactly n finite numbers that fit a float. out may be partly filled when this returns
// false, so callers pass a scratch array and use it only on success.
bool ReadNumbers(const json& v, std::size_t n, float* out) {
  if (!v.is_array() || v.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!v[i].is_number()) return false;
    const double d = v[i].get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

bool ReadInt32(const json& v, std::int32_t& out) {
  // Unsigned comes first because is_number_integer is also true for unsigned values. Read as
  // int64, 18446744073709551615 would turn into -1 and pass the range test below.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    out = static_cast<std::int32_t>(u);
    return true;
  }
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(i);
    return true;
  }
  if (v.is_number_float()) {
    // Tools that write every number as a double ("3.0") still mean an integer.
    const double d = v.get<double>();
    // 3.0 passes and 3.5 does not. NaN fails the first test because it differs from itself, and
    // infinity fails a range test, so the cast gets only values that fit.
    if (d != std::floor(d) || d < std::numeric_limits<std::int32_t>::min() ||
        d > std::numeric_limits<std::int32_t>::max())
      return false;
    out = static_cast<std::int32_t>(d);
    return true;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadColor(const json& v, Color& out) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // Pair i sits at characters 1 + 2i and 2 + 2i. "#FF8000" has 7 characters, so i runs from 0 to
    // 2 and gives 1, 128/255 and 0, with alpha left at 1; with 9 characters i = 3 reads alpha.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
      const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
      if (hi < 0 || lo < 0) return false;
      c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  float c[4] = {1, 1, 1, 1};
  if (v.is_array() && (v.size() == 3 || v.size() == 4) && ReadNumbers(v, v.size(), c)) {
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  return false;
}

void BindValue(Binding& b, const FieldInfo& f, void* address, const json& v, const std::string& label);

// {"ref": path}, {"resource": path}, with "type" for component references; null for none.
void BindReference(Binding& b, const FieldInfo& f, void* address, const json& v, const std::string& label) {
  if (v.is_null()) {
    static_cast<RefBase*>(address)->Assign(nullptr);
    return;
  }
  const bool isComponent = f.type == FieldType::ComponentRef;
  const char* form = isComponent ? "{\"ref\": path} or {\"resource\": path}, with an optional \"type\", or null"
                                 : "{\"ref\": path}, {\"resource\": path} or null";
  if (!v.is_object()) return b.Expected(label, f, form, v);
  RefRequest r;
  r.field = &f;
  r.address = address;
  r.owner = &b.owner;
  r.topField = &b.top;
  r.label = label;
  // Counts the ref and resource members. Exactly one must be given, so an empty object and one
  // holding both are refused after the loop.
  int targets = 0;
  for (const auto& [key, value] : v.items()) {
    if ((key == "ref" || key == "resource") && value.is_string()) {
      (key == "ref" ? r.path : r.resource) = value.get<std::string>();
      ++targets;
    } else if (key == "type" && isComponent && value.is_string()) {
      const std::string& typeName = value.get_ref<const std::string&>();
      r.componentType = TypeInfo::Find(typeName);
      if (!r.componentType) return b.Problem(label, f, fmt::format("unknown component type '{}'", typeName));
    } else {
      return b.Expected(label, f, form, v);
    }
  }
  if (targets != 1) return b.Expected(label, f, form, v);
  if (isComponent) {
    const TypeInfo* declared = f.refType ? f.refType() : nullptr;
    // Without a "type" member the field's declared type is used; with one, the named type must
    // satisfy IsA for the declared type. If the field declares none, any known type is accepted
    // and componentType may stay null.
    if (!r.componentType) r.componentType = declared;
    if (declared && !r.componentType->IsA(*declared))
      return b.Problem(label, f,
                       fmt::format("refers to a {}, which is not a {}", r.componentType->name(), declared->name()));
  }
  // Only queued: the field keeps its old value for now. The request holds raw pointers to the
  // field and its owner, so both must stay in place until it is resolved.
  b.refs.push_back(std::move(r));
}

void BindAsset(Binding& b, const FieldInfo& f, void* address, const json& v, const std::string& label) {
  if (v.is_null()) {
    f.assignAsset(address, nullptr);
    return;
  }
  if (!v.is_object() || v.size() != 1 || !v.contains("resource") || !v["resource"].is_string())
    return b.Expected(label, f, "{\"resource\": path} or null", v);
  const std::string& path = v["resource"].get_ref<const std::string&>();
  std::shared_ptr<const Asset> asset = Resources::LoadAsset(f.assetKind, path);
  if (!asset) return b.Problem(label, f, fmt::format("missing resource '{}' (a {})", path, f.assetKind));
  // assetKind chose what to load, but the field's own test decides whether it fits; a field
  // without such a test refuses the asset.
  if (!f.acceptsAsset || !f.acceptsAsset(*asset))
    return b.Problem(label, f, fmt::format("resource '{}' is not a {}", path, f.assetKind));
  f.assignAsset(address, std::move(asset));
}

// address must point to storage of the type that f.type names, since the cases cast it unchecked.
// Single values are converted first and written last, so a refused one leaves the old value in
// place. A list differs: it is resized before its elements are read.
void BindValue(Binding& b, const FieldInfo& f, void* address, const json& v, const std::string& label) {
  switch (f.type) {
    case FieldType::Bool:
      if (!v.is_boolean()) return b.Expected(label, f, "true or false", v);
      *static_cast<bool*>(address) = v.get<bool>();
      return;
    case FieldType::Int: {
      std::int32_t i = 0;
      if (!ReadInt32(v, i)) return b.Expected(label, f, "a 32-bit integer", v);
      *static_cast<std::int32_t*>(address) = i;
      return;
    }
    case FieldType::Float: {
      const double d = v.is_number() ? v.get<double>() : 0.0;
      if (!v.is_number() || !std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return b.Expected(label, f, "a number", v);
      *static_cast<float*>(address) = static_cast<float>(d);
      return;
    }
    case FieldType::String:
      if (!v.is_string()) return b.Expected(label, f, "a string", v);
      *static_cast<std::string*>(address) = v.get<std::string>();
      return;
    case FieldType::Vector2: {
      float x[2];
      if (!ReadNumbers(v, 2, x)) return b.Expected(label, f, "[x, y]", v);
      *static_cast<Vec2*>(address) = Vec2(x[0], x[1]);
      return;
    }
    case FieldType::Vector3: {
      float x[3];
      if (!ReadNumbers(v, 3, x)) return b.Expected(label, f, "[x, y, z]", v);
      *static_cast<Vec3*>(address) = Vec3(x[0], x[1], x[2]);
      return;
    }
    case FieldType::Rotation: {
      float x[3];
      if (!ReadNumbers(v, 3, x)) return b.Expected(label, f, "Euler degrees [x, y, z]", v);
      *static_cast<Quat*>(address) = EulerDegrees(Vec3(x[0], x[1], x[2]));
      return;
    }
    case FieldType::ColorRGBA: {
      Color c;
      if (!ReadColor(v, c)) return b.Expected(label, f, "[r, g, b], [r, g, b, a] or \"#RRGGBB[AA]\"", v);
      *static_cast<Color*>(address) = c;
      return;
    }
    case FieldType::Enum: {
      const EnumInfo* info = f.enumInfo;
      std::int32_t value = 0;
      if (v.is_string()) {
        const std::string& name = v.get_ref<const std::string&>();
        bool found = false;
        for (const auto& [n, x] : info->values)
          if (n == name) {
            value = x;
            found = true;
            break;
          }
        if (!found) return b.Problem(label, f, fmt::format("has no value named '{}'", name));
      } else if (ReadInt32(v, value)) {
        // A number must be one of the declared values, not merely an integer. With 0 and 1
        // declared, 1 and 1.0 are accepted and 2 is reported.
        bool declared = false;
        for (const auto& entry : info->values) declared = declared || entry.second == value;
        if (!declared) return b.Problem(label, f, fmt::format("has no value {}", value));
      } else {
        return b.Expected(label, f, "a value name or its number", v);
      }
      *static_cast<std::int32_t*>(address) = value;
      return;
    }
    case FieldType::ObjectRef:
    case FieldType::TransformRef:
    case FieldType::ComponentRef:
      return BindReference(b, f, address, v, label);
    case FieldType::Asset:
      return BindAsset(b, f, address, v, label);
    case FieldType::Custom: {
      CustomBinder binder;
      {
        // The binder is copied under the lock and called after its release, so one that registers
        // another binder or binds a nested custom value does not deadlock on this non-recursive
        // mutex.
        std::lock_guard lock(Customs().mutex);
        if (auto it = Customs().binders.find(f.custom->typeName); it != Customs().binders.end()) binder = it->second;
      }
      if (!binder) return b.Problem(label, f, fmt::format("no content binding for values of type '{}'", f.custom->typeName));
      std::string why;
      if (!binder(v, address, why)) return b.Problem(label, f, why);
      return;
    }
    case FieldType::List: {
      if (!v.is_array()) return b.Expected(label, f, "a list", v);
      // Sized once up front: element addresses handed to reference requests stay valid.
      f.list.resize(address, v.size());
      std::string element;  // one buffer for every element's label
      for (std::size_t i = 0; i < v.size(); ++i) {
        element.clear();
        fmt::format_to(std::back_inserter(element), "{}[{}]", label, i);
        // A bad element is reported under its own label and the loop goes on, so the list keeps
        // its full length and later elements still bind.
        BindValue(b, *f.element, f.list.at(address, i), v[i], element);
      }
      return;
    }
  }
}

}  // namespace

// refs and problems are appended to, not cleared, so one pair can collect the results of many
// fields.
void BindField(Component& c, const FieldInfo& f, const json& value, const std::string& label,
               std::vector<RefRequest>& refs, std::vector<FieldProblem>& problems) {
  Binding b{c, f, refs, problems};
  BindValue(b, f, f.address(c), value, label);
}

void RegisterCustomBinding(std::string typeName, CustomBinder binder) {
  std::lock_guard lock(Customs().mutex);
  // A second registration under the same name replaces the first.
  Customs().binders[std::move(typeName)] = std::move(binder);
}

namespace {

constexpr std::size_t kDescribeWidth = 40;

// Appends a compact rendering of v to out; false once out would pass kDescribeWidth. Containers
// are entered only while there is room, so the work and the depth of the walk stay within the
// width whatever the value holds.
bool AppendShort(const json& v, std::string& out) {
  // Each open list adds at least one character, so even a value nested as [[[[ and so on is left
  // after 41 brackets.
  if (out.size() > kDescribeWidth) return false;
  switch (v.type()) {
    case json::value_t::array: {
      out += '[';
      bool first = true;
      for (const json& e : v) {
        if (!first) out += ',';
        first = false;
        if (!AppendShort(e, out)) return false;
      }
      out += ']';
      break;
    }
    case json::value_t::object: {
      if (!v.empty()) return false;
      out += "{}";
      break;
    }
    case json::value_t::string: out += QuotedExcerpt(v.get_ref<const std::string&>(), kDescribeWidth); break;
    default: out += v.dump(); break;
  }
  return out.size() <= kDescribeWidth;
}

}  // namespace

std::string DescribeJson(const json& value) {
  switch (value.type()) {
    case json::value_t::object: return "an object";
    case json::value_t::array: {
      std::string s;
      // s may hold a cut-off piece when AppendShort gives up, so the count replaces it: [1,2,3] is
      // shown as it stands, while 500 numbers become "a list of 500".
      return AppendShort(value, s) ? s : "a list of " + std::to_string(value.size());
    }
    case json::value_t::null: return "null";
    case json::value_t::string: return QuotedExcerpt(value.get_ref<const std::string&>(), kDescribeWidth - 3);
    default: return value.dump();
  }
}

}  // namespace host
