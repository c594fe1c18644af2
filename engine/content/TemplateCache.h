#pragma once
// TemplateCache: the templates loaded into the current runtime's asset scene, by resource path,
// and the chain of template files being loaded right now (to refuse cycles). Entries are weak
// handles, so a template whose runtime has gone reads as absent and is loaded afresh.

#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Resources.h"

namespace host {

class Object;

class TemplateCache {
 public:
  // The cached template or a fresh load into Runtime::Current()'s asset scene. A load started
  // from outside any other load logs its errors; nested loads leave that to the outermost one.
  static Object* Load(std::string_view path, std::vector<ContentError>& errors);
  static void Clear();

  // "Prefabs/Crane" for "Prefabs/Crane" and "Prefabs/Crane.json": one key per template file.
  static std::string Key(std::string_view path);
  // The content-relative file of a template key ("Prefabs/Crane.json").
  static std::string FileOf(std::string_view key);
  // The files being loaded, outermost first (scene files too, so nested loads know they are).
  static const std::vector<std::string>& Loading();
  // Marks key as being loaded; false (and nothing marked) when it already is: a cycle.
  static bool Enter(std::string_view key);
  static void Leave();
};

}  // namespace host
