#pragma once
// WebAddress: the checks and the encoding every page address passes before it reaches the embedded
// web view or the system browser. Only http and https are ever opened or loaded, so a page, an ad
// record or a scene cannot make the app open files, run scripts or start other programs through
// an address.

#include <string>
#include <string_view>

namespace Tavrel::Lumbrix {

class WebAddress {
 public:
  WebAddress() = delete;

  // True for an absolute http or https address (scheme in any case) that names a host and holds
  // no control characters (host::WebAddressProblem, the check every fetch passes too). Everything
  // else is refused by the web view and the system browser.
  static bool IsWebAddress(std::string_view url);

  // The address with every space replaced by "%20" and nothing else changed, so an address that
  // already holds "%20" is not encoded a second time.
  static std::string EncodeSpaces(std::string_view url);
};

}  // namespace Tavrel::Lumbrix
