/*
 * Forwards the address check to the host and percent-encodes spaces.
 */
#include "kit/web/WebAddress.h"

#include "engine/net/WebAddress.h"

namespace Tavrel::Lumbrix {

bool WebAddress::IsWebAddress(std::string_view url) { return host::IsWebAddress(url); }

// Only the space character changes: "a b%20c" becomes "a%20b%20c".
std::string WebAddress::EncodeSpaces(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    if (c == ' ') out += "%20";
    else out += c;
  }
  return out;
}

}  // namespace Tavrel::Lumbrix
