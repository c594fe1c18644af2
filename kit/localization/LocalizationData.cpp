/*
 * Turns the text of a translation table into rows and, separately, lists what is wrong with such a
 * text. FromJson is the lenient reader: it gives up when the overall shape is wrong but merely
 * drops a row it cannot key. Problems walks the same shape strictly and gathers messages, going on
 * after a bad row. Both refuse a NUL byte before parsing and share no state, so neither needs the
 * other to have run.
 */
#include "kit/localization/LocalizationData.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unordered_set>

#include "engine/content/ContentJson.h"
#include "engine/content/FieldBinding.h"
#include "engine/core/Log.h"

namespace Tavrel::Lumbrix {
namespace {

// The type is tested before get, which would throw on a number or null; such a member reads as
// empty text and its row is still kept.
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
  std::optional<host::ParsedJson> parsed = host::ParseJsonGuarded(text, why);
  if (!parsed) return std::nullopt;
  const nlohmann::json& root = parsed->doc;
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

std::vector<std::string> LocalizationData::Problems(std::string_view text) {
  std::vector<std::string> out;
  std::string why;
  if (text.find('\0') != std::string_view::npos) return {"the text holds a NUL byte"};
  const std::optional<host::ParsedJson> parsed = host::ParseJsonGuarded(text, why);
  if (!parsed) return {"malformed JSON: " + why};
  out = host::DuplicateMessages(*parsed);
  const nlohmann::json& root = parsed->doc;
  // The condition below tests is_object first, so items is dereferenced only when it points at a
  // real member.
  const auto items = root.is_object() ? root.find("items") : root.end();
  if (!root.is_object() || items == root.end() || !items->is_array()) {
    out.push_back(R"(the table is {"items": [{"Key": ..., "English": ..., "Spanish": ...}, ...]})");
    return out;
  }
  std::unordered_set<std::string> keys;
  for (std::size_t i = 0; i < items->size(); ++i) {
    const nlohmann::json& row = (*items)[i];
    if (!row.is_object()) {
      out.push_back(fmt::format("items[{}]: a row is an object, not {}", i, host::DescribeJson(row)));
      continue;
    }
    for (const char* member : {"Key", "English", "Spanish"}) {
      const auto it = row.find(member);
      if (it == row.end()) out.push_back(fmt::format("items[{}]: the row has no \"{}\"", i, member));
      else if (!it->is_string())
        out.push_back(fmt::format("items[{}].{}: expects a string, got {}", i, member, host::DescribeJson(*it)));
    }
    const auto key = row.find("Key");
    // A missing or non-string key was already reported by the loop above; it has no text to
    // compare with earlier rows.
    if (key == row.end() || !key->is_string()) continue;
    const std::string& name = key->get_ref<const std::string&>();
    // An empty key never enters the set, so two empty keys give two "is empty" messages and no
    // duplicate message. With keys A, B, A the third insert fails and items[2] is reported.
    if (name.empty()) out.push_back(fmt::format("items[{}].Key: is empty", i));
    else if (!keys.insert(name).second)
      out.push_back(fmt::format("items[{}].Key: {} is given to an earlier row too; only the first is used", i,
                                host::QuotedExcerpt(name)));
  }
  return out;
}

}  // namespace Tavrel::Lumbrix
