#pragma once
// The content checker: loads every scene of the build list and every template file of a content
// folder, each in a runtime of its own, and hands back every problem. It needs no display and no
// audio device; nothing it loads wakes up.
//
// What is checked: every scene named in scenes/build.json (a listed scene without a file is an
// error), every other .json under scenes/ as a scene, every .json under Prefabs/ and Levels/ as a
// template, and any other .json whose top level is an object tree ({"template": ...}, or "name"
// with "components" or "children"). Other .json files are only parsed.
// Pictures the files name are decoded whole (Resources::PictureDecoding::AtLoad).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"

namespace host {

class Object;

// A game rule run on each root that loaded cleanly (the template's root, each root of a scene);
// file is content-relative ("scenes/Test.json"). Rules add their problems to out.
using ContentRule = std::function<void(const std::string& file, Object& root, std::vector<ContentError>& out)>;
void AddContentRule(ContentRule rule);
// Runs every rule on root, as the checker does on each root that loaded cleanly; a rule that
// throws adds a problem naming it instead.
void RunContentRules(const std::string& file, Object& root, std::vector<ContentError>& out);
// Removes every rule (tests that add rules put things back with this).
void ClearContentRules();

// Every problem of the content under root, in file order, each once. Must be called while no
// runtime exists: it makes its own, one per file. Resources::Root() is restored afterwards.
[[nodiscard]] std::vector<ContentError> CheckAllContent(const std::filesystem::path& root);

}  // namespace host
