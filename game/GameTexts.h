#pragma once
// GameTexts: the game's text table ("TLXLocalizationFile") for screens outside the kit's labels,
// in the language the player chose: the menu's when a localization manager is alive, else the
// stored choice (the menu's manager does not outlive the menu).

#include <string>

#include "kit/localization/TLXLocalizationManager.h"

class GameTexts {
 public:
  static constexpr const char* kTable = "TLXLocalizationFile";

  // Reads the table; false (nothing read) when the resource is missing or empty.
  bool Load();
  // The key's text in the player's language (English when that one is empty); "" when absent.
  std::string Get(const std::string& key) const;

 private:
  Tavrel::Lumbrix::TLXLocalizationManager::Table table_;
};
