// Fuzz target: the localization table (LocalizationData::FromJson and the manager's
// TLXLocalizationManager::ReadTable, which builds the lookup table from it).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "fuzz/FuzzSupport.h"
#include "kit/localization/LocalizationData.h"
#include "kit/localization/TLXLocalizationManager.h"

using Tavrel::Lumbrix::LocalizationData;
using Tavrel::Lumbrix::LocalizationItem;
using Tavrel::Lumbrix::TLXLocalizationManager;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string why;
  const std::optional<LocalizationData> parsed = LocalizationData::FromJson(text, why);
  FUZZ_CHECK(parsed.has_value() == why.empty());

  const TLXLocalizationManager::Table table = TLXLocalizationManager::ReadTable(text, "fuzz input");
  if (!parsed) {
    FUZZ_CHECK(table.empty());
    return 0;
  }
  // One entry per distinct key, each holding the first row of its key, English then Spanish.
  std::unordered_map<std::string, const LocalizationItem*> first;
  for (const LocalizationItem& item : parsed->items) first.try_emplace(item.Key, &item);
  FUZZ_CHECK(table.size() == first.size());
  for (const auto& [key, item] : first) {
    const auto it = table.find(key);
    FUZZ_CHECK(it != table.end());
    FUZZ_CHECK(it->second.size() == 2);
    FUZZ_CHECK(it->second[0] == item->English && it->second[1] == item->Spanish);
  }
  return 0;
}
