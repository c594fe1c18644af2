#pragma once
// TLXLocalizationManager: the kit's translation table and the language its labels show. One per
// scene that shows kit texts; the first to wake is the instance and a later one destroys its own
// scene object.
//
// When it wakes it collects the active TLXLocalizedText labels under `canvas`, records the device's
// language under the device key "Language" (1 Spanish, 0 otherwise; nothing reads it back), starts
// showing English whatever the device's language, and reads the table from the text resource
// "TLXLocalizationFile" once. When it starts it fills every collected label. Labels that were
// inactive at wake-up, or made later, are filled only by their own SetKey/SetText.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"
#include "kit/localization/Language.h"

namespace Tavrel::Lumbrix {

class TLXLocalizedText;

class TLXLocalizationManager : public host::Component {
  HOST_COMPONENT(TLXLocalizationManager)
 public:
  static void Describe(host::TypeBuilder<TLXLocalizationManager>& t);

  // Per key the translations in Language order: [0] English, [1] Spanish.
  using Table = std::unordered_map<std::string, std::vector<std::string>>;

  // The live singleton; none before the first wakes and after it is destroyed.
  static inline host::Ref<TLXLocalizationManager> instance;

  // ---- editor ----
  // Root of the UI whose labels are localized.
  host::Ref<host::Object> canvas;
  // Answer for a key that is not in the table.
  std::string missingTextString = "Localized text not found";

  // ---- working state ----
  // The labels collected under canvas at wake-up, in depth-first order.
  std::vector<host::Ref<TLXLocalizedText>> allTextObjects;
  Table localizedText;
  // True once loading has been attempted, whatever its outcome.
  bool isReady = false;

  // The shown language, read or written with no other effect (no label is refreshed).
  Language GameLanguage() const { return _shownLanguage; }
  void GameLanguage(Language language) { _shownLanguage = language; }
  // The instance shows currentLanguage, which is stored under "Language"; then every label this
  // manager collected is refreshed. The language switch of a menu calls this.
  void SetGameLanguage(Language currentLanguage);

  // Collects every TLXLocalizedText on canvas and its descendants that is active now.
  void GetAllTextObjects();
  // SetText on each collected label that still exists, in collection order.
  void SetAllTextObjects();
  // Replaces the table by the one in the text resource fileName. A missing or empty resource
  // logs "Cannot find file!" and leaves the table empty; isReady is set either way.
  void LoadLocalizedText(std::string_view fileName);
  // The key's translation in the shown language, or missingTextString.
  std::string GetLocalizedValue(std::string_view key) const;
  bool GetIsReady() const { return isReady; }

  // The table held by a resource's text (source names it in log lines). Duplicate keys keep their
  // first row and log two errors: the key, then what went wrong. Ends by logging "Data loaded,
  // dictionary contains: N entries". A text that is no table logs an error and gives an empty
  // table. Needs no runtime; safe on any text.
  static Table ReadTable(std::string_view text, std::string_view source);

  void Awake() override;
  void Start() override;

 private:
  Language _shownLanguage = Language::ENGLISH;
};

}  // namespace Tavrel::Lumbrix
