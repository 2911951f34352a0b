#include "fonts/unicode/dingbats_unicode.h"

#include "fonts/standard_fonts.h"

namespace scryva {

uint16_t DingbatsCodeValue(uint8_t code) {
  // Codes whose dingbat Unicode had already placed elsewhere (the telephone, the pointing
  // hands, the star, the geometric shapes, the card suits, the circled digits, the arrows).
  switch (code) {
    case 0x20: return 0x0020;
    case 0x25: return 0x260E;
    case 0x2A: return 0x261B;
    case 0x2B: return 0x261E;
    case 0x48: return 0x2605;
    case 0x6C: return 0x25CF;
    case 0x6E: return 0x25A0;
    case 0x73: return 0x25B2;
    case 0x74: return 0x25BC;
    case 0x75: return 0x25C6;
    case 0x77: return 0x25D7;
    case 0xA8: return 0x2663;
    case 0xA9: return 0x2666;
    case 0xAA: return 0x2665;
    case 0xAB: return 0x2660;
    case 0xD5: return 0x2192;
    case 0xD6: return 0x2194;
    case 0xD7: return 0x2195;
    default: break;
  }
  // The rest run in the block's order, stretch by stretch.
  if (code >= 0x21 && code <= 0x7E) return static_cast<uint16_t>(0x26E0 + code);
  if (code >= 0x80 && code <= 0x8D) return static_cast<uint16_t>(0x2768 + (code - 0x80));
  if (code >= 0xA1 && code <= 0xA7) return static_cast<uint16_t>(0x2761 + (code - 0xA1));
  if (code >= 0xAC && code <= 0xB5) return static_cast<uint16_t>(0x2460 + (code - 0xAC));
  if (code >= 0xB6 && code <= 0xD4) return static_cast<uint16_t>(0x2776 + (code - 0xB6));
  if (code >= 0xD8 && code <= 0xEF) return static_cast<uint16_t>(0x2798 + (code - 0xD8));
  if (code >= 0xF1 && code <= 0xFE) return static_cast<uint16_t>(0x27B1 + (code - 0xF1));
  return 0;
}

uint16_t DingbatsNameValue(std::string_view name) {
  const EncodingNames names = SymbolicEncodingNames(kStandardDingbatsIndex);
  for (int code = 0; code < 256; ++code) {
    if (names[code] != nullptr && name == names[code]) {
      return DingbatsCodeValue(static_cast<uint8_t>(code));
    }
  }
  return 0;
}

}  // namespace scryva
