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
  UserData user;
  user.email = TextMember(*data, "email");
  user.firstName = TextMember(*data, "firstName");
  user.lastName = TextMember(*data, "lastName");
  user.zipCode = TextMember(*data, "zipCode");
  user.luid = TextMember(*data, "luid");
  return user;
}

}  // namespace Tavrel::Lumbrix
