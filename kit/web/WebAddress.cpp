#include "kit/web/WebAddress.h"

#include <cctype>

namespace Tavrel::Lumbrix {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool WebAddress::IsWebAddress(std::string_view url) {
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) rest = url.substr(8);
  else if (StartsWithNoCase(url, "http://")) rest = url.substr(7);
  else return false;
  // "http://" alone, or straight into a path, query or fragment, names no host.
  return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

std::string WebAddress::EncodeSpaces(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    if (c == ' ') out += "%20";
    else out += c;
  }
  return out;
}

std::string WebAddress::ForLog(std::string_view url) {
  constexpr std::size_t kMaxShown = 200;
  std::string out;
  for (const char c : url.substr(0, kMaxShown)) {
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || u == 0x7f) ? '?' : c;
  }
  if (url.size() > kMaxShown) out += "...";
  return out;
}

}  // namespace Tavrel::Lumbrix
