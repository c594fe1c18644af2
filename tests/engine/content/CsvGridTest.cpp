// The CSV splitter: grid shape, quoting, line breaks and lenient reading of malformed text.

#include "engine/content/CsvGrid.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using host::CsvGrid;

CsvGrid SplitOk(std::string_view text) {
  std::string error;
  std::optional<CsvGrid> grid = CsvGrid::Split(text, &error);
  EXPECT_TRUE(grid.has_value()) << error;
  return grid ? *grid : *CsvGrid::Split("");
}

// Every cell of the grid, line by line, for comparing whole grids at once.
std::vector<std::vector<std::string>> Cells(const CsvGrid& grid) {
  std::vector<std::vector<std::string>> out(static_cast<std::size_t>(grid.lines()));
  for (int l = 0; l < grid.lines(); ++l) {
    for (int c = 0; c < grid.columns(); ++c) out[static_cast<std::size_t>(l)].push_back(grid.At(c, l));
  }
  return out;
}

TEST(CsvGrid, HelloGridIsIndexedColumnThenLineWithOneSpareOfEach) {
  const CsvGrid grid = SplitOk("Apprentice I,18.50\nMaster,42.00");
  ASSERT_EQ(grid.columns(), 3);
  ASSERT_EQ(grid.lines(), 3);
  EXPECT_EQ(grid.textLines(), 2);
  EXPECT_EQ(grid.At(0, 0), "Apprentice I");
  EXPECT_EQ(grid.At(1, 0), "18.50");
  EXPECT_EQ(grid.At(0, 1), "Master");
  EXPECT_EQ(grid.At(1, 1), "42.00");
  // The spare column and line are there and empty.
  EXPECT_EQ(grid.At(2, 0), "");
  EXPECT_EQ(grid.At(0, 2), "");
  EXPECT_EQ(grid.At(2, 2), "");
}

struct ShapeCase {
  const char* text;
  int columns;
  int lines;
};
constexpr ShapeCase kShapes[] = {
    // text                      columns lines   (both one more than the text has)
    {"", 1, 1},                    // no lines at all
    {"a", 2, 2},
    {"a,b\nc", 3, 3},
    {"a,b\nc\n", 3, 3},            // a break at the very end ends the last line, adds none
    {"a\n\n", 2, 3},               // ...but a second one is an empty last line
    {"\n", 1, 2},                  // one empty line
    {"a,1\n\nb,2", 3, 4},          // an empty line inside counts
    {"a\r\nb\r\n", 2, 3},          // CR LF is one break
    {"a\r\n\r\nb", 2, 4},          // two CR LF breaks leave one empty line between
    {"a\rb\rc", 2, 4},             // a bare CR is a break too
    {"a,b,c,d\nx\ny,z", 5, 4},     // the widest line sets the columns
    {"a,", 3, 2},                  // a trailing comma is an empty last cell
    {"\"two\nlines\",1\nb,2", 3, 3},  // a break inside quotes stays in the cell
};

TEST(CsvGrid, ShapeIsOneMoreColumnThanTheWidestLineAndOneMoreLineThanTheText) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(testing::Message() << "text: \"" << c.text << "\"");
    const CsvGrid grid = SplitOk(c.text);
    EXPECT_EQ(grid.columns(), c.columns);
    EXPECT_EQ(grid.lines(), c.lines);
  }
}

TEST(CsvGrid, CellsARaggedLineDoesNotHaveAreEmpty) {
  const CsvGrid grid = SplitOk("a,b,c\nd\n\ne,,f\n");
  const std::vector<std::vector<std::string>> expected = {
      {"a", "b", "c", ""},
      {"d", "", "", ""},
      {"", "", "", ""},   // the empty line
      {"e", "", "f", ""},
      {"", "", "", ""},   // the spare line
  };
  EXPECT_EQ(Cells(grid), expected);
}

TEST(CsvGrid, QuotedFieldsHoldCommasDoubledQuotesAndBreaks) {
  const CsvGrid grid = SplitOk(
      "\"Master, senior\",42.00\n"
      "\"The \"\"Boss\"\"\",\"1,000.5\"\n"
      "\"\",\"two\r\nlines\"\n"
      "\"\"\"\",x");
  ASSERT_EQ(grid.textLines(), 4);
  EXPECT_EQ(grid.At(0, 0), "Master, senior");
  EXPECT_EQ(grid.At(1, 0), "42.00");
  EXPECT_EQ(grid.At(0, 1), "The \"Boss\"");
  EXPECT_EQ(grid.At(1, 1), "1,000.5");
  EXPECT_EQ(grid.At(0, 2), "");
  EXPECT_EQ(grid.At(1, 2), "two\r\nlines");
  EXPECT_EQ(grid.At(0, 3), "\"");
  EXPECT_EQ(grid.At(1, 3), "x");
  EXPECT_EQ(grid.columns(), 3);
}

TEST(CsvGrid, SpacesAroundFieldsAreDroppedAndKeptInsideQuotes) {
  const CsvGrid grid = SplitOk(" Journeyperson ,\t34.50\t, \" padded \" \nMaster Crane Operator,1");
  EXPECT_EQ(grid.At(0, 0), "Journeyperson");
  EXPECT_EQ(grid.At(1, 0), "34.50");
  EXPECT_EQ(grid.At(2, 0), " padded ");
  EXPECT_EQ(grid.At(0, 1), "Master Crane Operator");
  // A line of nothing but spaces is an empty line.
  const CsvGrid blank = SplitOk("a\n   \nb");
  EXPECT_EQ(blank.textLines(), 3);
  EXPECT_EQ(blank.At(0, 1), "");
}

TEST(CsvGrid, MalformedQuotingIsReadAsTextNotRefused) {
  // A stray quote inside an unquoted field is part of the text.
  const CsvGrid stray = SplitOk("5\" pipe,3.0\nnext,1");
  EXPECT_EQ(stray.At(0, 0), "5\" pipe");
  EXPECT_EQ(stray.At(1, 0), "3.0");
  EXPECT_EQ(stray.At(0, 1), "next");
  // An unterminated quote runs to the end of the text, breaks and commas included.
  const CsvGrid open = SplitOk("\"open,1\nb,2");
  EXPECT_EQ(open.textLines(), 1);
  EXPECT_EQ(open.At(0, 0), "open,1\nb,2");
}

TEST(CsvGrid, ArbitraryBytesAlwaysGiveAWellFormedGrid) {
  // Bytes drawn mostly from the characters the parser treats specially.
  static constexpr char kAlphabet[] = ",\"\r\n \tab1.\0\xff";
  const std::string alphabet(kAlphabet, sizeof kAlphabet - 1);
  std::mt19937 random(20240611u);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 40, ' ');
    for (char& ch : text) ch = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(testing::Message() << "round " << round);
    const CsvGrid grid = SplitOk(text);
    ASSERT_GE(grid.columns(), 1);
    ASSERT_GE(grid.lines(), 1);
    for (int l = 0; l < grid.lines(); ++l) ASSERT_EQ(grid.At(grid.columns() - 1, l), "");
    for (int c = 0; c < grid.columns(); ++c) ASSERT_EQ(grid.At(c, grid.lines() - 1), "");
  }
}

TEST(CsvGridDeathTest, ReadingOutsideTheGridIsACallerBug) {
  const CsvGrid grid = SplitOk("a,b");
  EXPECT_DEATH((void)grid.At(3, 0), "outside the grid");
  EXPECT_DEATH((void)grid.At(0, 2), "outside the grid");
  EXPECT_DEATH((void)grid.At(-1, 0), "outside the grid");
}

}  // namespace
