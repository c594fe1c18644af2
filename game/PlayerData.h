#pragma once
// PlayerData: the process-wide record of the player's rank, earnings and the rank table (title and
// hourly wage of each rank), and the rule that raises the rank once per level.

#include <array>
#include <string>
#include <string_view>
#include <vector>

class PlayerData {
 public:
  PlayerData() = delete;

  static constexpr int kRanks = 6;  // 0-3 apprentice stages, 4 journeyperson, 5 master
  static constexpr int kTopRank = kRanks - 1;

  // The player's rank, 0 to 5; loaded from the store by the main menu, raised by RankUp.
  static inline int currentRank = 0;
  // Total earnings in dollars, loaded from the store by the main menu for display.
  static inline float totalEarnings = 0.0f;
  // Title and hourly wage (dollars) of each rank, filled by LoadStrings.
  static inline std::array<std::string, kRanks> rankStrings{};
  static inline std::array<float, kRanks> rankWages{};
  // The level just completed raised the rank.
  static inline bool rankedUp = false;

  // The resource the rank table is read from: one "title,wage" line per rank, in rank order.
  static constexpr std::string_view kRankTableResource = "rankStrings";

  // Highest hourly wage a rank may pay, dollars. A level's pay (its hours times the wage) and the
  // earnings of a whole game then stay far inside the whole numbers the result panel counts in.
  static constexpr float kMaxWage = 10'000.0f;

  // Fills rankStrings and rankWages from the rank table. The table is cleared first, so entries the
  // resource does not give keep their initial values (empty title, wage 0). Wages are read with a
  // '.' decimal point whatever the device's language. A faulty table (more than six lines, an
  // empty line, a wage that is not a finite number above 0 and at most kMaxWage) keeps the lines before the fault and logs an
  // error naming the resource and the line; a missing resource logs an error and leaves the table
  // at its initial values.
  static void LoadStrings();
  // Fills rankStrings and rankWages from a rank table's text (the same rules as LoadStrings);
  // source names it in error lines.
  static void ReadRankTable(std::string_view text, std::string_view source);
  // What the content check holds a rank table's text to: exactly six lines, each a title that is
  // not empty and holds no control character and a wage the reader takes, and nothing more on a
  // line. Every problem, as
  // "line N: what"; none for a sound table.
  [[nodiscard]] static std::vector<std::string> RankTableProblems(std::string_view text);

  // Raises the rank for completing levelName (the level's catalogue name), once per level and
  // player: false when that level has raised the rank before (nothing changes); otherwise the rank
  // goes up by one unless it is already the top rank, the rank and the level's ranked flag are
  // stored, rankedUp is set and the result is true.
  static bool RankUp(std::string_view levelName);

  // Every field back to its initial value.
  static void Reset();
};
