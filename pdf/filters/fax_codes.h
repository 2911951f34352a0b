#pragma once
// The code tables of fax coding: the modified Huffman run-length codes (white and black
// terminating and make-up codes, the extended make-up codes both colours share), the
// two-dimensional mode codes, and lookups over them. The CCITT fax decoder and the MMR
// coding inside JBIG2 read the same codes.

#include <cstdint>
#include <span>

namespace scryva {

// One code as written in the standard tables: its bits (right-aligned), its length and what
// it means (a run length, or one of the values below).
struct FaxCode {
  uint16_t bits;
  uint8_t length;
  int16_t value;
};

// What a lookup found. `length` is 0 when the bits start no code.
struct FaxCodeEntry {
  int16_t value = 0;
  uint8_t length = 0;
};

// Values of the run-code tables beyond the run lengths 0 to 2560.
inline constexpr int16_t kFaxRunEndOfLine = -1;   // 000000000001
inline constexpr int16_t kFaxRunZeroFill = -2;    // twelve or more 0 bits: fill, or no data
inline constexpr int16_t kFaxRunExtension = -3;   // 000000001111: uncompressed mode follows

// Values of the mode-code table.
enum FaxMode : int16_t {
  // Vertical modes: the value minus kFaxVertical0 is the offset of a1 from b1.
  kFaxVerticalL3 = 0,
  kFaxVerticalL2 = 1,
  kFaxVerticalL1 = 2,
  kFaxVertical0 = 3,
  kFaxVerticalR1 = 4,
  kFaxVerticalR2 = 5,
  kFaxVerticalR3 = 6,
  kFaxPass = 7,
  kFaxHorizontal = 8,
  kFaxModeEndOfLine = 9,
  kFaxModeUncompressed = 10,  // 0000001111: the extension code that enters uncompressed mode
  kFaxModeZeroFill = 11,
};

// The longest code is 13 bits; every lookup takes the next 13 bits, most significant first
// (bits past the end of the data read as 0).
inline constexpr int kFaxLookupBits = 13;

// A two-level table: the first 8 bits index the first level; codes longer than 8 bits are
// found in a second-level block of 32 entries indexed by the 5 bits after them.
struct FaxLookupTable {
  static constexpr int kMaxSecondLevel = 24;
  static constexpr uint8_t kSecondLevel = 0xFF;  // length marker: `value` is the block index
  FaxCodeEntry first[256];
  FaxCodeEntry second[kMaxSecondLevel * 32];
};

extern const FaxLookupTable kFaxWhiteRunTable;
extern const FaxLookupTable kFaxBlackRunTable;
extern const FaxLookupTable kFaxModeTable;

inline FaxCodeEntry FaxLookup(const FaxLookupTable& table, uint32_t next13) {
  const FaxCodeEntry entry = table.first[(next13 >> 5) & 0xFF];
  if (entry.length != FaxLookupTable::kSecondLevel) return entry;
  return table.second[entry.value * 32 + (next13 & 31)];
}

// The code lists the tables are built from, for checks of their own.
std::span<const FaxCode> FaxWhiteRunCodes();
std::span<const FaxCode> FaxBlackRunCodes();
std::span<const FaxCode> FaxModeCodes();

}  // namespace scryva
