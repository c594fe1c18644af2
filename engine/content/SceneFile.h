#pragma once
// Scene and template files: JSON object trees built into a scene that is not live (the asset
// scene for templates, the runtime's staged scene for scene loads), so no component wakes before
// every field of the file is set.
//
// Template file: one object. Scene file: {"scene": "Name", "objects": [object, ...]}.
//
// Object:
//   {"name": "Crane",                      required
//    "tag": "Untagged", "layer": 0..31, "active": true, "static": false,
//    "transform": {"position": [x,y,z], "rotation": [x,y,z] Euler degrees, "scale": [x,y,z]},
//    "components": [{"type": "TypeName", "enabled": true, "fields": {"fieldName": value}}],
//    "children": [object, ...]}
// Template instance (in place of an object; templates may nest, a cycle is an error):
//   {"template": "Prefabs/Crane", "name", "tag", "layer", "active", "static", "transform" (each
//    optional, replacing the template's; a transform replaces only the members it has),
//    "overrides": [{"path": "Boom/Trolley" ("" or "." is the instance root),
//                   "component": "TypeName", "index": n (n-th of that type, default 0),
//                   "enabled": bool, "fields": {...}}          a component's fields
//                  {"path": "...", "name"/"tag"/"layer"/"active"/"static"/"transform": ...}],
//    "children": [object, ...]}                                  added under the instance root
//
// Field values by FieldType:
//   Bool true/false · Int integer (32-bit) · Float number · String string · Vector2 [x,y] ·
//   Vector3 [x,y,z] · Rotation Euler degrees [x,y,z] · ColorRGBA [r,g,b], [r,g,b,a] (0..1) or
//   "#RRGGBB" / "#RRGGBBAA" · Enum a value name or its number · Asset {"resource": "Audio/X"} of the
//   field's kind, or null · List a JSON array of element values · Custom: its registered binding.
//   ObjectRef / TransformRef / ComponentRef: null, {"ref": path} or {"resource": "Prefabs/X"} (a
//   template's root); a ComponentRef may add "type": "TypeName" (default: the declared type; it must
//   be one) and points at the first component of that type on the target.
//
// Reference paths run from the file's root by object names: in a scene "Root/Child/Grandchild"; in
// a template the root's own name may lead ("Crane/Boom") or be left out ("Boom"; "" or "." is the
// root). Names are the final ones, after renames and overrides; a path through two objects of the
// same name is ambiguous and an error. References resolve after the whole tree exists, so forward
// references work, and references into template instances use the instance's name. A template
// may name itself as a resource (its instances then point at their own root); naming a template
// that is still being loaded further out is a cycle and an error.
//
// Any problem (malformed JSON, unknown member, unknown component type or field, wrong value type,
// dangling or wrongly typed reference, missing resource) fails the whole file; every problem found
// is reported as a ContentError and nothing of the file stays behind.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"

namespace host {

class Object;
class Scene;

// Builds a template file ("Prefabs/Crane", with or without ".json") into scene, uncached. The
// scene must not be live. The root, or none with the errors appended.
[[nodiscard]] Object* BuildTemplate(std::string_view path, Scene& scene, std::vector<ContentError>& errors);
// The same from text in memory; file is how errors name it ("Prefabs/Crane.json").
[[nodiscard]] Object* BuildTemplateFromText(std::string_view text, std::string_view file, Scene& scene,
                                            std::vector<ContentError>& errors);
// Builds a scene file ("scenes/Test") into scene (not live): its objects become roots of scene.
// When expectedName is given, the file's "scene" must say the same.
[[nodiscard]] bool BuildScene(std::string_view path, Scene& scene, std::vector<ContentError>& errors,
                              std::string_view expectedName = {});

// The build list of the content folder: scenes/build.json, {"scenes": ["Start", ...]}, each
// entry loading from "scenes/<Name>". None (with errors) when the file is missing or bad.
[[nodiscard]] std::optional<std::vector<SceneEntry>> ReadBuildList(std::vector<ContentError>& errors);
// Sets runtime's build list from scenes/build.json and its scene builder to BuildScene, logging
// each problem of a scene that fails to build. False (logged) when the build list is unusable.
[[nodiscard]] bool InstallContentScenes(Runtime& runtime);

// Frees object trees of a scene that is not live, with no lifecycle calls; handles to them read
// as none. For trees nobody else has seen yet (a failed load).
void DiscardTrees(const std::vector<Object*>& roots);

}  // namespace host
