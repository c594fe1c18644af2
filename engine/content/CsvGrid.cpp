#include "engine/content/CsvGrid.h"

#include <csv.h>

#include <algorithm>

#include "engine/core/Assert.h"

namespace host {
namespace {

// The lines as libcsv reports them: fields via OnField, line ends via OnLineEnd.
struct Collector {
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> current;
  bool inLine = false;         // a field of the current line has been reported
  bool afterBareCr = false;    // the last thing reported was a line ended by a carriage return

  static void OnField(void* data, std::size_t size, void* self) {
    auto& c = *static_cast<Collector*>(self);
    // CSV_APPEND_NULL is not used, and an empty field may come with no buffer at all.
    c.current.emplace_back(data ? static_cast<const char*>(data) : "", data ? size : 0);
    c.inLine = true;
    c.afterBareCr = false;
  }

  // terminator: the character that ended the line, or -1 when the text ended inside it.
  static void OnLineEnd(int terminator, void* self) {
    auto& c = *static_cast<Collector*>(self);
    // With CSV_REPALL_NL every break is reported, so the LF of a CR LF pair arrives as a line of
    // its own with no fields: it belongs to the line the CR ended.
    if (terminator == CSV_LF && c.afterBareCr && !c.inLine) {
      c.afterBareCr = false;
      return;
    }
    c.lines.push_back(std::move(c.current));
    c.current.clear();
    c.inLine = false;
    c.afterBareCr = terminator == CSV_CR;
  }
};

}  // namespace

std::optional<CsvGrid> CsvGrid::Split(std::string_view text, std::string* error) {
  csv_parser parser;
  // Every break is reported so that empty lines count as lines; no strict mode, so malformed
  // quoting is read as text instead of failing the whole grid.
  if (csv_init(&parser, CSV_REPALL_NL) != 0) {
    if (error) *error = "the CSV parser could not be set up (out of memory)";
    return std::nullopt;
  }
  Collector collector;
  const std::size_t parsed =
      csv_parse(&parser, text.data(), text.size(), Collector::OnField, Collector::OnLineEnd, &collector);
  // csv_parse stops short only on an error; csv_fini then reports the last line's end.
  const int status = parsed == text.size()
                   ? csv_fini(&parser, Collector::OnField, Collector::OnLineEnd, &collector)
                   : csv_error(&parser);
  csv_free(&parser);
  if (status != CSV_SUCCESS) {
    if (error) {
      *error = "the CSV text could not be split at byte " + std::to_string(parsed) + ": " +
               csv_strerror(status);
    }
    return std::nullopt;
  }

  std::size_t widest = 0;
  for (const auto& line : collector.lines) widest = std::max(widest, line.size());

  CsvGrid grid;
  grid.columns_ = static_cast<int>(widest) + 1;
  grid.lines_ = static_cast<int>(collector.lines.size()) + 1;
  grid.rows_ = std::move(collector.lines);
  return grid;
}

const std::string& CsvGrid::At(int column, int line) const {
  HOST_ASSERT(column >= 0 && column < columns_ && line >= 0 && line < lines_,
              "CsvGrid::At outside the grid");
  static const std::string kEmpty;
  const auto l = static_cast<std::size_t>(line);
  const auto c = static_cast<std::size_t>(column);
  return l < rows_.size() && c < rows_[l].size() ? rows_[l][c] : kEmpty;
}

}  // namespace host
