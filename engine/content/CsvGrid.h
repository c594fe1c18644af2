#pragma once
// CsvGrid: a comma-separated text split into a grid of cells indexed [column, line], over libcsv.
//
// Grid shape: one more column than the widest line has cells and one more line than the text has
// lines; every cell a line does not have (including the whole extra column and line) is empty.
//
// What counts as a line: line feed, carriage return and CR LF each end a line. A break at the very
// end of the text ends the last line and does not start another one, so "a\nb\n" and "a\nb" both
// have two lines while "a\nb\n\n" has three, the last one empty. An empty text has no lines.
//
// Cells: fields are separated by commas; a field may be enclosed in double quotes and may then hold
// commas and line breaks, with a doubled double quote standing for one. Spaces and tabs around a
// field are dropped (inside quotes they are kept). Malformed quoting is read leniently, never
// refused: a stray quote inside an unquoted field is kept as text and an unterminated quote runs
// to the end of the text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class CsvGrid {
 public:
  // Splits text into its grid. Fails only when the parser itself cannot go on (out of memory);
  // error then says why.
  [[nodiscard]] static std::optional<CsvGrid> Split(std::string_view text, std::string* error = nullptr);

  // Grid dimensions (the text's widest line + 1, the text's lines + 1).
  int columns() const { return columns_; }
  int lines() const { return lines_; }
  // The number of lines the text has: lines() - 1.
  int textLines() const { return lines_ - 1; }

  // The cell at [column, line]. Both must lie inside the grid; asking outside it is a bug of the
  // caller and stops the process.
  const std::string& At(int column, int line) const;

 private:
  CsvGrid() = default;
  int columns_ = 1;
  int lines_ = 1;
  // The text's lines, each with only the cells it has: a grid of widest x lines would grow with
  // the square of a hostile text's size.
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace host
