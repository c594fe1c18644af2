#pragma once
// LocalizationData: the translation table as its resource holds it, {"items": [{"Key": ...,
// "English": ..., "Spanish": ...}, ...]}. The reader is pure (no runtime) and takes any text, so
// it can be fuzzed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/localization/LocalizationItem.h"

namespace Tavrel::Lumbrix {

struct LocalizationData {
  std::vector<LocalizationItem> items;  // in file order, duplicates included

  // Member names are case-sensitive; other members are ignored. A missing or non-string "English"
  // or "Spanish" reads as no text. A row that is not an object, or whose "Key" is missing or not a
  // string, cannot be looked up: it is left out with a warning. A missing "items" is an empty
  // table. None when the text is not a JSON object or "items" is not an array; why then says so.
  [[nodiscard]] static std::optional<LocalizationData> FromJson(std::string_view text, std::string& why);

  // What the content check holds a table to, beyond what FromJson takes: the text is JSON with no
  // member given twice, "items" is an array, every row is an object with string "Key", "English"
  // and "Spanish", and no key is empty or used twice. Every problem found, in file order; none for
  // a sound table.
  [[nodiscard]] static std::vector<std::string> Problems(std::string_view text);
};

}  // namespace Tavrel::Lumbrix
