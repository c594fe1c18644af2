/*
 * Builds the scenes and templates of a content folder in throwaway runtimes and gathers what goes
 * wrong as one list of errors. CheckAllContent points Resources at the folder, lets CheckFolder go
 * through it, then puts the settings back and drops repeated errors. CheckFolder takes the build
 * list's scenes first, then the remaining .json files in sorted order, with Checker building
 * scenes and templates. Trees that build are handed to the registered rules, which append to the
 * same errors.
 */
#include "engine/content/ContentCheck.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/content/ContentJson.h"
#include "engine/content/SceneFile.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A function-local static is built on first use, so rules can be added from another file's static
// initialiser whatever the initialisation order.
std::vector<ContentRule>& Rules() {
  static std::vector<ContentRule> rules;
  return rules;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Files outside the known folders count as templates when they look like object trees.
bool LooksLikeObjectTree(const json& doc) {
  if (!doc.is_object()) return false;
  if (doc.contains("template")) return true;
  return doc.contains("name") && (doc.contains("components") || doc.contains("children"));
}

class Checker {
 public:
  explicit Checker(std::vector<ContentError>& errors) : errors_(errors) {}

  void CheckScene(const std::string& key, const std::string& name) {
    Guarded(key, [&] {
      // The runtime is declared before the scene that points to it, so the scene is destroyed
      // first. A fresh runtime keeps one file's objects out of the next check.
      Runtime rt;
      Scene staged(&rt, name, -1, Scene::Kind::Asset);
      // A failed build reports through errors_; rules run on finished trees only.
      if (!BuildScene(key, staged, errors_, name)) return;
      for (Object* root : staged.RootObjects()) RunContentRules(key + ".json", *root, errors_);
    });
  }

  void CheckTemplate(const std::string& key) {
    Guarded(key, [&] {
      Runtime rt;
      if (Object* root = BuildTemplate(key, rt.assetScene(), errors_)) RunContentRules(key + ".json", *root, errors_);
    });
  }

 private:
  // The readers report problems rather than throw; should one throw all the same, the file is
  // named and the check goes on with the next.
  template <class F>
  void Guarded(const std::string& key, F&& check) {
    try {
      check();
    } catch (const std::exception& e) {
      errors_.push_back({key + ".json", "", "", fmt::format("could not be checked: {}", e.what())});
    }
  }

  std::vector<ContentError>& errors_;
};

void CheckFolder(const fs::path& root, std::vector<ContentError>& errors) {
  Checker check(errors);
  std::set<std::string> done;
  if (std::optional<std::vector<SceneEntry>> list = ReadBuildList(errors)) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const SceneEntry& e = (*list)[i];
      const std::string file = e.path + ".json";
      // Marked before the file is looked for. The walk below then skips it, so a listed scene is
      // checked once under its list name and not again under its file stem.
      done.insert(file);
      std::error_code ec;
      if (!fs::is_regular_file(root / file, ec)) {
        // The list is where the mistake shows: a name misspelt, or the file it names missing.
        errors.push_back({"scenes/build.json", "", fmt::format("scenes[{}]", i),
                          fmt::format("lists scene '{}', but there is no file {}", e.name, file)});
        continue;
      }
      check.CheckScene(e.path, e.name);
    }
  }

  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    // generic_string gives forward slashes on every platform, which the prefix tests and the
    // comparison with the build list's paths rely on.
    if (it->is_regular_file(ec) && it->path().extension() == ".json")
      files.push_back(it->path().lexically_relative(root).generic_string());
  }
  if (ec) errors.push_back({"", "", "", fmt::format("the content folder could not be listed fully: {}", ec.message())});
  // Directory iteration has no set order; sorting makes the report come out the same on each run.
  std::sort(files.begin(), files.end());

  for (const std::string& file : files) {
    if (file == "scenes/build.json" || done.count(file)) continue;
    // Drops the five characters of ".json", so "Prefabs/Door.json" gives the key "Prefabs/Door".
    const std::string key = file.substr(0, file.size() - 5);
    if (StartsWith(file, "scenes/")) {
      check.CheckScene(key, fs::path(file).stem().string());
    } else if (StartsWith(file, "Prefabs/") || StartsWith(file, "Levels/")) {
      check.CheckTemplate(key);
    } else {
      std::string why;
      std::optional<std::string> text = Resources::ReadFile(root / file, why);
      if (!text) {
        errors.push_back({file, "", "", fmt::format("could not be read: {}", why)});
        continue;
      }
      std::string bad;
      // Parsed here only to find syntax errors and judge the shape; CheckTemplate starts again
      // from the key.
      const std::optional<ParsedJson> parsed = ParseJsonGuarded(*text, bad);
      if (!parsed) {
        errors.push_back({file, "", "", "malformed JSON: " + bad});
        continue;
      }
      const json& doc = parsed->doc;
      if (LooksLikeObjectTree(doc)) check.CheckTemplate(key);
    }
  }
}

}  // namespace

void AddContentRule(ContentRule rule) { Rules().push_back(std::move(rule)); }

void ClearContentRules() { Rules().clear(); }

void RunContentRules(const std::string& file, Object& root, std::vector<ContentError>& out) {
  // The loop walks the registry itself, so a rule must not add or clear rules while it runs. A
  // throwing rule does not keep the later ones from running.
  for (const ContentRule& rule : Rules()) {
    try {
      rule(file, root, out);
    } catch (const std::exception& e) {
      out.push_back({file, root.name, "", fmt::format("a content rule failed: {}", e.what())});
    }
  }
}

std::vector<ContentError> CheckAllContent(const std::filesystem::path& root) {
  std::vector<ContentError> errors;
  if (Runtime::Current()) {
    errors.push_back({"", "", "", "the content check makes runtimes of its own; it cannot run while one exists"});
    log::Error("CheckAllContent called while a runtime exists; nothing was checked");
    return errors;
  }
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    errors.push_back({root.string(), "", "", "no such content folder"});
    return errors;
  }
  const fs::path saved = Resources::Root();
  const Resources::PictureDecoding savedDecoding = Resources::GetPictureDecoding();
  Resources::SetRoot(root);
  // Every picture named is decoded whole, so one whose data is broken fails the files naming it
  // here rather than at its first draw.
  Resources::SetPictureDecoding(Resources::PictureDecoding::AtLoad);
  CheckFolder(root, errors);
  Resources::SetPictureDecoding(savedDecoding);
  Resources::SetRoot(saved);

  // A template used by several files reports its problems once.
  std::set<std::tuple<std::string, std::string, std::string, std::string>> seen;
  std::vector<ContentError> unique;
  // emplace copies the four strings into its key before e is moved from, and reports true only for
  // the first of equal errors, so unique keeps the order in which problems were found.
  for (ContentError& e : errors)
    if (seen.emplace(e.file, e.objectPath, e.field, e.message).second) unique.push_back(std::move(e));
  return unique;
}

}  // namespace host
