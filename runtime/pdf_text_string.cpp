#include "runtime/pdf_text_string.h"

#include "runtime/pdf_doc_encoding.h"

namespace scryva {

TextStringCursor::TextStringCursor(std::span<const uint8_t> bytes)
    : cursor_(bytes.data()), end_(bytes.data() + bytes.size()) {
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    utf16_ = true;
    cursor_ += 2;
  }
}

char16_t TextStringCursor::ReadCode() {
  if (!utf16_) return PdfDocEncodingToUnicode(*cursor_++);
  if (end_ - cursor_ == 1) {
    ++cursor_;
    return u'?';
  }
  const char16_t code = static_cast<char16_t>((cursor_[0] << 8) | cursor_[1]);
  cursor_ += 2;
  return code;
}

bool TextStringCursor::Next(char16_t& code) {
  if (cursor_ == end_) return false;
  char16_t current = ReadCode();
  while (current == kEscape) {
    bool closed = false;
    for (size_t i = 0; i < kLanguageMarkLength; ++i) {
      if (cursor_ == end_) return false;
      current = ReadCode();
      if (current == kEscape) {
        closed = true;
        break;
      }
    }
    if (!closed) break;  // the fifth code stands as the character
    if (cursor_ == end_) return false;
    current = ReadCode();
  }
  code = current;
  return true;
}

Utf16Buffer TextStringToUtf16(EngineContext& ctx, std::span<const uint8_t> bytes) {
  size_t length = 0;
  char16_t code;
  for (TextStringCursor counter(bytes); counter.Next(code);) ++length;
  Utf16Buffer text(ctx, length);
  size_t index = 0;
  for (TextStringCursor reader(bytes); reader.Next(code);) text[index++] = code;
  return text;
}

}  // namespace scryva
