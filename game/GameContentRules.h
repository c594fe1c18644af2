#pragma once
// What the game relies on in its content, checked by `jibstack --check-content` beside the
// loader's own checks:
// - each level template (Levels/NAME.json) has exactly one LevelData, on its root, whose
//   realName is NAME; every delivery zone in it names the load it needs, and that load is part
//   of the same level;
// - every load (a Grabbable, in a level or a template) has a child "grabpoint" with a trigger
//   tagged "GrabPoint", and detection volumes that are triggers;
// - the level catalogue and the level templates match one to one.

#include <filesystem>
#include <vector>

#include "engine/content/Resources.h"

// Adds the per-object rules to the content checker; call once (host::ClearContentRules removes them).
void AddGameContentRules();

// The catalogue against the level templates under root/Levels: a catalogue name without a
// template, or a template the catalogue does not name, is an error.
std::vector<host::ContentError> CheckLevelCatalogue(const std::filesystem::path& root);
