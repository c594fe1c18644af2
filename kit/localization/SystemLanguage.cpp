/*
 * Reduces the locale named by the environment to its bare language part in lower case, or to an
 * empty string when that part is missing or holds anything but letters.
 */
#include "kit/localization/SystemLanguage.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace Tavrel::Lumbrix {

std::string SystemLanguageCode() {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  // language[_territory][.codeset][@modifier]; some systems write a hyphen for the underscore.
  const std::size_t end = locale.find_first_of("_.@-");
  // Without a separator end is npos and substr takes the whole text, so "ES" goes on as "ES" and
  // ends as "es".
  const std::string_view language = locale.substr(0, end);
  if (language == "C" || language == "POSIX") return {};
  std::string code;
  for (char c : language) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return {};
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

}  // namespace Tavrel::Lumbrix
