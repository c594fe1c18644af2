#include "game/GameTexts.h"

#include "engine/content/Resources.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ProgressKeys.h"

namespace GameTexts {

Table Load() {
  const host::AssetRef<host::TextAsset> file = host::Resources::LoadText(kTable);
  if (!file || file->text.empty()) return {};
  return Tavrel::Lumbrix::TLXLocalizationManager::ReadTable(file->text, kTable);
}

std::string Get(const Table& texts, const std::string& key) {
  using Tavrel::Lumbrix::TLXLocalizationManager;
  // The menu's manager does not outlive the menu; its choice is stored for the play scene.
  const int language = TLXLocalizationManager::instance
                           ? static_cast<int>(TLXLocalizationManager::instance->GameLanguage())
                           : host::Prefs().GetInt(ProgressKeys::kLanguage, 0);
  const auto it = texts.find(key);
  if (it == texts.end() || it->second.empty()) return {};
  const auto index = static_cast<std::size_t>(language) < it->second.size() ? static_cast<std::size_t>(language) : 0;
  return it->second[index].empty() ? it->second[0] : it->second[index];
}

}  // namespace GameTexts
