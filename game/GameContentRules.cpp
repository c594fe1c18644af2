#include "game/GameContentRules.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/content/ContentCheck.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "game/DropTarget.h"
#include "game/GlobalData.h"
#include "game/Grabbable.h"
#include "game/LevelData.h"

namespace {

namespace fs = std::filesystem;

std::string PathOf(const host::Object& o, const host::Object& root) {
  std::string path = o.name;
  for (const host::Transform* t = o.transform().parent(); t && &t->gameObject() != &root; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return &o == &root ? o.name : root.name + "/" + path;
}

bool IsTrigger(const host::Object& o) {
  const host::Collider* c = o.GetComponent<host::Collider>();
  return c && c->isTrigger;
}

void CheckLoad(const std::string& file, const host::Object& root, const Grabbable& load,
               std::vector<host::ContentError>& out) {
  const host::Object& o = load.gameObject();
  const std::string path = PathOf(o, root);
  const host::Object* grabPoint = nullptr;
  for (const host::Transform* child : o.transform().children())
    if (child->gameObject().name == Grabbable::kGrabPointName) grabPoint = &child->gameObject();
  if (!grabPoint) {
    out.push_back({file, path, "", std::string("a load needs a child named \"") + Grabbable::kGrabPointName + "\""});
  } else if (grabPoint->tag != "GrabPoint" || !IsTrigger(*grabPoint)) {
    out.push_back({file, PathOf(*grabPoint, root), "", "the grab point needs a trigger collider and the tag \"GrabPoint\""});
  }
  if (load.colliders.empty()) out.push_back({file, path, "colliders", "a load needs its detection volumes"});
  for (const host::Ref<host::Object>& volume : load.colliders) {
    if (!volume) out.push_back({file, path, "colliders", "a detection volume is missing"});
    else if (!IsTrigger(*volume)) out.push_back({file, PathOf(*volume, root), "", "a detection volume must be a trigger"});
  }
}

void CheckLevel(const std::string& file, const std::string& name, const host::Object& root,
                std::vector<host::ContentError>& out) {
  const std::vector<LevelData*> data = root.GetComponentsInChildren<LevelData>(true);
  const LevelData* onRoot = root.GetComponent<LevelData>();
  if (!onRoot) out.push_back({file, root.name, "", "a level needs a LevelData on its root"});
  if (data.size() > 1) out.push_back({file, root.name, "", "a level has exactly one LevelData"});
  if (onRoot && onRoot->realName != name)
    out.push_back({file, root.name, "realName", "is \"" + onRoot->realName + "\"; the level's name is \"" + name + "\""});
  for (const DropTarget* zone : root.GetComponentsInChildren<DropTarget>(true)) {
    const std::string path = PathOf(zone->gameObject(), root);
    if (!zone->neededObject) out.push_back({file, path, "neededObject", "a delivery zone must name the load it needs"});
    else if (!zone->neededObject->transform().IsChildOf(root.transform()))
      out.push_back({file, path, "neededObject", "the load must be part of the level"});
  }
}

}  // namespace

void AddGameContentRules() {
  host::AddContentRule([](const std::string& file, host::Object& root, std::vector<host::ContentError>& out) {
    const fs::path p(file);
    if (p.parent_path() == "Levels" && p.extension() == ".json") CheckLevel(file, p.stem().string(), root, out);
    for (const Grabbable* load : root.GetComponentsInChildren<Grabbable>(true)) CheckLoad(file, root, *load, out);
  });
}

std::vector<host::ContentError> CheckLevelCatalogue(const fs::path& root) {
  std::vector<host::ContentError> out;
  std::set<std::string> templates;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(root / "Levels", ec))
    if (e.is_regular_file() && e.path().extension() == ".json") templates.insert(e.path().stem().string());
  const std::vector<std::string>& catalogue = GlobalData::allLevels();
  for (const std::string& name : catalogue)
    if (!templates.count(name)) out.push_back({"Levels/" + name + ".json", "", "", "the catalogue names this level but there is no template"});
  for (const std::string& name : templates)
    if (std::find(catalogue.begin(), catalogue.end(), name) == catalogue.end())
      out.push_back({"Levels/" + name + ".json", "", "", "a level template the catalogue does not name"});
  return out;
}
