/*
 * Load fills the table and Get picks a text from it; until a Load succeeds, Get returns "" for
 * every key.
 */
#include "game/GameTexts.h"

#include "engine/content/Resources.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ProgressKeys.h"

bool GameTexts::Load() {
  const host::AssetRef<host::TextAsset> file = host::Resources::LoadText(kTable);
  // An early return leaves a table from a previous Load in place.
  if (!file || file->text.empty()) return false;
  table_ = Tavrel::Lumbrix::TLXLocalizationManager::ReadTable(file->text, kTable);
  return true;
}

std::string GameTexts::Get(const std::string& key) const {
  using Tavrel::Lumbrix::TLXLocalizationManager;
  const int language = TLXLocalizationManager::instance
                           ? static_cast<int>(TLXLocalizationManager::instance->GameLanguage())
                           : host::Prefs().GetInt(ProgressKeys::kLanguage, 0);
  const auto it = table_.find(key);
  if (it == table_.end() || it->second.empty()) return {};
  // A negative language turns into a huge index, so -1, like 5 in a row of two texts, falls back
  // to entry 0.
  const auto index = static_cast<std::size_t>(language) < it->second.size() ? static_cast<std::size_t>(language) : 0;
  return it->second[index].empty() ? it->second[0] : it->second[index];
}
