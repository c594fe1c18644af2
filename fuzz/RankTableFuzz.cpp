// Fuzz target: the rank table, a CSV text of "title,wage" lines. The CSV grid it is split into
// (host::CsvGrid::Split) is checked against its documented shape, and PlayerData reads the same
// text as its rank table: through PlayerData::ReadRankTable where the game has that pure reader,
// otherwise through PlayerData::LoadStrings, which only reads the "rankStrings" resource, so each
// input is then written to the one file of a content folder of this run's own first.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/content/CsvGrid.h"
#include "engine/content/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "game/PlayerData.h"

namespace fs = std::filesystem;

namespace {

fs::path& ContentFolder() {
  static fs::path* folder = new fs::path;
  return *folder;
}

// The grid's shape: at least the extra column and line, and those are empty.
void CheckGrid(const host::CsvGrid& grid, std::string_view text) {
  FUZZ_CHECK(grid.columns() >= 1 && grid.lines() >= 1);
  FUZZ_CHECK(grid.textLines() == grid.lines() - 1);
  if (text.empty()) FUZZ_CHECK(grid.textLines() == 0);
  const int lastColumn = grid.columns() - 1;
  const int lastLine = grid.lines() - 1;
  for (int line = 0; line < grid.lines(); ++line) FUZZ_CHECK(grid.At(lastColumn, line).empty());
  for (int column = 0; column < grid.columns(); ++column) FUZZ_CHECK(grid.At(column, lastLine).empty());
}

template <class P>
concept HasPureReader = requires(std::string_view text) { P::ReadRankTable(text, text); };

// Reads text as the rank table into PlayerData's fields. Templated on the class so the branch
// for the reader the game lacks is never compiled.
template <class P>
void ReadRanks(std::string_view text) {
  if constexpr (HasPureReader<P>) {
    P::ReadRankTable(text, "fuzz input");
  } else {
    {
      std::ofstream out(ContentFolder() / "rankStrings.csv", std::ios::binary | std::ios::trunc);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      FUZZ_CHECK(out.good());
    }
    host::Resources::Clear();  // the text cache would answer with the previous input
    P::LoadStrings();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  jibfuzz::QuietLog();
  // Under TMPDIR, which tools/fuzz points into its run folder: a timed run skips the exit handler.
  std::string pattern = (fs::temp_directory_path() / "jib-fuzz-ranks-XXXXXX").string();
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
  ContentFolder() = pattern;
  host::Resources::SetRoot(ContentFolder());
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(ContentFolder(), ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string error;
  const std::optional<host::CsvGrid> grid = host::CsvGrid::Split(text, &error);
  // Only running out of memory stops the split.
  FUZZ_CHECK(grid.has_value());
  CheckGrid(*grid, text);

  PlayerData::Reset();
  ReadRanks<PlayerData>(text);
  // What was read came from the grid's first lines, in rank order; nothing else changed.
  for (int rank = 0; rank < PlayerData::kRanks; ++rank) {
    const auto i = static_cast<std::size_t>(rank);
    FUZZ_CHECK(std::isfinite(PlayerData::rankWages[i]));
    if (!PlayerData::rankStrings[i].empty()) {
      FUZZ_CHECK(rank < grid->textLines());
      FUZZ_CHECK(PlayerData::rankStrings[i] == grid->At(0, rank));
    }
  }
  FUZZ_CHECK(PlayerData::currentRank == 0 && !PlayerData::rankedUp);
  return 0;
}
