#pragma once
// The one check every address passes before anything fetches it, opens it in a browser or shows
// it in a web view: an absolute http or https address that names a host. Only those are ever used,
// so a page, an ad record, a scene or a command line cannot make the program read files, run
// scripts or start other programs through an address.

#include <string>
#include <string_view>

namespace host {

// Why url is refused ("" when it is accepted). Accepted: the scheme http or https in any case
// ("HtTp://" is the same scheme), then "//", an authority that names a host (after any
// credentials; an IPv6 host in brackets), an optional port of digits up to 65535, and no control
// characters anywhere. "http:///etc/passwd" names no host and is refused. The reason never quotes
// more of the address than its scheme, cut short.
[[nodiscard]] std::string WebAddressProblem(std::string_view url);
inline bool IsWebAddress(std::string_view url) { return WebAddressProblem(url).empty(); }

}  // namespace host
