#pragma once
// UserData: the player's data as the platform's sign-in flow hands it over, read from its JSON
// text. The reader is pure (no runtime, no store) and takes any bytes, so it can be fuzzed.

#include <optional>
#include <string>
#include <string_view>

namespace Tavrel::Lumbrix {

struct UserData {
  std::string email;
  std::string firstName;
  std::string lastName;
  std::string zipCode;
  std::string luid;

  // Reads {"data": {"email": ..., "firstName": ..., "lastName": ..., "zipCode": ..., "luid": ...}}.
  // A missing member reads as no text, and so does a name, address or postal code that is not a
  // string (a warning names the member); other members are ignored. None when the text is not
  // JSON, is not an object, has no object "data", or its "luid" is neither missing, null nor a
  // string, or holds a control character (NUL, line breaks, C0, DEL, C1, U+2028, U+2029); why then says
  // which, without quoting any of the text (it may hold the player's data).
  [[nodiscard]] static std::optional<UserData> FromJson(std::string_view jsonData, std::string& why);
};

}  // namespace Tavrel::Lumbrix
