/*
 * Gathers faults in the game's content into lists of ContentError without playing the game, going
 * on after a fault so that one run can report several. Three entry points split the work:
 * AddGameContentRules installs a rule that walks a loaded object tree, CheckLevelCatalogue
 * compares the level names with the files on disk, and CheckGameFiles reads the plain data files.
 * The tree helpers all take the file, the root and the output list, so each error can name the
 * file and the object's path. An empty result means that no rule was broken.
 */
#include "game/GameContentRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "engine/content/ContentCheck.h"
#include "engine/content/Resources.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/physics/Rigidbody.h"
#include "engine/anim/Animator.h"
#include "game/DropTarget.h"
#include "game/GlobalData.h"
#include "game/Grabbable.h"
#include "game/LevelData.h"
#include "game/LevelPrompts.h"
#include "game/PlayerData.h"
#include "game/PlayerSettings.h"
#include "kit/ads/AdRecord.h"
#include "kit/localization/LocalizationData.h"
#include "kit/localization/TLXLocalizationManager.h"

namespace {

namespace fs = std::filesystem;

// Builds the path by climbing the parents and putting each name in front: "grabpoint" under
// "Crate" in the tree "Level1" gives "Level1/Crate/grabpoint". The climb stops at root by address,
// so root's name is added at the end. For root itself the climb would pass above it, so that
// result is dropped and the bare name returned.
std::string PathOf(const host::Object& o, const host::Object& root) {
  std::string path = o.name;
  for (const host::Transform* t = o.transform().parent(); t && &t->gameObject() != &root; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return &o == &root ? o.name : root.name + "/" + path;
}

// An object without a collider counts as no trigger, so callers can report both cases with one
// message.
bool IsTrigger(const host::Object& o) {
  const host::Collider* c = o.GetComponent<host::Collider>();
  return c && c->isTrigger;
}

void CheckLoad(const std::string& file, const host::Object& root, const Grabbable& load,
               std::vector<host::ContentError>& out) {
  const host::Object& o = load.gameObject();
  const std::string path = PathOf(o, root);
  const host::Object* grabPoint = nullptr;
  // Looks at direct children only, not deeper ones. If several carry the name, the last one is the
  // one checked.
  for (const host::Transform* child : o.transform().children())
    if (child->gameObject().name == Grabbable::kGrabPointName) grabPoint = &child->gameObject();
  if (!grabPoint) {
    out.push_back({file, path, "", std::string("a load needs a child named \"") + Grabbable::kGrabPointName + "\""});
  } else if (grabPoint->tag != "GrabPoint" || !IsTrigger(*grabPoint)) {
    out.push_back({file, PathOf(*grabPoint, root), "", "the grab point needs a trigger collider and the tag \"GrabPoint\""});
  }
  // An empty list needs its own error, because the loop below would pass over it in silence.
  if (load.colliders.empty()) out.push_back({file, path, "colliders", "a load needs its detection volumes"});
  for (const host::Ref<host::Object>& volume : load.colliders) {
    // The empty reference is ruled out first, since IsTrigger and PathOf both need a real object.
    if (!volume) out.push_back({file, path, "colliders", "a detection volume is missing"});
    else if (!IsTrigger(*volume)) out.push_back({file, PathOf(*volume, root), "", "a detection volume must be a trigger"});
  }
}

// The numbers the pay and the timer are worked out from. The loader has already refused values
// that are not finite.
void CheckLevelNumbers(const std::string& file, const host::Object& root, const LevelData& d,
                       std::vector<host::ContentError>& out) {
  // The valid range is written out and negated, so the limit itself passes (1000 hours is fine, 0
  // is not) and a value that compares false with everything would be reported too.
  if (!(d.jobHours > 0.0f && d.jobHours <= kMaxJobHours))
    out.push_back({file, root.name, "jobHours", fmt::format("is {}; a job pays above 0 and at most {} hours", d.jobHours, kMaxJobHours)});
  // Without a timer the two time fields are not looked at, so an untimed level may hold any values
  // there.
  if (!d.timed) return;
  if (!(d.maxTime > 0.0f && d.maxTime <= kMaxLevelSeconds))
    out.push_back({file, root.name, "maxTime",
                   fmt::format("is {}; a timed level's limit is above 0 and at most {} seconds", d.maxTime, kMaxLevelSeconds)});
  // Both ends are allowed: with a limit of 120, cutoffs of 0 and 120 pass and 121 is reported. A
  // negative limit leaves no valid cutoff, so such a level gets this error as well as the one
  // above.
  if (!(d.bonusTimeCutoff >= 0.0f && d.bonusTimeCutoff <= d.maxTime))
    out.push_back({file, root.name, "bonusTimeCutoff",
                   fmt::format("is {}; the bonus window runs from 0 to the limit, {} seconds", d.bonusTimeCutoff, d.maxTime)});
}

// Zero is refused for mass but accepted for both drags. The three tests are independent, so one
// body can add three errors.
void CheckBody(const std::string& file, const host::Object& root, const host::Rigidbody& body,
               std::vector<host::ContentError>& out) {
  const std::string path = PathOf(body.gameObject(), root);
  if (!(body.mass > 0.0f)) out.push_back({file, path, "mass", fmt::format("is {}; a mass is above 0 kg", body.mass)});
  if (!(body.drag >= 0.0f)) out.push_back({file, path, "drag", fmt::format("is {}; drag is 0 or more", body.drag)});
  if (!(body.angularDrag >= 0.0f))
    out.push_back({file, path, "angularDrag", fmt::format("is {}; drag is 0 or more", body.angularDrag)});
}

// A level's prompts: one text key per step, each a key of the game's text table.
void CheckPrompts(const std::string& file, const host::Object& root, const LevelPrompts& prompts,
                  std::vector<host::ContentError>& out) {
  const std::string path = PathOf(prompts.gameObject(), root);
  // A wrong count does not end the check; the keys that are there are still looked up below.
  if (prompts.keys.size() != prompts.steps.size())
    out.push_back({file, path, "keys", fmt::format("{} keys for {} steps; each step needs its text key",
                                                   prompts.keys.size(), prompts.steps.size())});
  // The table is read again for each LevelPrompts. If it is missing or does not parse, this set
  // stays empty and every key is reported; the reason in `why` is not passed on here, as
  // CheckGameFiles reports on the table itself.
  std::set<std::string> known;
  const host::AssetRef<host::TextAsset> table = host::Resources::LoadText("TLXLocalizationFile");
  std::string why;
  if (table)
    if (std::optional<Tavrel::Lumbrix::LocalizationData> data = Tavrel::Lumbrix::LocalizationData::FromJson(table->text, why))
      for (const Tavrel::Lumbrix::LocalizationItem& item : data->items) known.insert(item.Key);
  for (const std::string& key : prompts.keys)
    if (!known.contains(key)) out.push_back({file, path, "keys", "\"" + key + "\" is not a key of TLXLocalizationFile"});
}

void CheckLevel(const std::string& file, const std::string& name, const host::Object& root,
                std::vector<host::ContentError>& out) {
  const std::vector<LevelData*> data = root.GetComponentsInChildren<LevelData>(true);
  const LevelData* onRoot = root.GetComponent<LevelData>();
  if (!onRoot) out.push_back({file, root.name, "", "a level needs a LevelData on its root"});
  // Separate from the root test: a single LevelData on a child trips only the test above, while
  // one on the root plus another on a child trips only this one.
  if (data.size() > 1) out.push_back({file, root.name, "", "a level has exactly one LevelData"});
  // The match is exact, including case, because `name` is the template's file name without its
  // extension.
  if (onRoot && onRoot->realName != name)
    out.push_back({file, root.name, "realName", "is \"" + onRoot->realName + "\"; the level's name is \"" + name + "\""});
  if (onRoot) CheckLevelNumbers(file, root, *onRoot, out);
  for (const LevelPrompts* prompts : root.GetComponentsInChildren<LevelPrompts>(true)) CheckPrompts(file, root, *prompts, out);
  for (const DropTarget* zone : root.GetComponentsInChildren<DropTarget>(true)) {
    const std::string path = PathOf(zone->gameObject(), root);
    // The empty reference is handled first so that the second test can follow it. A load outside
    // this tree is refused even if it exists elsewhere.
    if (!zone->neededObject) out.push_back({file, path, "neededObject", "a delivery zone must name the load it needs"});
    else if (!zone->neededObject->transform().IsChildOf(root.transform()))
      out.push_back({file, path, "neededObject", "the load must be part of the level"});
  }
}

}  // namespace

// The rule captures nothing and works only on what it is handed, so it can run for any number of
// files. Load, body and animator checks apply to every tree; the level checks depend on the path.
void AddGameContentRules() {
  host::AddContentRule([](const std::string& file, host::Object& root, std::vector<host::ContentError>& out) {
    const fs::path p(file);
    // The path has to be relative to the content folder: "Levels/Level1.json" is checked as the
    // level "Level1", while "Levels/Old/Level1.json" has the parent "Levels/Old" and is not
    // treated as a level.
    if (p.parent_path() == "Levels" && p.extension() == ".json") CheckLevel(file, p.stem().string(), root, out);
    for (const Grabbable* load : root.GetComponentsInChildren<Grabbable>(true)) CheckLoad(file, root, *load, out);
    for (const host::Rigidbody* body : root.GetComponentsInChildren<host::Rigidbody>(true)) CheckBody(file, root, *body, out);
    // An animator reads its controller only when it wakes, which nothing does in the check.
    for (host::Animator* animator : root.GetComponentsInChildren<host::Animator>(true)) {
      std::string why;
      // Having no controller is allowed. Otherwise the animator's own loader is run on the text,
      // which is why this loop takes animators that are not const, and its reason goes into the
      // error.
      if (animator->controller && !animator->LoadController(animator->controller->text, why))
        out.push_back({file, PathOf(animator->gameObject(), root), "controller",
                       fmt::format("'{}' is unusable: {}", animator->controller->path, why)});
    }
  });
}

// Compares both ways, since each side can hold names the other lacks. Missing templates are listed
// in play order, surplus ones in the sorted order of the set.
std::vector<host::ContentError> CheckLevelCatalogue(const fs::path& root) {
  std::vector<host::ContentError> out;
  std::set<std::string> templates;
  std::error_code ec;
  // With the error code, a missing Levels folder gives an empty listing instead of an exception,
  // so every catalogue name is then reported as having no template. Subfolders are not entered.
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

namespace {

// A file of the content folder, or none with the problem added.
std::optional<std::string> ReadGameFile(const fs::path& root, const std::string& file, bool required,
                                        std::vector<host::ContentError>& out) {
  std::error_code ec;
  // Absence is tested before reading so that a missing file and an unreadable one get different
  // messages. A missing file that is not required returns none without an error; a failed read is
  // an error either way.
  if (!fs::is_regular_file(root / file, ec)) {
    if (required) out.push_back({file, "", "", "missing: the game reads this file"});
    return std::nullopt;
  }
  std::string why;
  std::optional<std::string> text = host::Resources::ReadFile(root / file, why);
  if (!text) out.push_back({file, "", "", "could not be read: " + why});
  return text;
}

// Object path and field stay empty because these files have no object tree to point into.
void AddAll(const std::string& file, const std::vector<std::string>& problems, std::vector<host::ContentError>& out) {
  for (const std::string& p : problems) out.push_back({file, "", "", p});
}

}  // namespace

// Each file is checked on its own, so a broken one does not hide faults in the next. The one link
// is between the text table and the control labels, which fixes the order of those two.
std::vector<host::ContentError> CheckGameFiles(const fs::path& root) {
  std::vector<host::ContentError> out;
  const std::string ranks = std::string(PlayerData::kRankTableResource) + ".csv";
  if (std::optional<std::string> text = ReadGameFile(root, ranks, true, out))
    AddAll(ranks, PlayerData::RankTableProblems(*text), out);

  const std::string strings = "TLXLocalizationFile.json";
  // The text and its problems are kept, not just reported, because the controls check below needs
  // both.
  const std::optional<std::string> stringsText = ReadGameFile(root, strings, true, out);
  // A missing table also gives an empty problem list, so the list alone does not show that the
  // table is usable; the label check therefore tests stringsText too.
  const std::vector<std::string> stringsProblems =
      stringsText ? Tavrel::Lumbrix::LocalizationData::Problems(*stringsText) : std::vector<std::string>{};
  AddAll(strings, stringsProblems, out);

  const std::string controls = std::string(PlayerSettings::kControlsResource) + ".json";
  if (std::optional<std::string> text = ReadGameFile(root, controls, true, out)) {
    PlayerSettings::ControlTable table;
    std::string why;
    // The labels are compared only after a successful parse, since `table` is what they are taken
    // from.
    if (!PlayerSettings::ParseControls(*text, table, why)) {
      out.push_back({controls, "", "", why});
    } else if (stringsText && stringsProblems.empty()) {
      // The settings screen names every action and axis through the text table (a broken table
      // is reported as itself, not as labels missing here).
      const auto texts = Tavrel::Lumbrix::TLXLocalizationManager::ReadTable(*stringsText, strings);
      // Labels are not made unique, so one missing label shared by two controls is reported twice.
      std::vector<std::string> labels;
      for (const PlayerSettings::ControlAxis& x : table.axes) labels.push_back(x.label);
      for (const PlayerSettings::ControlAction& a : table.actions) labels.push_back(a.label);
      for (const std::string& label : labels)
        if (!texts.count(label)) out.push_back({controls, "", "", "the label \"" + label + "\" is not a key of TLXLocalizationFile.json"});
    }
  }

  const std::string physics = "ProjectSettings/Physics.json";
  if (std::optional<std::string> text = ReadGameFile(root, physics, true, out)) {
    // The matrix is thrown away; parsing it is the whole test.
    host::CollisionMatrix matrix;
    std::string why;
    if (!matrix.Parse(*text, why)) out.push_back({physics, "", "", why});
  }

  std::vector<std::string> ads;
  std::error_code ec;
  // A missing Ads folder yields no files and no error, unlike the files above, which must exist.
  for (const fs::directory_entry& e : fs::directory_iterator(root / "Ads", ec))
    if (e.is_regular_file(ec) && e.path().extension() == ".json") ads.push_back("Ads/" + e.path().filename().string());
  // The order of a directory listing is not specified, so sorting keeps the report the same from
  // run to run.
  std::sort(ads.begin(), ads.end());
  for (const std::string& file : ads)
    if (std::optional<std::string> text = ReadGameFile(root, file, true, out))
      AddAll(file, Tavrel::Lumbrix::ParseAdRecords(*text).problems, out);
  return out;
}
