/*
 * Builds object trees from JSON content: templates with a single root, scenes with a list of
 * roots, and the build list that names the scenes. Text is parsed first; a FileBuilder then walks
 * the document recursively, creating objects and components and queuing references, and resolves
 * those once the whole tree stands. Problems go into the caller's error list while the walk goes
 * on, so one load can report many; growth of that list is what fails a build and discards its
 * trees. The loading chain in TemplateCache is shared by nested loads and exposes cycles and
 * overlong chains.
 */
#include "engine/content/SceneFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <limits>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "engine/content/ContentJson.h"
#include "engine/content/FieldBinding.h"
#include "engine/content/TemplateCache.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeInfo.h"

namespace host {
namespace {

using nlohmann::json;
using Members = std::span<const std::string_view>;

// Pick returns values in the order of these names and BuildObject reads them by number, so the
// order matters: "components" is entry 6 and is read as m[6]. Moving a name means renumbering the
// reads.
constexpr std::string_view kObjectMembers[] = {"name",      "tag",        "layer",   "active",
                                               "static",    "transform",  "components", "children"};
// Also read by number, in BuildInstance: "name" is 1 and "overrides" is 7. An instance has no
// "components" member; listing one is reported as unknown.
constexpr std::string_view kInstanceMembers[] = {"template", "name",      "tag",       "layer",   "active",
                                                 "static",   "transform", "overrides", "children"};
constexpr std::string_view kComponentMembers[] = {"type", "enabled", "fields"};
// ApplyTransform relies on this order: 0 is set as position, 1 as rotation, 2 as scale.
constexpr std::string_view kTransformMembers[] = {"position", "rotation", "scale"};
constexpr std::string_view kCommonMembers[] = {"tag", "layer", "active", "static", "transform"};
// Used only to test membership, so the order here is free.
constexpr std::string_view kOverrideMembers[] = {"path", "component", "index",  "enabled", "fields",   "name",
                                                 "tag",  "layer",     "active", "static",  "transform"};
constexpr std::string_view kSceneMembers[] = {"scene", "objects"};
constexpr std::string_view kBuildListMembers[] = {"scenes"};
// Valid layers are 0 to 31. The error text in ApplyCommon spells that range out and has to change
// along with this.
constexpr int kLayers = 32;
// Deeper object trees than this are refused rather than risking the stack on hostile files.
constexpr int kMaxDepth = 200;
// Templates loading inside templates, each a file of its own: the same for chains of files.
constexpr std::size_t kMaxTemplateNesting = 32;

// An empty parent adds no slash: "" and "A" give "A", while "A" and "B" give "A/B".
std::string JoinPath(std::string_view parent, std::string_view name) {
  if (parent.empty()) return std::string(name);
  std::string out(parent);
  out += '/';
  out += name;
  return out;
}

// The object's names from the top of its tree down: how errors and reference paths name it.
std::string PathOf(const Object& o) {
  // Climbing yields the names leaf first, so they are gathered and then written in reverse: C, B,
  // A becomes "A/B/C".
  std::vector<const std::string*> names;
  for (const Transform* t = &o.transform(); t; t = t->parent()) names.push_back(&t->gameObject().name);
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += **it;
  }
  return out;
}

// Splits "A/B/C"; "" and "." are no segments. False for empty segments ("A//B", "/A", "A/").
bool SplitPath(std::string_view path, std::vector<std::string_view>& out) {
  // Cleared on entry so callers can reuse one buffer. The segments are views into path, which must
  // outlive them; after a false return, out may hold the segments before the bad one.
  out.clear();
  if (path.empty() || path == ".") return true;
  std::size_t start = 0;
  for (;;) {
    // For "A/B" the first pass pushes "A" and moves start to 2; the next slash is not found, so
    // end becomes the size, 3, and "B" ends the loop. For "A/" start reaches the size, end equals
    // start, and the path is refused.
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end == start) return false;
    out.push_back(path.substr(start, end - start));
    if (end == path.size()) return true;
    start = end + 1;
  }
}

// Finding an object by names, one child level per segment.
struct Walk {
  Object* found = nullptr;
  // Views the text the path was split from, so a Walk must not outlive that string.
  std::string_view failedAt;  // the segment that matched nothing, or more than one
  bool ambiguous = false;
};

// Children by name, indexed once per parent on first use, so resolving many paths through an
// object with many children stays linear. Valid while no name under an indexed parent changes;
// Forget a parent before renaming one of its children.
class ChildIndex {
 public:
  // The one child of parent named name (the file's roots when parent is none); none when no
  // child or more than one has the name, ambiguous telling which.
  Object* Find(Object* parent, std::string_view name, bool& ambiguous, const std::vector<Object*>& roots) {
    // Only the first lookup under a parent fills its table. Children added after that are not
    // seen, so the tree below a parent has to be complete before it is searched.
    const auto made = index_.try_emplace(parent);
    auto& byName = made.first->second;
    if (made.second) {
      // The entry starts at 0 and is raised whether it is new or already there. Two children named
      // "A" leave the first one with a count of 2, which Find reports as ambiguous instead of
      // picking one.
      auto add = [&](Object& o) { ++byName.try_emplace(o.name, Entry{&o, 0}).first->second.count; };
      if (parent) {
        for (Transform* c : parent->transform().children()) add(c->gameObject());
      } else {
        for (Object* r : roots) add(*r);
      }
    }
    const auto found = byName.find(std::string(name));
    ambiguous = found != byName.end() && found->second.count > 1;
    return found != byName.end() && found->second.count == 1 ? found->second.first : nullptr;
  }
  // Drops the parent's whole table, so the next Find rebuilds it from the current names. None as
  // parent drops the table of the roots.
  void Forget(Object* parent) { index_.erase(parent); }

 private:
  struct Entry {
    Object* first;
    int count;
  };
  std::unordered_map<Object*, std::unordered_map<std::string, Entry>> index_;
};

// Segments before first count as already matched. When none remain, the start object itself is the
// result, which is how an empty path means "this object". The empty roots list passed to Find is
// never read, since at is never null.
Walk WalkDown(Object& from, const std::vector<std::string_view>& segs, std::size_t first, ChildIndex& index) {
  Object* at = &from;
  for (std::size_t i = first; i < segs.size(); ++i) {
    bool ambiguous = false;
    Object* next = index.Find(at, segs[i], ambiguous, {});
    if (!next) return Walk{nullptr, segs[i], ambiguous};
    at = next;
  }
  return Walk{at, {}, false};
}

// nlohmann keeps the last of duplicate members silently; content with two "fields" is a mistake
// worth naming, so the parse hands them back as problems.
struct ParseResult {
  json doc;
  std::vector<std::string> problems;
};

// Only malformed text gives nullopt, with the reason in why. Duplicate members still give a
// document; the callers add the problems to their errors, and that makes the load fail later.
std::optional<ParseResult> ParseContentJson(std::string_view text, std::string& why) {
  std::optional<ParsedJson> parsed = ParseJsonGuarded(text, why);
  if (!parsed) {
    why = "malformed JSON: " + why;
    return std::nullopt;
  }
  return ParseResult{std::move(parsed->doc), DuplicateMessages(*parsed)};
}

// Where an object stands in its list ("children[3]", "objects[0]"; nothing for a file's root),
// put into words only for a problem.
struct Where {
  // Not owned: the callers pass string literals.
  const char* list = nullptr;
  std::size_t index = 0;
  bool empty() const { return list == nullptr; }
  std::string Text() const { return list ? fmt::format("{}[{}]", list, index) : std::string(); }
};

// One file being built: its objects, the references waiting for them, its problems.
class FileBuilder {
 public:
  // The error list belongs to the caller and is also handed to the templates loaded from here, so
  // it must outlive the builder.
  FileBuilder(std::string file, std::string selfKey, Scene& scene, std::vector<ContentError>& errors)
      : file_(std::move(file)), selfKey_(std::move(selfKey)), scene_(scene), errors_(errors) {}

  const std::vector<Object*>& roots() const { return roots_; }

  void Error(std::string objectPath, std::string field, std::string message) {
    errors_.push_back({file_, std::move(objectPath), std::move(field), std::move(message)});
  }

  // Returns none, with the error already filed, when the node cannot be made. Callers ignore that
  // result, so the node's siblings are still built and checked.
  Object* BuildNode(const json& j, Transform* parent, const std::string& parentPath, Where where) {
    if (!j.is_object()) {
      Error(parentPath, where.Text(), fmt::format("an object must be a JSON object, got {}", DescribeJson(j)));
      return nullptr;
    }
    // depth_ counts the nodes being built around this one, so 200 levels pass and the 201st is
    // refused along with everything below it. The count is per builder: a template loaded on the
    // way is measured by its own.
    if (depth_ >= kMaxDepth) {
      Error(parentPath, where.Text(), fmt::format("objects nest deeper than {} levels", kMaxDepth));
      return nullptr;
    }
    ++depth_;
    Object* o = j.contains("template") ? BuildInstance(j, parent, parentPath, where)
                                       : BuildObject(j, parent, parentPath, where);
    --depth_;
    return o;
  }

  // Call this after the last BuildNode: paths are matched against the final names, and children_
  // indexes a parent only once. A reference that fails is reported and skipped, and the rest are
  // still resolved.
  void ResolveReferences() {
    std::vector<std::string_view> segs;
    for (const RefRequest& r : refs_) {
      // A request with a resource refers to a template's root; one without follows a path inside
      // this file.
      Object* target = r.resource.empty() ? ResolvePath(r, segs) : ResolveResource(r);
      if (!target) continue;
      Trackable* handle = target;
      // The target found is an object, but the field's type decides what is stored: the object,
      // its transform, or its first component that is of the wanted type. IsA lets a field of a
      // base type accept a derived component.
      if (r.field->type == FieldType::TransformRef) {
        handle = &target->transform();
      } else if (r.field->type == FieldType::ComponentRef) {
        handle = nullptr;
        for (const auto& c : target->components())
          if (c->Type().IsA(*r.componentType)) {
            handle = c.get();
            break;
          }
        if (!handle) {
          RefError(r, fmt::format("'{}' has no {} to refer to", r.resource.empty() ? r.path : r.resource,
                                  r.componentType->name()));
          continue;
        }
      }
      static_cast<RefBase*>(r.address)->Assign(handle);
    }
    refs_.clear();
  }

 private:
  // A bad part costs only itself: a missing name gets a placeholder and a bad component is
  // skipped, so the rest of the subtree is still checked. The filed error fails the build in the
  // end.
  Object* BuildObject(const json& j, Transform* parent, const std::string& parentPath, Where where) {
    std::vector<const std::string*> unknown;
    // name, tag, layer, active, static, transform, components, children
    const auto m = Pick(j, kObjectMembers, unknown);
    std::string name;
    if (m[0] && m[0]->is_string()) {
      name = m[0]->get_ref<const std::string&>();
    } else {
      Error(parentPath, where.empty() ? "name" : where.Text() + ".name", "an object needs a \"name\" (a string)");
      // The position stands in for the name so that later errors below this object can still be
      // located: the third child without a name is shown as "children[2]".
      name = where.empty() ? "(unnamed)" : where.Text();
    }
    // Attached straight away, so that the object can be reached from roots_ and is freed with them
    // if the build fails.
    Object* o = Attach(scene_.CreateObject(name), parent);
    const std::string path = JoinPath(parentPath, name);
    ReportUnknown(unknown, path, {});
    ApplyCommon(*o, Common{m[1], m[2], m[3], m[4], m[5]}, path, "");
    if (const json* components = m[6]) {
      if (!components->is_array()) {
        Error(path, "components", fmt::format("expects a list of components, got {}", DescribeJson(*components)));
      } else {
        for (std::size_t i = 0; i < components->size(); ++i) BuildComponent(*o, (*components)[i], i, path);
      }
    }
    BuildChildren(*o, m[7], path);
    return o;
  }

  // The order is clone, own members, overrides, added children, and the later step wins: an
  // override without a path targets the root and replaces a tag given on the instance itself.
  // Overrides cannot reach the added children, which do not exist yet. Expects j to have
  // "template", as BuildNode has checked; reading an absent member of a const json is undefined.
  Object* BuildInstance(const json& j, Transform* parent, const std::string& parentPath, Where where) {
    const json& t = j["template"];
    if (!t.is_string() || t.get_ref<const std::string&>().empty()) {
      Error(parentPath, where.empty() ? "template" : where.Text() + ".template",
            fmt::format("expects a template path, got {}", DescribeJson(t)));
      return nullptr;
    }
    const std::string& templatePath = t.get_ref<const std::string&>();
    std::vector<const std::string*> unknown;
    // template, name, tag, layer, active, static, transform, overrides, children
    const auto m = Pick(j, kInstanceMembers, unknown);
    const json* nameValue = m[1];
    const bool renamed = nameValue && nameValue->is_string();
    // Errors need a name before the root exists, so the last part of the template path serves:
    // "props/Crate" gives "Crate". Without a slash rfind returns npos, npos + 1 wraps to 0, and
    // the whole path is used.
    const std::string shownName =
        renamed ? nameValue->get<std::string>() : templatePath.substr(templatePath.rfind('/') + 1);
    const std::string givenPath = JoinPath(parentPath, shownName);
    ReportUnknown(unknown, givenPath, {});
    // The template's own problems land in the same list; the error added below ties them to the
    // instance that asked for it.
    Object* source = Resources::LoadTemplate(templatePath, errors_);
    if (!source) {
      Error(givenPath, "template", fmt::format("missing resource: template '{}' could not be loaded", templatePath));
      return nullptr;
    }
    // The loaded template stays a pattern: members and overrides are applied to the copy, so other
    // instances do not see them.
    Object* root = Attach(CloneTree(*source), parent);
    if (renamed) root->name = shownName;
    else if (nameValue) Error(givenPath, "name", fmt::format("expects a string, got {}", DescribeJson(*nameValue)));
    const std::string path = JoinPath(parentPath, root->name);
    ApplyCommon(*root, Common{m[2], m[3], m[4], m[5], m[6]}, path, "");
    if (const json* overrides = m[7]) {
      if (!overrides->is_array()) {
        Error(path, "overrides", fmt::format("expects a list of overrides, got {}", DescribeJson(*overrides)));
      } else {
        // Shared by the overrides of this instance only. It must not live on past them, because
        // BuildChildren adds children that its tables would not know.
        ChildIndex index;
        for (std::size_t i = 0; i < overrides->size(); ++i) ApplyOverride(*root, (*overrides)[i], i, templatePath, index);
      }
    }
    // The path is worked out again because an override may have renamed the root since path was
    // made.
    BuildChildren(*root, m[8], PathOf(*root));
    return root;
  }

  // Roots are kept in file order; reference lookup, the returned template root and the cleanup
  // after a failure all work from this list.
  Object* Attach(Object* o, Transform* parent) {
    if (parent) o->transform().SetParent(parent, false);
    else roots_.push_back(o);
    return o;
  }

  void BuildChildren(Object& o, const json* children, const std::string& path) {
    if (!children) return;
    if (!children->is_array()) {
      Error(path, "children", fmt::format("expects a list of objects, got {}", DescribeJson(*children)));
      return;
    }
    for (std::size_t i = 0; i < children->size(); ++i)
      BuildNode((*children)[i], &o.transform(), path, Where{"children", i});
  }

  // Without a usable type there is no component, so "enabled" and "fields" go unchecked. A bad
  // "enabled" alone does not keep the fields from being bound.
  void BuildComponent(Object& o, const json& cj, std::size_t index, const std::string& path) {
    const std::string label = fmt::format("components[{}]", index);
    if (!cj.is_object()) {
      Error(path, label, fmt::format("a component must be a JSON object, got {}", DescribeJson(cj)));
      return;
    }
    std::vector<const std::string*> unknown;
    const auto m = Pick(cj, kComponentMembers, unknown);  // type, enabled, fields
    ReportUnknown(unknown, path, label);
    const TypeInfo* type = TypeNamed(m[0], path, label, false);
    if (!type) return;
    Component* c = o.AddComponent(*type);
    if (const json* enabled = m[1]) {
      if (enabled->is_boolean()) c->SetEnabled(enabled->get<bool>());
      else Error(path, label + ".enabled", fmt::format("{}: expects true or false, got {}", type->name(), DescribeJson(*enabled)));
    }
    if (m[2]) BindFields(*c, *m[2], path, label, false);
  }

  // allowAbstract: for finding components of a base type, not for creating one.
  const TypeInfo* FindType(const json& j, const char* member, const std::string& path, const std::string& label,
                           bool allowAbstract) {
    // The label is used as given, unlike in TypeNamed: the caller has already put the member's
    // name into it, as in "overrides[0].component".
    auto it = j.find(member);
    return TypeFrom(it == j.end() ? nullptr : &*it, path, label, allowAbstract);
  }

  // The component's "type" (a component's label given: its errors are labelled label.type).
  const TypeInfo* TypeNamed(const json* value, const std::string& path, const std::string& label, bool allowAbstract) {
    if (value && value->is_string()) {
      // The common case needs no label.
      const TypeInfo* type = TypeInfo::Find(value->get_ref<const std::string&>());
      // Anything but a usable type falls through to TypeFrom, which repeats the lookup in order to
      // word the error.
      if (type && (allowAbstract || !type->abstract())) return type;
    }
    return TypeFrom(value, path, label + ".type", allowAbstract);
  }

  const TypeInfo* TypeFrom(const json* value, const std::string& path, const std::string& label, bool allowAbstract) {
    // An absent member arrives as null and gets the same message as a value of the wrong kind.
    if (!value || !value->is_string()) {
      Error(path, label, "expects the name of a component type");
      return nullptr;
    }
    const std::string& name = value->get_ref<const std::string&>();
    const TypeInfo* type = TypeInfo::Find(name);
    if (!type) {
      Error(path, label, fmt::format("unknown component type '{}'", name));
      return nullptr;
    }
    if (type->abstract() && !allowAbstract) {
      Error(path, label, fmt::format("component type '{}' is abstract and cannot be created", name));
      return nullptr;
    }
    return type;
  }

  // replace: the values overwrite earlier ones of this file (overrides), so references still
  // waiting for those earlier values are dropped first.
  // label: the component's or the override's ("components[1]"); the fields are label.fields.
  void BindFields(Component& c, const json& fields, const std::string& path, const std::string& label, bool replace) {
    if (!fields.is_object()) {
      Error(path, label + ".fields", fmt::format("{}: expects an object of field values, got {}", c.Type().name(), DescribeJson(fields)));
      return;
    }
    std::vector<FieldProblem> problems;
    std::string fieldLabel;  // one buffer for every field's label
    // Each field stands alone: an unknown name or a bad value is reported and the remaining fields
    // are still bound.
    for (const auto& [key, value] : fields.items()) {
      fieldLabel.assign(label).append(".fields.").append(key);
      const FieldInfo* f = c.Type().FindField(key);
      if (!f) {
        Error(path, fieldLabel, fmt::format("{} has no field '{}'", c.Type().name(), key));
        continue;
      }
      // Two overrides may set the same field. If the second value asks for no reference, a request
      // left by the first would still be resolved at the end and bring the old target back.
      if (replace)
        refs_.erase(std::remove_if(refs_.begin(), refs_.end(),
                                   [&](const RefRequest& r) { return r.owner == &c && r.topField == f; }),
                    refs_.end());
      // The list is reused for every field; without this, problems of an earlier field would be
      // reported again under the next.
      problems.clear();
      BindField(c, *f, value, fieldLabel, refs_, problems);
      for (FieldProblem& p : problems) Error(path, std::move(p.field), std::move(p.message));
    }
  }

  // The members of an object of the file by name, found in one walk over them (most objects have
  // few): values[i] is the member names[i], or none; the members of no such name go to unknown.
  template <std::size_t N>
  static std::array<const json*, N> Pick(const json& j, const std::string_view (&names)[N],
                                         std::vector<const std::string*>& unknown) {
    // Starts as all null, so a name the file does not give reads as none. The pointers, like the
    // keys in unknown, lead into j and hold only while the document lives. j must be an object,
    // since iterators over other values have no key().
    std::array<const json*, N> values{};
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const auto known = std::find(std::begin(names), std::end(names), key);
      if (known == std::end(names)) unknown.push_back(&key);
      else values[static_cast<std::size_t>(known - std::begin(names))] = &*it;
    }
    return values;
  }

  // owner: the label of what holds the members ("components[2]"), or none for an object's own.
  void ReportUnknown(const std::vector<const std::string*>& unknown, const std::string& path, std::string_view owner) {
    // With an owner the label reads "components[2].colour"; without one it is the bare key.
    for (const std::string* key : unknown)
      Error(path, owner.empty() ? *key : fmt::format("{}.{}", owner, *key), fmt::format("unknown member \"{}\"", *key));
  }

  // For overrides, whose members are looked up by name rather than through Pick. It only reports;
  // the known members are still applied.
  void CheckMembers(const json& j, Members allowed, const std::string& path, const std::string& prefix) {
    for (const auto& [key, value] : j.items())
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        Error(path, prefix + key, fmt::format("unknown member \"{}\"", key));
  }

  // tag, layer, active, static and transform: on objects, instance roots and overrides alike.
  struct Common {
    // CommonOf, BuildObject and BuildInstance fill these by position, so the order must stay that
    // of kCommonMembers. Null means the file does not give the member.
    const json *tag = nullptr, *layer = nullptr, *active = nullptr, *isStatic = nullptr, *transform = nullptr;
  };

  static Common CommonOf(const json& j) {
    // Not reported: an override has further members, and CheckMembers has already judged them.
    std::vector<const std::string*> others;
    const auto m = Pick(j, kCommonMembers, others);
    return Common{m[0], m[1], m[2], m[3], m[4]};
  }

  // A member that is absent or bad leaves the object's present value, which on an instance is the
  // one from the template. prefix ends in a dot when it is not empty, so "overrides[0]." and "tag"
  // make the label "overrides[0].tag".
  void ApplyCommon(Object& o, const Common& common, const std::string& path, const std::string& prefix) {
    const auto& [tag, layer, active, isStatic, transform] = common;
    if (tag) {
      if (tag->is_string()) o.tag = tag->get_ref<const std::string&>();
      else Error(path, prefix + "tag", fmt::format("expects a string, got {}", DescribeJson(*tag)));
    }
    // The range is tested on 64 bits before narrowing; as an int, 4294967296 could wrap to 0 and
    // pass for a layer. A number written as 3.0 is a float to the parser and is refused.
    if (layer) {
      if (layer->is_number_integer() && layer->get<std::int64_t>() >= 0 && layer->get<std::int64_t>() < kLayers)
        o.layer = static_cast<int>(layer->get<std::int64_t>());
      else Error(path, prefix + "layer", fmt::format("expects a layer 0..31, got {}", DescribeJson(*layer)));
    }
    if (active) {
      if (active->is_boolean()) o.SetActive(active->get<bool>());
      else Error(path, prefix + "active", fmt::format("expects true or false, got {}", DescribeJson(*active)));
    }
    if (isStatic) {
      if (isStatic->is_boolean()) o.isStatic = isStatic->get<bool>();
      else Error(path, prefix + "static", fmt::format("expects true or false, got {}", DescribeJson(*isStatic)));
    }
    if (transform) ApplyTransform(o, *transform, path, prefix);
  }

  void ApplyTransform(Object& o, const json& tr, const std::string& path, const std::string& prefix) {
    if (!tr.is_object()) {
      Error(path, prefix + "transform",
            fmt::format("expects an object with position, rotation, scale; got {}", DescribeJson(tr)));
      return;
    }
    const json* members[3] = {nullptr, nullptr, nullptr};  // position, rotation, scale
    for (auto it = tr.begin(); it != tr.end(); ++it) {
      const std::string& key = it.key();
      const auto known = std::find(std::begin(kTransformMembers), std::end(kTransformMembers), key);
      if (known == std::end(kTransformMembers)) {
        Error(path, prefix + "transform." + key, fmt::format("unknown member \"{}\"", key));
        continue;
      }
      members[known - std::begin(kTransformMembers)] = &*it;
    }
    Transform& t = o.transform();
    // Set in this fixed order whatever the order in the file. Members not given are left alone: an
    // instance with only "position" keeps the rotation and scale of its template.
    for (int m = 0; m < 3; ++m) {
      if (!members[m]) continue;
      Vec3 v;
      if (!ReadVec3(*members[m], v)) {
        Error(path, fmt::format("{}transform.{}", prefix, kTransformMembers[m]),
              fmt::format("expects [x, y, z], got {}", DescribeJson(*members[m])));
        continue;
      }
      if (m == 0) t.SetLocalPosition(v);
      else if (m == 1) t.SetLocalEulerAngles(v);
      else t.SetLocalScale(v);
    }
  }

  static bool ReadVec3(const json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    // out may be partly written when a later number fails; the caller reads into a fresh vector
    // and drops it on false.
    for (int i = 0; i < 3; ++i) {
      const json& x = j[static_cast<std::size_t>(i)];
      if (!x.is_number()) return false;
      const double d = x.get<double>();
      // 1e39 fits a double but not a float, whose largest value is about 3.4e38, and casting it
      // would be undefined. The negated comparison refuses NaN as well.
      if (!(std::fabs(d) <= std::numeric_limits<float>::max())) return false;
      out[i] = static_cast<float>(d);
    }
    return true;
  }

  // Finds the object first, then handles the component part, then the name and the common members.
  // A bad path, type or index, or a component that is not there, abandons the whole override; a
  // bad value for "enabled" or "name" skips only that member.
  void ApplyOverride(Object& root, const json& ov, std::size_t index, const std::string& templatePath,
                     ChildIndex& children) {
    const std::string label = fmt::format("overrides[{}]", index);
    const std::string rootPath = PathOf(root);
    if (!ov.is_object()) {
      Error(rootPath, label, fmt::format("an override must be a JSON object, got {}", DescribeJson(ov)));
      return;
    }
    CheckMembers(ov, kOverrideMembers, rootPath, label + ".");
    // Stays empty when no "path" is given, which makes the instance's root the target. The
    // segments and failedAt view this string, so it must not change while they are in use.
    std::string relative;
    if (auto it = ov.find("path"); it != ov.end()) {
      if (!it->is_string()) {
        Error(rootPath, label + ".path", fmt::format("expects a path, got {}", DescribeJson(*it)));
        return;
      }
      relative = it->get<std::string>();
    }
    std::vector<std::string_view> segs;
    if (!SplitPath(relative, segs)) {
      Error(rootPath, label + ".path", fmt::format("'{}' is not a path of object names", relative));
      return;
    }
    const Walk w = WalkDown(root, segs, 0, children);
    if (!w.found) {
      Error(rootPath, label + ".path",
            w.ambiguous ? fmt::format("'{}' is ambiguous: more than one object is named '{}'", relative, w.failedAt)
                        : fmt::format("no object '{}' in this instance of '{}'", relative, templatePath));
      return;
    }
    Object& target = *w.found;
    // Taken before any renaming below, so this override's errors name the object as it was found.
    const std::string path = PathOf(target);
    if (ov.contains("component")) {
      const TypeInfo* type = FindType(ov, "component", path, label + ".component", true);
      if (!type) return;
      std::int64_t nth = 0;
      if (auto it = ov.find("index"); it != ov.end()) {
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0) {
          Error(path, label + ".index", fmt::format("expects a component index 0, 1, ...; got {}", DescribeJson(*it)));
          return;
        }
        nth = it->get<std::int64_t>();
      }
      Component* c = nullptr;
      // Counts only the components of the wanted type, since && skips the increment on a mismatch.
      // On an object with A, B, A and type A, index 1 picks the third component.
      std::int64_t seen = 0;
      for (const auto& owned : target.components())
        if (owned->Type().IsA(*type) && seen++ == nth) {
          c = owned.get();
          break;
        }
      if (!c) {
        Error(path, label + ".component",
              nth == 0 ? fmt::format("'{}' has no {}", path, type->name())
                       : fmt::format("'{}' has no {} number {} (counting from 0)", path, type->name(), nth));
        return;
      }
      if (auto it = ov.find("enabled"); it != ov.end()) {
        if (it->is_boolean()) c->SetEnabled(it->get<bool>());
        else Error(path, label + ".enabled", fmt::format("expects true or false, got {}", DescribeJson(*it)));
      }
      if (auto it = ov.find("fields"); it != ov.end()) BindFields(*c, *it, path, label, true);
    } else if (ov.contains("fields") || ov.contains("enabled") || ov.contains("index")) {
      Error(path, label, "\"fields\", \"enabled\" and \"index\" override a component: name it with \"component\"");
    }
    if (auto it = ov.find("name"); it != ov.end()) {
      if (it->is_string()) {
        // The index still lists the old name. Once it is forgotten, later overrides in the list
        // find the object under its new name: after "A" becomes "B", they must say "B".
        children.Forget(target.transform().parent() ? &target.transform().parent()->gameObject() : nullptr);
        target.name = it->get<std::string>();
      } else {
        Error(path, label + ".name", fmt::format("expects a string, got {}", DescribeJson(*it)));
      }
    }
    // Runs for component overrides too, so one entry can change both a component and the object
    // that holds it.
    ApplyCommon(target, CommonOf(ov), path, label + ".");
  }

  // A deep copy of a template into this file's scene, with no lifecycle: the scene is not live.
  Object* CloneTree(const Object& source) { return scene_.runtime()->CloneTree(source, scene_); }

  // Problems of a reference name the component type and field it is in; the owner's path is
  // worked out only then.
  void RefError(const RefRequest& r, const std::string& what) {
    Error(PathOf(r.owner->gameObject()), r.label, fmt::format("{}.{}: {}", r.owner->Type().name(), r.topField->name, what));
  }

  Object* ResolveResource(const RefRequest& r) {
    const std::string key = TemplateCache::Key(r.resource);
    // Must come before the test of the loading chain: this file's own key is still on that chain
    // while references resolve, so a template referring to itself would otherwise be refused.
    if (key == selfKey_ && !roots_.empty()) return roots_.front();
    const auto& loading = TemplateCache::Loading();
    if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
      RefError(r, fmt::format("template '{}' is still being loaded around this file; a template cannot refer to "
                              "one that contains it",
                              r.resource));
      return nullptr;
    }
    Object* root = Resources::LoadTemplate(r.resource, errors_);
    if (!root) RefError(r, fmt::format("missing resource: template '{}'", r.resource));
    return root;
  }

  // A path in a template starts at its one root, whether or not it names it. A path in a scene
  // must begin with the name of a root, as there are several to choose from. Problems are reported
  // here, except that a template whose root could not be built returns quietly, its error being
  // filed already.
  Object* ResolvePath(const RefRequest& r, std::vector<std::string_view>& segs) {
    const std::string& path = r.path;
    if (!SplitPath(path, segs)) {
      RefError(r, fmt::format("'{}' is not a path of object names", path));
      return nullptr;
    }
    Walk w;
    if (!selfKey_.empty()) {
      // A template: its one root, whose name may lead the path.
      if (roots_.empty()) return nullptr;
      Object& root = *roots_.front();
      if (segs.empty()) return &root;
      // With a root "Lamp", both "Lamp/Bulb" and "Bulb" reach its child Bulb. If the first reading
      // finds nothing, "Lamp" is tried as a child with the root's name. An ambiguous first reading
      // is not retried, and when both fail the error quotes the first.
      if (segs[0] == root.name) {
        w = WalkDown(root, segs, 1, children_);
        if (!w.found && !w.ambiguous) {
          const Walk below = WalkDown(root, segs, 0, children_);
          if (below.found || below.ambiguous) w = below;
        }
      } else {
        w = WalkDown(root, segs, 0, children_);
      }
    } else if (segs.empty()) {
      RefError(r, "a scene has no single root; name the object");
      return nullptr;
    } else {
      bool ambiguous = false;
      // None as parent selects the roots, so two roots of the same name are ambiguous just as two
      // siblings are.
      Object* top = children_.Find(nullptr, segs[0], ambiguous, roots_);
      if (top) w = WalkDown(*top, segs, 1, children_);
      else w = Walk{nullptr, segs[0], ambiguous};
    }
    if (w.found) return w.found;
    RefError(r, w.ambiguous ? fmt::format("reference '{}' is ambiguous: more than one object is named '{}'", path,
                                          w.failedAt)
                            : fmt::format("dangling reference: no object '{}' in this file (nothing named '{}')", path,
                                          w.failedAt));
    return nullptr;
  }

  std::string file_;
  std::string selfKey_;  // the template's key; empty for a scene file
  Scene& scene_;
  std::vector<ContentError>& errors_;
  std::vector<Object*> roots_;
  // Filled while fields are bound and emptied by ResolveReferences. The requests point at
  // components of the trees under construction, so those must stay alive until then.
  std::vector<RefRequest> refs_;
  ChildIndex children_;  // for references, which resolve once the tree is final
  int depth_ = 0;
};

// A content file's text, or an error naming the file.
std::optional<std::string> ReadContent(const std::string& file, std::vector<ContentError>& errors, const char* what) {
  const std::optional<std::filesystem::path> found = Resources::ContentFile(file);
  std::string why;
  // The reader checks that it is a file; asking the file system first would ask twice.
  std::optional<std::string> text = found ? Resources::ReadFile(*found, why) : std::nullopt;
  std::error_code ec;
  // Asked only after a failed read, to tell a missing file from one that exists but could not be
  // read; the second error carries the reader's reason. The error_code form keeps a file system
  // failure from throwing.
  if (!text && (!found || !std::filesystem::is_regular_file(*found, ec))) {
    errors.push_back({file, "", "", fmt::format("missing resource: no {} file '{}' under the content folder '{}'", what,
                                                file, Resources::Root().string())});
    return std::nullopt;
  }
  if (!text) errors.push_back({file, "", "", fmt::format("the {} file could not be read: {}", what, why)});
  return text;
}

// Each build starts with this. Besides keeping live scenes untouched, it makes sure that the scene
// has a runtime, which CloneTree uses later without asking.
bool CanBuildInto(Scene& scene, const std::string& file, std::vector<ContentError>& errors) {
  if (scene.live()) {
    errors.push_back({file, "", "", fmt::format("cannot build into the live scene '{}'", scene.name())});
    return false;
  }
  if (!Runtime::Current() || scene.runtime() != Runtime::Current()) {
    errors.push_back({file, "", "", "the scene to build into belongs to no current runtime"});
    return false;
  }
  return true;
}

Object* BuildTemplateText(std::string_view text, const std::string& file, const std::string& key, Scene& scene,
                          std::vector<ContentError>& errors) {
  if (!CanBuildInto(scene, file, errors)) return nullptr;
  std::string why;
  std::optional<ParseResult> parsed = ParseContentJson(text, why);
  if (!parsed) {
    errors.push_back({file, "", "", why});
    return nullptr;
  }
  // Taken before the duplicate members are added, so they fail the build, while errors the caller
  // already had do not.
  const std::size_t before = errors.size();
  for (std::string& p : parsed->problems) errors.push_back({file, "", "", std::move(p)});
  // The chain holds the files being loaded around this one, a scene file included. With 32 of them
  // waiting, this one would be the 33rd and is refused.
  if (TemplateCache::Loading().size() >= kMaxTemplateNesting) {
    errors.push_back({file, "", "", fmt::format("templates nest deeper than {} files", kMaxTemplateNesting)});
    return nullptr;
  }
  // BuildTemplate makes the same test before it reads the file, but BuildTemplateFromText arrives
  // here without it. A successful Enter must be matched by the Leave below.
  if (!TemplateCache::Enter(key)) {
    std::string chain;
    for (const std::string& k : TemplateCache::Loading()) chain += k + " -> ";
    errors.push_back({file, "", "", fmt::format("template cycle: {}{}", chain, key)});
    return nullptr;
  }
  FileBuilder b(file, key, scene, errors);
  b.BuildNode(parsed->doc, nullptr, "", Where{});
  // Done before Leave on purpose of the chain: a template loaded by a reference that refers back
  // to this one is then recognised as a loop and not loaded again.
  b.ResolveReferences();
  TemplateCache::Leave();
  // A single new error, even an unknown member, is enough to reject the template. The half-built
  // tree is then freed, so the scene keeps nothing of it.
  if (errors.size() == before && !b.roots().empty()) return b.roots().front();
  DiscardTrees(b.roots());
  return nullptr;
}

}  // namespace

Object* BuildTemplate(std::string_view path, Scene& scene, std::vector<ContentError>& errors) {
  const std::string key = TemplateCache::Key(path);
  const std::string file = TemplateCache::FileOf(key);
  const auto& loading = TemplateCache::Loading();
  // Caught before the file is read. With A loading B and B asking for A, the message lists the
  // chain as A -> B -> A.
  if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
    std::string chain;
    for (const std::string& k : loading) chain += k + " -> ";
    errors.push_back({file, "", "", fmt::format("template cycle: {}{}", chain, key)});
    return nullptr;
  }
  std::optional<std::string> text = ReadContent(file, errors, "template");
  if (!text) return nullptr;
  return BuildTemplateText(*text, file, key, scene, errors);
}

Object* BuildTemplateFromText(std::string_view text, std::string_view file, Scene& scene,
                              std::vector<ContentError>& errors) {
  // file names the text in errors and also gives its key, so a reference to that path from within
  // the text means the text's own root.
  return BuildTemplateText(text, std::string(file), TemplateCache::Key(file), scene, errors);
}

// A wrong name or unknown member is noted and the objects are still built, so that their problems
// show up in the same run; only unusable text or a missing object list stops early. An empty
// expectedName accepts whatever name the file gives.
bool BuildScene(std::string_view path, Scene& scene, std::vector<ContentError>& errors, std::string_view expectedName) {
  const std::string key = TemplateCache::Key(path);
  const std::string file = TemplateCache::FileOf(key);
  const std::size_t before = errors.size();
  if (!CanBuildInto(scene, file, errors)) return false;
  std::optional<std::string> text = ReadContent(file, errors, "scene");
  if (!text) return false;
  std::string why;
  std::optional<ParseResult> parsed = ParseContentJson(*text, why);
  if (!parsed) {
    errors.push_back({file, "", "", why});
    return false;
  }
  for (std::string& p : parsed->problems) errors.push_back({file, "", "", std::move(p)});
  const json& doc = parsed->doc;
  if (!doc.is_object()) {
    errors.push_back({file, "", "", "a scene file is an object: {\"scene\": name, \"objects\": [...]}"});
    return false;
  }
  for (const auto& [k, v] : doc.items())
    if (std::find(std::begin(kSceneMembers), std::end(kSceneMembers), k) == std::end(kSceneMembers))
      errors.push_back({file, "", k, fmt::format("unknown member \"{}\"", k)});
  auto nameIt = doc.find("scene");
  if (nameIt == doc.end() || !nameIt->is_string())
    errors.push_back({file, "", "scene", "a scene file names its scene: \"scene\": \"Name\""});
  else if (!expectedName.empty() && nameIt->get_ref<const std::string&>() != expectedName)
    errors.push_back({file, "", "scene",
                      fmt::format("the file holds scene '{}' but is loaded as '{}'", nameIt->get<std::string>(),
                                  expectedName)});
  auto objects = doc.find("objects");
  if (objects == doc.end() || !objects->is_array()) {
    errors.push_back({file, "", "objects", "a scene file lists its objects: \"objects\": [...]"});
    return false;
  }
  if (!TemplateCache::Enter(key)) {
    errors.push_back({file, "", "", "the scene file is already being loaded"});
    return false;
  }
  // The empty key marks a scene, so references follow the rules for several roots.
  FileBuilder b(file, "", scene, errors);
  for (std::size_t i = 0; i < objects->size(); ++i) b.BuildNode((*objects)[i], nullptr, "", Where{"objects", i});
  b.ResolveReferences();
  TemplateCache::Leave();
  if (errors.size() == before) return true;
  // Takes the objects built from this file out of the scene again, so a failed load leaves none of
  // them behind.
  DiscardTrees(b.roots());
  return false;
}

// All or nothing: a bad entry is skipped so that the ones after it are checked too, but a single
// error means no list is returned.
std::optional<std::vector<SceneEntry>> ReadBuildList(std::vector<ContentError>& errors) {
  const std::string file = "scenes/build.json";
  const std::size_t before = errors.size();
  std::optional<std::string> text = ReadContent(file, errors, "build list");
  if (!text) return std::nullopt;
  std::string why;
  std::optional<ParseResult> parsed = ParseContentJson(*text, why);
  if (!parsed) {
    errors.push_back({file, "", "", why});
    return std::nullopt;
  }
  for (std::string& p : parsed->problems) errors.push_back({file, "", "", std::move(p)});
  const json& doc = parsed->doc;
  std::vector<SceneEntry> out;
  std::unordered_set<std::string> listed;
  // The order of the tests matters: reading "scenes" from a const document is defined only once
  // contains has found it.
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array() || doc["scenes"].empty()) {
    errors.push_back({file, "", "scenes", "the build list is {\"scenes\": [\"First\", ...]} with at least one scene"});
    return std::nullopt;
  }
  for (const auto& [k, v] : doc.items())
    if (std::find(std::begin(kBuildListMembers), std::end(kBuildListMembers), k) == std::end(kBuildListMembers))
      errors.push_back({file, "", k, fmt::format("unknown member \"{}\"", k)});
  const json& scenes = doc["scenes"];
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const std::string label = fmt::format("scenes[{}]", i);
    const json& s = scenes[i];
    // The name becomes part of a path, so separators, colons and a leading dot are refused:
    // "Level1" gives "scenes/Level1", while "a/b" and ".." are errors. The test for empty comes
    // before front(), which needs at least one character.
    if (!s.is_string() || s.get_ref<const std::string&>().empty() ||
        s.get_ref<const std::string&>().find_first_of("/\\:") != std::string::npos ||
        s.get_ref<const std::string&>().front() == '.') {
      errors.push_back({file, "", label, fmt::format("expects a scene name, got {}", DescribeJson(s))});
      continue;
    }
    const std::string& name = s.get_ref<const std::string&>();
    if (!listed.insert(name).second) {
      errors.push_back({file, "", label, fmt::format("scene '{}' is listed twice", name)});
      continue;
    }
    out.push_back(SceneEntry{name, "scenes/" + name});
  }
  if (errors.size() != before) return std::nullopt;
  return out;
}

// The runtime is touched only after the list has been read in full; on failure its build list and
// scene builder stay as they were.
bool InstallContentScenes(Runtime& runtime) {
  std::vector<ContentError> errors;
  std::optional<std::vector<SceneEntry>> list = ReadBuildList(errors);
  if (!list) {
    for (const ContentError& e : errors) log::Error("{}", e.ToString());
    log::Error("No usable build list under the content folder '{}'; no scenes were set up", Resources::Root().string());
    return false;
  }
  runtime.SetBuildList(std::move(*list));
  // Scene files are read when the runtime calls this, not at installation, so their errors are
  // logged here for each load. Passing entry.name makes the name inside the file agree with the
  // build list.
  runtime.SetSceneBuilder([](Runtime&, const SceneEntry& entry, Scene& staged) {
    std::vector<ContentError> problems;
    if (BuildScene(entry.path, staged, problems, entry.name)) return true;
    for (const ContentError& e : problems) log::Error("{}", e.ToString());
    return false;
  });
  return true;
}

void DiscardTrees(const std::vector<Object*>& roots) {
  // An empty list has no first root to take the runtime from. After the call the trees are gone,
  // so the pointers in roots must not be used again.
  if (roots.empty()) return;
  // Moving the trees under a holder of a scene of our own, then dropping that scene, frees them
  // without DestroyImmediate: that would also flush destroys queued for the end of the frame.
  Scene* from = roots.front()->scene();
  Scene bin(from ? from->runtime() : Runtime::Current(), "Discarded", -1, Scene::Kind::Asset);
  Object* holder = bin.CreateObject("Discarded");
  for (Object* root : roots) {
    HOST_ASSERT(!root->scene() || !root->scene()->live(), "DiscardTrees on a live scene's objects");
    root->transform().SetParent(&holder->transform(), false);
  }
}

}  // namespace host
