#pragma once
// PDFDocEncoding: the single-byte encoding of PDF text strings without a byte-order mark.

#include <cstdint>

namespace scryva {

// The UTF-16 code of a PDFDocEncoding byte. Codes the encoding leaves undefined read as
// U+FFFD (the replacement character), except tab, line feed and carriage return, which read
// as themselves because real files use them in multi-line text.
char16_t PdfDocEncodingToUnicode(uint8_t byte);

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

}  // namespace scryva
