#pragma once
// Badge: one badge the platform awarded, in both languages, with its picture once loaded.

#include <string>

#include "engine/content/Resources.h"

namespace Tavrel::Lumbrix {

class Badge {
 public:
  Badge(std::string _title, std::string _desc, std::string _title_sp, std::string _desc_sp,
        host::AssetRef<host::Picture> _image = nullptr);

  std::string title;     // English
  std::string title_sp;  // Spanish
  std::string desc;      // English
  std::string desc_sp;   // Spanish
  // None until the picture routine has loaded it, and for good when that failed.
  host::AssetRef<host::Picture> image;

  // For log lines: the English title, and whether the picture arrived.
  std::string ToString() const;
};

}  // namespace Tavrel::Lumbrix
