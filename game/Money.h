#pragma once
// Money on screen: the US-dollar currency format of the "en-US" culture, whatever the device's
// language. C0 is whole dollars with comma group separators ($1,234); C has two decimals
// ($1,234.50). Rounding is half away from zero on the value as written in its shortest decimal
// form (12.5 → $13, 0.125 → $0.13). A negative amount reads "-$1,234"; an amount that rounds to
// zero has no sign. The game writes its own "+" or "-" before the formatted absolute value where
// a sign is wanted.

#include <string>

namespace Money {

std::string FormatC0(int dollars);
std::string FormatC0(float dollars);
std::string FormatC(float dollars);

}  // namespace Money
