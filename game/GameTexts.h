#pragma once
// The game's own texts outside the menu (the play screen's prompts and buttons): the text table
// "TLXLocalizationFile" read once, looked up in the language the player chose.

#include <string>

#include "kit/localization/TLXLocalizationManager.h"

namespace GameTexts {
inline constexpr const char* kTable = "TLXLocalizationFile";
using Table = Tavrel::Lumbrix::TLXLocalizationManager::Table;

// The table from the content; empty when there is none.
Table Load();
// The key's text in the menu's language while a localization manager is alive, else the stored
// choice; English where that language has none; "" for an unknown key.
std::string Get(const Table& texts, const std::string& key);
}  // namespace GameTexts
