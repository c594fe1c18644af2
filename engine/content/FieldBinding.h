#pragma once
// Editor-field binding: a JSON value of the content format written into a registered field of a
// component, by the field's FieldType (the value forms are listed in SceneFile.h). Plain values
// are written at once; references are handed back as requests, resolved once the file's whole
// tree exists.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Component;
class TypeInfo;
struct FieldInfo;

// A problem with one field value: the field's label in its file and what is wrong.
struct FieldProblem {
  std::string field;    // "components[1].fields.maxTime", "overrides[0].fields.targets[2]"
  std::string message;  // names the component type and the field
};

// A reference value waiting for its target: {"ref": path} inside the file or {"resource": path}.
struct RefRequest {
  const FieldInfo* field = nullptr;     // element info: ObjectRef, TransformRef or ComponentRef
  void* address = nullptr;              // the RefBase to point
  Component* owner = nullptr;           // the component holding it
  const FieldInfo* topField = nullptr;  // the component's own field (a list, for list elements)
  const TypeInfo* componentType = nullptr;  // ComponentRef: the type to look for on the target
  std::string path;
  std::string resource;
  std::string label;
};

// Binds value into field f of component c. Problems are appended (nothing is written for a bad
// value); references are appended to refs.
void BindField(Component& c, const FieldInfo& f, const nlohmann::json& value, const std::string& label,
               std::vector<RefRequest>& refs, std::vector<FieldProblem>& problems);

// Custom value types (FieldType::Custom) bind through a function registered under the type's
// CustomOps::typeName. It writes the value and returns true, or says what is wrong and returns
// false.
using CustomBinder = std::function<bool(const nlohmann::json& value, void* field, std::string& error)>;
void RegisterCustomBinding(std::string typeName, CustomBinder binder);

// A short rendering of a JSON value for messages ("\"yes\"", "[1,2]", "an object").
std::string DescribeJson(const nlohmann::json& value);

}  // namespace host
