#include "kit/localization/LocalizationData.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Tavrel::Lumbrix {
namespace {

std::string TextMember(const nlohmann::json& row, const char* name) {
  const auto it = row.find(name);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<LocalizationData> LocalizationData::FromJson(std::string_view text, std::string& why) {
  // JSON text holds no NUL byte anywhere; the parser would take one as the end of the text and
  // accept whatever came before it.
  if (text.find('\0') != std::string_view::npos) {
    why = "the text holds a NUL byte";
    return std::nullopt;
  }
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    why = e.what();
    return std::nullopt;
  }
  if (!root.is_object()) {
    why = "the top level is not a JSON object";
    return std::nullopt;
  }
  LocalizationData data;
  const auto items = root.find("items");
  if (items == root.end()) return data;
  if (!items->is_array()) {
    why = "\"items\" is not an array";
    return std::nullopt;
  }
  data.items.reserve(items->size());
  for (std::size_t i = 0; i < items->size(); ++i) {
    const nlohmann::json& row = (*items)[i];
    const auto key = row.find("Key");  // end() for a row that is not an object
    if (key == row.end() || !key->is_string()) {
      host::log::Warning("Localization row {} has no text \"Key\"; left out", i);
      continue;
    }
    data.items.push_back({key->get<std::string>(), TextMember(row, "English"), TextMember(row, "Spanish")});
  }
  return data;
}

}  // namespace Tavrel::Lumbrix
