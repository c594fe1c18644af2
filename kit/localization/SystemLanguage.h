#pragma once
// The device's system language, as the kit's texts need it.

#include <string>

namespace Tavrel::Lumbrix {

// The language of the device's messages as a lower-case ISO 639 code ("es", "en"); "" when the
// device names none. Read from the POSIX locale variables in their order of precedence (LC_ALL,
// LC_MESSAGES, LANG: the first that is set and not empty), "es_MX.UTF-8" giving "es"; the C and
// POSIX locales name no language.
std::string SystemLanguageCode();

}  // namespace Tavrel::Lumbrix
