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

namespace {

bool IsHighSurrogate(char16_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool IsLowSurrogate(char16_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

char16_t DisplayCode(char16_t code) {
  return code < 0x18 || code == kReplacementCharacter ? u' ' : code;
}

}  // namespace

size_t TextStringDisplaySize(std::span<const uint8_t> bytes) {
  size_t length = 0;
  char16_t code;
  for (TextStringCursor counter(bytes); counter.Next(code);) ++length;
  return length + 1;
}

size_t TextStringToDisplayUtf16(std::span<const uint8_t> bytes, std::span<char16_t> out) {
  if (out.empty()) return 0;
  const size_t room = out.size() - 1;
  size_t written = 0;
  char16_t code;
  TextStringCursor reader(bytes);
  while (reader.Next(code)) {
    if (written == room) {
      // Only the high half of a pair fitted: take it back. A lone low surrogate after an
      // ordinary character takes nothing with it.
      if (IsLowSurrogate(code) && written > 0 && IsHighSurrogate(out[written - 1])) --written;
      break;
    }
    out[written++] = DisplayCode(code);
  }
  out[written] = 0;
  return written;
}

}  // namespace scryva
