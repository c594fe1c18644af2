#pragma once
// Outside texts built to break a log line (line breaks, NUL, terminal escapes, C1 controls, bytes
// that are not UTF-8) next to how a line must show them. Every place that logs outside text is
// checked against the same table.

#include <string>
#include <vector>

namespace jibtest {

struct HostileText {
  std::string text;
  std::string shown;
};

inline const std::vector<HostileText>& HostileTexts() {
  static const std::vector<HostileText> texts = {
      // outside text                                   as the line shows it
      {"player-0001",                                   "player-0001"},
      {"p1\n[error] forged line",                       "p1\\n[error] forged line"},
      {"p1\r\n[warning] forged",                        "p1\\r\\n[warning] forged"},
      {std::string("id\0tail", 7),                      "id\\x00tail"},
      {"\x1b[31mred\x1b[0m",                            "\\x1b[31mred\\x1b[0m"},
      {"tab\there\x7f",                                 "tab\\there\\x7f"},
      {"C1 next line \xc2\x85 csi \xc2\x9b",            "C1 next line \\u{0085} csi \\u{009b}"},
      {"line sep \xe2\x80\xa8 para sep \xe2\x80\xa9",   "line sep \\u{2028} para sep \\u{2029}"},
      {"bad \xff\xfe bytes",                            "bad \\xff\\xfe bytes"},
      {"overlong \xc0\xaf slash",                       "overlong \\xc0\\xaf slash"},
      {"surrogate \xed\xa0\x80",                        "surrogate \\xed\\xa0\\x80"},
      {"cut short \xe2\x82",                            "cut short \\xe2\\x82"},
      {"López, 東京, 🏗",                                "López, 東京, 🏗"},
      {"back\\slash and \"quotes\"",                    "back\\slash and \"quotes\""},
      {std::string(300, 'x') + "\n[error] forged",      std::string(200, 'x') + "...(115 more bytes)"},
  };
  return texts;
}

}  // namespace jibtest
