#pragma once
// Character classes of captured text, and the normalisation that both sides of a search go
// through. Everything takes code points (UTF-16 units widened, or combined surrogate pairs)
// and is pure: no allocation, no state. Tables are searched by binary search.

#include <cstddef>
#include <cstdint>

#include "document/text/character_class_tables.h"
#include "runtime/fixed.h"

namespace scryva {

bool UnicodeRangeLookup(const CodeRange32* table, size_t count, uint32_t c);
bool UnicodeRangeLookup16(const CodeRange16* table, size_t count, uint32_t c);
bool UnicodeValueLookup16(const uint16_t* table, size_t count, uint32_t c);

// Not a word character: spaces, punctuation, hiragana, ideographs, everything above U+FFFF.
bool IsWordBreakChar(uint32_t c);
// A break opportunity inside a word: drawn only where the word breaks at a line's end.
inline constexpr uint32_t kSoftHyphen = 0x00AD;

// '-' and the dashes of other scripts; the soft hyphen is not one.
bool IsDashChar(uint32_t c);
// Not a control character, not U+0020 and no other space separator.
bool IsVisibleChar(uint32_t c);
bool IsCjkChar(uint32_t c);
bool IsBulletSymbol(uint32_t c);
// A letter of a script written from right to left (Hebrew, Arabic, Syriac, Thaana, N'Ko and
// their presentation forms).
bool IsRightToLeftChar(uint32_t c);
// Keeps its left-to-right order inside right-to-left text: Latin and other letters, digits
// (Arabic-Indic ones too).
bool IsLeftToRightInside(uint32_t c);
// A letter of a left-to-right script: what sets a line's direction against right-to-left
// letters (digits set none).
bool IsLeftToRightLetter(uint32_t c);
bool IsNoBreakBefore(uint32_t c);
bool IsNoBreakAfter(uint32_t c);

// At most three code points per character; `count` receives how many were written.
struct NormalizedChars {
  uint32_t chars[3] = {};
  size_t count = 0;
};
// Case folding of A-Z and Latin-1 capitals, typographic quotes to ASCII ones, ligatures and
// the Dutch IJ split into their letters (folded too), the soft hyphen dropped.
NormalizedChars NormalizeForMatch(uint32_t c, bool fold_case, bool fold_quotes);

// The score of joining a line that ends with `previous` to one that starts with `next`.
Fixed PunctuationJoinScore(uint32_t previous, uint32_t next);

}  // namespace scryva
