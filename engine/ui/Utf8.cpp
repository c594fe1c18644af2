/*
 * Converts between UTF-8 bytes and code points. Decoding, counting and validation all walk the
 * text through the iterator, whose Decode sets the current code point and its byte length at each
 * position. Encoding goes through AppendUtf8 one code point at a time.
 */
#include "engine/ui/Utf8.h"

namespace host {

void Utf8Codepoints::Iterator::Decode() {
  // Clamping makes the position equal to end(), and zero length keeps a further increment there.
  if (at_ >= text_.size()) {
    at_ = text_.size();
    length_ = 0;
    current_ = 0;
    return;
  }
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[at_ + i]); };
  const unsigned char lead = byte(0);
  // Assume a bad byte first: every early return below then yields one replacement and moves on by
  // one byte.
  length_ = 1;
  current_ = kReplacementCharacter;
  if (lead < 0x80) {
    current_ = lead;
    return;
  }
  std::size_t n = 0;
  char32_t cp = 0;
  char32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    n = 2;
    cp = lead & 0x1F;
    // Smallest value that needs this many bytes; C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3;
    cp = lead & 0x0F;
    lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4;
    cp = lead & 0x07;
    lowest = 0x10000;
  } else {
    return;  // a continuation byte or 0xF8..0xFF where a sequence should start
  }
  if (at_ + n > text_.size()) return;
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char b = byte(i);
    if ((b & 0xC0) != 0x80) return;
    // For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  current_ = cp;
  length_ = n;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (char32_t c : Utf8Codepoints(text)) out.push_back(c);
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

std::size_t CountCodepoints(std::string_view text) {
  std::size_t n = 0;
  for (auto it = Utf8Codepoints(text).begin(), end = Utf8Codepoints(text).end(); it != end; ++it) ++n;
  return n;
}

bool IsValidUtf8(std::string_view text) {
  // A genuine U+FFFD in the text takes three bytes, so a replacement of length 1 can only come
  // from a malformed byte.
  for (auto it = Utf8Codepoints(text).begin(), end = Utf8Codepoints(text).end(); it != end; ++it)
    if (*it == kReplacementCharacter && it.length() == 1 && static_cast<unsigned char>(text[it.offset()]) >= 0x80)
      return false;
  return true;
}

}  // namespace host
