#include "game/PlayerData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/content/CsvGrid.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/ProgressKeys.h"

namespace {

// A wage cell as a 32-bit float with '.' as the decimal point, independent of the device's
// locale. The whole cell must be the number, and it must be finite ("inf" and "nan" would
// otherwise reach the pay).
std::optional<float> ParseWage(const std::string& text) {
  float value = 0.0f;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool LineIsEmpty(const host::CsvGrid& grid, int line) {
  for (int c = 0; c < grid.columns(); ++c) {
    if (!grid.At(c, line).empty()) return false;
  }
  return true;
}

// What makes line i of the grid unusable as a rank, or none with its wage set.
std::optional<std::string> LineFault(const host::CsvGrid& grid, int i, float& wage) {
  if (LineIsEmpty(grid, i)) return "the line is empty";
  // A line that is not empty has a cell, so the grid has at least two columns.
  const std::string& wageText = grid.At(1, i);
  if (wageText.empty()) return "the line has no wage";
  const std::optional<float> value = ParseWage(wageText);
  if (!value)
    return fmt::format("the wage \"{}\" is not a finite number with a '.' decimal point", wageText);
  if (!(*value > 0.0f && *value <= PlayerData::kMaxWage))
    return fmt::format("the wage {} is not above 0 and at most {}", wageText, PlayerData::kMaxWage);
  wage = *value;
  return std::nullopt;
}

}  // namespace

void PlayerData::LoadStrings() {
  rankStrings = {};
  rankWages = {};

  const std::string_view resource = kRankTableResource;
  const host::AssetRef<host::TextAsset> asset = host::Resources::LoadText(resource);
  if (!asset) {
    host::log::Error("{}: the rank table could not be loaded; ranks have no titles and a wage of 0", resource);
    return;
  }
  ReadRankTable(asset->text, resource);
}

void PlayerData::ReadRankTable(std::string_view text, std::string_view resource) {
  rankStrings = {};
  rankWages = {};
  std::string error;
  const std::optional<host::CsvGrid> grid = host::CsvGrid::Split(text, &error);
  if (!grid) {
    host::log::Error("{}: {}; ranks have no titles and a wage of 0", resource, error);
    return;
  }

  // Lines are numbered from 1 in the messages, as an editor shows them. The first faulty line
  // ends the load: the lines before it keep their values, it and those after stay at initial.
  for (int i = 0; i < grid->textLines(); ++i) {
    const int lineNumber = i + 1;
    if (i >= kRanks) {
      host::log::Error("{}: line {}: the rank table has more than {} lines; line {} and after are ignored",
                       resource, lineNumber, kRanks, lineNumber);
      return;
    }
    float wage = 0.0f;
    if (const std::optional<std::string> fault = LineFault(*grid, i, wage)) {
      host::log::Error("{}: line {}: {}; ranks from {} on have no title and a wage of 0", resource, lineNumber,
                       *fault, i);
      return;
    }
    rankStrings[static_cast<std::size_t>(i)] = grid->At(0, i);
    rankWages[static_cast<std::size_t>(i)] = wage;
  }
}

std::vector<std::string> PlayerData::RankTableProblems(std::string_view text) {
  std::string error;
  const std::optional<host::CsvGrid> grid = host::CsvGrid::Split(text, &error);
  if (!grid) return {error};
  std::vector<std::string> out;
  const int lines = grid->textLines();
  if (lines != kRanks) out.push_back(fmt::format("the rank table has {} lines; it needs one for each of the {} ranks", lines, kRanks));
  for (int i = 0; i < std::min(lines, kRanks); ++i) {
    const int lineNumber = i + 1;
    float wage = 0.0f;
    if (const std::optional<std::string> fault = LineFault(*grid, i, wage)) {
      out.push_back(fmt::format("line {}: {}", lineNumber, *fault));
      continue;
    }
    const std::string& title = grid->At(0, i);
    if (title.find_first_not_of(" \t") == std::string::npos)
      out.push_back(fmt::format("line {}: the rank has no title", lineNumber));
    else if (std::any_of(title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      out.push_back(fmt::format("line {}: the title holds a control character", lineNumber));
    for (int c = 2; c < grid->columns(); ++c)
      if (!grid->At(c, i).empty()) {
        out.push_back(fmt::format("line {}: the line holds more than a title and a wage", lineNumber));
        break;
      }
  }
  return out;
}

bool PlayerData::RankUp(std::string_view levelName) {
  host::PrefsStore& prefs = host::Prefs();
  // The check and both writes together: a kill never leaves the rank raised without the mark.
  host::PrefsTransaction rankUp(prefs);
  const std::string rankedKey = ProgressKeys::Ranked(levelName);
  if (prefs.GetString(rankedKey) == "TRUE") return false;
  if (currentRank < kTopRank) currentRank += 1;  // the top rank stays the top rank
  prefs.SetInt(ProgressKeys::CurrentRank(), currentRank);
  prefs.SetString(rankedKey, "TRUE");
  rankedUp = true;
  return true;
}

void PlayerData::Reset() {
  currentRank = 0;
  totalEarnings = 0.0f;
  rankStrings = {};
  rankWages = {};
  rankedUp = false;
}
