/*
 * Builds a badge from its texts and picture, and describes it for the log.
 */
#include "kit/badges/Badge.h"

#include <fmt/format.h>

#include <utility>

namespace Tavrel::Lumbrix {

// Parameters run title, desc, title_sp, desc_sp, unlike the members; swapped strings would still
// compile.
Badge::Badge(std::string _title, std::string _desc, std::string _title_sp, std::string _desc_sp,
             host::AssetRef<host::Picture> _image)
    : title(std::move(_title)),
      title_sp(std::move(_title_sp)),
      desc(std::move(_desc)),
      desc_sp(std::move(_desc_sp)),
      image(std::move(_image)) {}

std::string Badge::ToString() const {
  return fmt::format("Badge \"{}\" ({})", title, image ? "with picture" : "without picture");
}

}  // namespace Tavrel::Lumbrix
