#pragma once
// LocalizationItem: one row of the translation table, a key and its text in each language.

#include <string>

namespace Tavrel::Lumbrix {

struct LocalizationItem {
  std::string Key;  // case-sensitive, compared whole
  std::string English;
  std::string Spanish;
};

}  // namespace Tavrel::Lumbrix
