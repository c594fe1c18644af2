/*
 * Checks an address purely as text, left to right: control characters, the scheme, then the
 * authority split into credentials, host and port. Each step narrows a view into the caller's
 * string, and the first rule broken returns its reason.
 */
#include "engine/net/WebAddress.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace host {

namespace {

// Only text is folded, so lowerPrefix must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lowerPrefix[i]) return false;
  return true;
}

// True for an empty view, which lets a missing port or a bare "host:" through.
bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string WebAddressProblem(std::string_view url) {
  if (url.empty()) return "the address is empty";
  for (const char c : url) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return "the address holds a control character";
  }
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (StartsWithNoCase(url, "http:") || StartsWithNoCase(url, "https:")) {
    return "not an absolute http or https address: '//' and a host must follow the scheme";
  } else {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "not an absolute http or https address";
    return fmt::format("scheme '{}' refused: only http and https addresses are used", log::Excerpt(url.substr(0, colon), 16));
  }
  // A backslash ends the authority too: browsers read it as a slash there.
  std::string_view authority = rest.substr(0, std::min(rest.find_first_of("/\\?#"), rest.size()));
  // Credentials go first, since their ':' would be taken for the port's: "user:pw@host:80" leaves
  // "host:80".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view hostName = authority;
  std::string_view port;
  // Brackets are handled before the search for ':' because an IPv6 host has its own: "[::1]:8080"
  // gives "::1" and "8080".
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return "the address has an unclosed '[' in its host";
    hostName = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return "the address has text after its bracketed host";
    if (!after.empty()) port = after.substr(1);
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    hostName = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (hostName.empty()) return "the address names no host";
  // The digit and length tests come before std::stoi so that it cannot throw: five digits reach
  // 99999 at most. Leading zeros count, so "00080" passes and "000080" does not.
  if (!AllDigits(port) || port.size() > 5 || (!port.empty() && std::stoi(std::string(port)) > 65535))
    return "the address has a port that is not a number from 0 to 65535";
  return {};
}

}  // namespace host
