#pragma once
// UTF-8 text as the UI stores it: decoding to code points for layout and drawing. Malformed
// bytes (a stray continuation byte, a cut-off sequence, an overlong form, a surrogate) decode as
// U+FFFD, one per bad byte, so a broken label still shows where it broke and never reads past
// its end.

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Iterates the code points of a UTF-8 string:  for (char32_t c : Utf8Codepoints(text)) ...
class Utf8Codepoints {
 public:
  class Iterator {
   public:
    Iterator(std::string_view text, std::size_t at) : text_(text), at_(at) { Decode(); }
    char32_t operator*() const { return current_; }
    // Byte offset of the current code point and the byte length of its sequence.
    std::size_t offset() const { return at_; }
    std::size_t length() const { return length_; }
    Iterator& operator++() {
      at_ += length_;
      Decode();
      return *this;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }

   private:
    void Decode();
    std::string_view text_;
    std::size_t at_;
    std::size_t length_ = 0;
    char32_t current_ = 0;
  };

  explicit Utf8Codepoints(std::string_view text) : text_(text) {}
  Iterator begin() const { return Iterator(text_, 0); }
  Iterator end() const { return Iterator(text_, text_.size()); }

 private:
  std::string_view text_;
};

std::u32string DecodeUtf8(std::string_view text);
// Appends the UTF-8 form of c (U+FFFD for a surrogate or a value past U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);
std::size_t CountCodepoints(std::string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace host
