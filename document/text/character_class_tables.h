#pragma once
// The sorted character tables behind the character classes (character_classes.h).

#include <cstdint>

namespace scryva {

// Inclusive code-point ranges.
struct CodeRange16 {
  uint16_t low;
  uint16_t high;
};
struct CodeRange32 {
  uint32_t low;
  uint32_t high;
};

extern const CodeRange16 kWordCharRanges[318];
extern const CodeRange32 kCjkBlockRanges[11];
extern const CodeRange32 kNoBreakBeforeRanges[65];
extern const CodeRange32 kNoBreakAfterRanges[35];
extern const uint16_t kDashChars[16];
extern const uint16_t kSpaceSeparators[17];
// A run whose last character lies here ends in a bullet symbol.
extern const CodeRange32 kBulletSymbolRanges[12];
// The punctuation sets of PunctuationJoinScore.
extern const uint16_t kBulletStartChars[8];
extern const uint16_t kSentenceEndChars[12];
extern const uint16_t kClauseEndChars[9];
extern const uint16_t kOpeningSignChars[9];

}  // namespace scryva
