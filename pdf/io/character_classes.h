#pragma once
// The classes of bytes that PDF syntax distinguishes.

#include <array>
#include <cstddef>
#include <cstdint>

namespace scryva {

// Class bits; a byte may have several.
enum CharacterClass : uint8_t {
  kClassWhitespace = 1,      // NUL, TAB, LF, FF, CR, SPACE
  kClassDelimiter = 2,       // ( ) < > [ ] { } / %
  kClassNotDigit = 4,        // everything but 0-9
  kClassNotHex = 8,          // everything but white space and 0-9, A-F, a-f
  kClassStringSpecial = 16,  // ( ) and backslash: what a literal string's scan stops at
  kClassOctal = 32,          // 0-7
  kClassEndOfLine = 64,      // LF, CR
};
// Where a token ends: white space or a delimiter.
inline constexpr uint8_t kClassTokenEnd = kClassWhitespace | kClassDelimiter;

using CharacterClassTable = std::array<uint8_t, 256>;

constexpr CharacterClassTable MakeCharacterClassTable() {
  CharacterClassTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    uint8_t bits = 0;
    const bool white = byte == 0 || byte == 9 || byte == 10 || byte == 12 || byte == 13 || byte == 32;
    const bool digit = byte >= '0' && byte <= '9';
    const bool hex = digit || (byte >= 'A' && byte <= 'F') || (byte >= 'a' && byte <= 'f');
    if (white) bits |= kClassWhitespace;
    switch (byte) {
      case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}':
      case '/': case '%':
        bits |= kClassDelimiter;
        break;
      default:
        break;
    }
    if (!digit) bits |= kClassNotDigit;
    // The byte 0xFF is an ordinary non-hex byte: inside a hex string it ends the run of
    // digits like any other stray byte, and a "#" escape in a name takes no value from it.
    if (!hex && !white) bits |= kClassNotHex;
    if (byte == '(' || byte == ')' || byte == '\\') bits |= kClassStringSpecial;
    if (byte >= '0' && byte <= '7') bits |= kClassOctal;
    if (byte == 10 || byte == 13) bits |= kClassEndOfLine;
    table[static_cast<size_t>(byte)] = bits;
  }
  return table;
}

// The one table every scanner of the engine uses.
inline constexpr CharacterClassTable kCharacterClasses = MakeCharacterClassTable();

// The first byte in [start, end) whose class has a bit of `mask`; null when there is none,
// and at once when the mask is 0.
inline const uint8_t* FindClassInBuffer(const uint8_t* start, const uint8_t* end,
                                        const CharacterClassTable& table, uint8_t mask) {
  if (mask == 0) return nullptr;
  for (const uint8_t* p = start; p < end; ++p) {
    if ((table[*p] & mask) != 0) return p;
  }
  return nullptr;
}

}  // namespace scryva
