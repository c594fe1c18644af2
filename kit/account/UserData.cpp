#include "kit/account/UserData.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Tavrel::Lumbrix {
namespace {

std::string TextMember(const nlohmann::json& data, const char* name) {
  const auto it = data.find(name);
  if (it == data.end()) return {};
  if (!it->is_string()) {
    host::log::Warning("User data member \"data.{}\" is not a string; read as no text", name);
    return {};
  }
  return it->get<std::string>();
}

// True when the id holds a control character (C0, DEL or C1) or a Unicode line or paragraph
// separator. The id prefixes every progress key and is written to the log, so such an id could
// split a key or forge a log line; the parser has already refused text that is not UTF-8.
bool HoldsControlCharacter(std::string_view id) {
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto b = static_cast<unsigned char>(id[i]);
    if (b < 0x20 || b == 0x7f) return true;
    const auto next = [&](std::size_t k) { return i + k < id.size() ? static_cast<unsigned char>(id[i + k]) : 0; };
    if (b == 0xc2 && next(1) >= 0x80 && next(1) <= 0x9f) return true;
    if (b == 0xe2 && next(1) == 0x80 && (next(2) == 0xa8 || next(2) == 0xa9)) return true;
  }
  return false;
}

}  // namespace

std::optional<UserData> UserData::FromJson(std::string_view jsonData, std::string& why) {
  // Parsed without exceptions and without the parser's message: that quotes the last bytes read,
  // which may be the player's e-mail address.
  // JSON text holds no NUL byte anywhere; the parser would take one as the end of the text and
  // accept whatever came before it.
  if (jsonData.find('\0') != std::string_view::npos) {
    why = "the text holds a NUL byte";
    return std::nullopt;
  }
  nlohmann::json root = nlohmann::json::parse(jsonData.begin(), jsonData.end(), nullptr, false);
  if (root.is_discarded()) {
    why = "the text is not JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    why = "the text is not a JSON object";
    return std::nullopt;
  }
  const auto data = root.find("data");
  if (data == root.end() || !data->is_object()) {
    why = "it has no object \"data\"";
    return std::nullopt;
  }
  // The id decides whose progress is read and written: one that is not a text is refused rather
  // than read as nobody, which would sign in "as " with the anonymous keys. Null is no id at all,
  // like a missing member.
  const auto luid = data->find("luid");
  if (luid != data->end() && !luid->is_string() && !luid->is_null()) {
    why = "member \"data.luid\" is not a string";
    return std::nullopt;
  }
  if (luid != data->end() && luid->is_string() && HoldsControlCharacter(luid->get_ref<const std::string&>())) {
    why = "member \"data.luid\" holds a control character";
    return std::nullopt;
  }
  UserData user;
  user.email = TextMember(*data, "email");
  user.firstName = TextMember(*data, "firstName");
  user.lastName = TextMember(*data, "lastName");
  user.zipCode = TextMember(*data, "zipCode");
  user.luid = TextMember(*data, "luid");
  return user;
}

}  // namespace Tavrel::Lumbrix
