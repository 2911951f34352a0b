#pragma once
// Decoding PDF text strings (document information, outlines, annotations, form fields).

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/typed_buffer.h"

namespace scryva {

// Reads the characters of a text string one UTF-16 code at a time. A string of two bytes or
// more that begins with 0xFE 0xFF is big-endian UTF-16 after those two bytes (a single odd
// byte at its end reads as '?'); any other string is PDFDocEncoding, one byte per code.
//
// In UTF-16 a code of 27 (ESC) opens a language mark, which is skipped: up to five further
// codes are read looking for the closing ESC; the code after it is the character (another
// ESC opens a new mark). When five codes pass without a closing ESC, the fifth is taken as
// the character; a string that ends inside a mark ends there.
class TextStringCursor {
 public:
  explicit TextStringCursor(std::span<const uint8_t> bytes);

  // The next character; false at the end of the string.
  bool Next(char16_t& code);
  bool IsUtf16() const { return utf16_; }

  static constexpr char16_t kEscape = 27;
  static constexpr size_t kLanguageMarkLength = 5;

 private:
  char16_t ReadCode();

  const uint8_t* cursor_;
  const uint8_t* end_;
  bool utf16_ = false;
};

// The whole string as UTF-16, in an accounted buffer of exactly its length.
Utf16Buffer TextStringToUtf16(EngineContext& ctx, std::span<const uint8_t> bytes);

// The display form of a text string, for titles and document properties: its characters as
// TextStringCursor reads them, with every code below 0x18 (the control codes, tab and line
// breaks among them) and U+FFFD shown as a space, so that one line shows the whole title.
//
// The units the display form needs, its terminating NUL included.
size_t TextStringDisplaySize(std::span<const uint8_t> bytes);
// Writes the display form into `out`: at most out.size() - 1 units, then a NUL (nothing at
// all into an empty span). A surrogate pair cut by the end of `out` is left out whole, so
// the text never ends in half a character. Returns the units written before the NUL.
size_t TextStringToDisplayUtf16(std::span<const uint8_t> bytes, std::span<char16_t> out);

}  // namespace scryva
