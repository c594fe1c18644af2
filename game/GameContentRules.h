#pragma once
// What the game relies on in its content, checked by `jibstack --check-content` beside the
// loader's own checks:
// - each level template (Levels/NAME.json) has exactly one LevelData, on its root, whose
//   realName is NAME; every delivery zone in it names the load it needs, and that load is part
//   of the same level; its prompts give one text key per step, each a key of the text table;
// - every load (a Grabbable, in a level or a template) has a child "grabpoint" with a trigger
//   tagged "GrabPoint", and detection volumes that are triggers;
// - a level's job pays between 0 and kMaxJobHours hours; a timed level's limit is above 0 and at
//   most kMaxLevelSeconds, its bonus window inside the limit;
// - every rigid body has a mass above 0 and no negative drag;
// - every animator's controller reads;
// - the level catalogue and the level templates match one to one;
// - the files read beside the scenes and templates (the rank table, the localization table, the
//   physics settings, the ad records under Ads/) have the shape and values their readers and the
//   game need.

#include <filesystem>
#include <vector>

#include "engine/content/Resources.h"

// Most hours a level's job may pay: with the highest wage a rank table may give, a level's pay
// and a whole game's earnings stay far inside the whole numbers the result panel counts in.
inline constexpr float kMaxJobHours = 1000.0f;
// Longest time limit of a timed level, seconds.
inline constexpr float kMaxLevelSeconds = 24.0f * 3600.0f;

// Adds the per-object rules to the content checker; call once (host::ClearContentRules removes them).
void AddGameContentRules();

// The catalogue against the level templates under root/Levels: a catalogue name without a
// template, or a template the catalogue does not name, is an error.
std::vector<host::ContentError> CheckLevelCatalogue(const std::filesystem::path& root);

// The files under root that are not object trees, each through the reader the game uses and
// held to what the game needs: rankStrings.csv, TLXLocalizationFile.json,
// ProjectSettings/Physics.json, ProjectSettings/Controls.json (its labels in the text table; each
// must exist) and every Ads/*.json.
std::vector<host::ContentError> CheckGameFiles(const std::filesystem::path& root);
