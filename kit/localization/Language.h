#pragma once
// Language: the languages of the kit's texts. The value is also the index of the translation in a
// table entry, so the order is fixed.

#include <cstdint>

namespace Tavrel::Lumbrix {

enum class Language : std::int32_t {
  ENGLISH = 0,
  SPANISH = 1,
};

}  // namespace Tavrel::Lumbrix
