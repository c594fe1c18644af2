/*
 * Loads the translation table and gets its texts onto the collected labels. Awake claims the
 * singleton, gathers the labels and reads the table; Start then calls SetText on the labels, and a
 * label fetches its own text back through GetLocalizedValue on the instance. A language switch
 * repeats only that refresh, since the table holds both languages at once.
 */
#include "kit/localization/TLXLocalizationManager.h"

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PrefsStore.h"
#include "kit/localization/LocalizationData.h"
#include "kit/localization/SystemLanguage.h"
#include "kit/localization/TLXLocalizedText.h"

namespace Tavrel::Lumbrix {
namespace {

constexpr const char* kTableResource = "TLXLocalizationFile";
// Device key, never prefixed by a player id.
constexpr const char* kLanguageKey = "Language";

}  // namespace

HOST_DEFINE_TYPE(TLXLocalizationManager, "TLXLocalizationManager")

void TLXLocalizationManager::Describe(host::TypeBuilder<TLXLocalizationManager>& t) {
  t.Field("canvas", &TLXLocalizationManager::canvas)
      .Field("missingTextString", &TLXLocalizationManager::missingTextString)
      .Message("GetAllTextObjects", &TLXLocalizationManager::GetAllTextObjects)
      .Message("SetAllTextObjects", &TLXLocalizationManager::SetAllTextObjects);
}

void TLXLocalizationManager::Awake() {
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    // The first manager stays; this one goes with its object and does nothing meanwhile.
    host::RT().Destroy(&gameObject());
    return;
  }
  GetAllTextObjects();
  // "es_MX.UTF-8" gives the code "es" and stores 1; "fr_FR", or no locale at all, stores 0.
  host::Prefs().SetInt(kLanguageKey, SystemLanguageCode() == "es" ? 1 : 0);
  _shownLanguage = Language::ENGLISH;
  LoadLocalizedText(kTableResource);
}

void TLXLocalizationManager::Start() {
  // A manager that lost the singleton check in Awake collected no labels and loaded no table, so
  // it has nothing to fill should Start still reach it.
  if (instance.get() != this) return;
  SetAllTextObjects();
}

void TLXLocalizationManager::SetGameLanguage(Language currentLanguage) {
  // Labels read the language from the instance, so a switch called on another manager has to be
  // written there to show. Without an instance this manager takes the value itself. The refresh
  // below still walks this manager's own labels.
  TLXLocalizationManager* shown = instance ? instance.get() : this;
  shown->_shownLanguage = currentLanguage;
  host::Prefs().SetInt(kLanguageKey, static_cast<std::int32_t>(currentLanguage));
  SetAllTextObjects();
}

void TLXLocalizationManager::GetAllTextObjects() {
  // Clearing first keeps a repeated call from listing a label twice, and leaves the list empty
  // when there is no canvas.
  allTextObjects.clear();
  if (!canvas) {
    host::log::Warning("TLXLocalizationManager on '{}' has no canvas; no label is localized", gameObject().name);
    return;
  }
  for (TLXLocalizedText* label : canvas->GetComponentsInChildren<TLXLocalizedText>(false))
    allTextObjects.emplace_back(label);
}

void TLXLocalizationManager::SetAllTextObjects() {
  // A label's refresh may destroy or add labels; walk a copy of the handles.
  const std::vector<host::Ref<TLXLocalizedText>> labels = allTextObjects;
  for (const host::Ref<TLXLocalizedText>& label : labels)
    if (label) label->SetText();
}

void TLXLocalizationManager::LoadLocalizedText(std::string_view fileName) {
  localizedText = Table();
  const host::AssetRef<host::TextAsset> file = host::Resources::LoadText(fileName);
  if (!file || file->text.empty()) host::log::Error("Cannot find file!");
  else localizedText = ReadTable(file->text, fileName);
  isReady = true;
}

std::string TLXLocalizationManager::GetLocalizedValue(std::string_view key) const {
  const auto it = localizedText.find(std::string(key));
  const auto index = static_cast<std::size_t>(_shownLanguage);
  // ReadTable stores two texts per key, so index 0 or 1 is in range and a Language cast from 2 or
  // -1 falls back to missingTextString. An empty translation counts as found and is returned
  // empty.
  if (it == localizedText.end() || index >= it->second.size()) return missingTextString;
  return it->second[index];
}

TLXLocalizationManager::Table TLXLocalizationManager::ReadTable(std::string_view text, std::string_view source) {
  Table table;
  std::string why;
  std::optional<LocalizationData> data = LocalizationData::FromJson(text, why);
  if (!data) {
    host::log::Error("Localization table '{}' is not usable ({}); no texts loaded", source, why);
    return table;
  }
  for (LocalizationItem& item : data->items) {
    // try_emplace leaves an existing entry untouched, which is what lets the first row win. A new
    // entry starts as an empty vector and is filled at the end of the loop body.
    const auto [at, added] = table.try_emplace(item.Key);
    if (!added) {
      host::log::Error("{}", item.Key);
      host::log::Error("An item with the same key has already been added to the localization table; its first entry is kept");
      continue;
    }
    // The order must match the values of Language, as GetLocalizedValue indexes with them. Moving
    // the texts out is fine because data is local to this call.
    at->second = {std::move(item.English), std::move(item.Spanish)};
  }
  host::log::Info("Data loaded, dictionary contains: {} entries", table.size());
  return table;
}

}  // namespace Tavrel::Lumbrix
