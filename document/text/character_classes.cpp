#include "document/text/character_classes.h"

#include <iterator>

namespace scryva {

namespace {

// The probe of the shared binary search: 0 inside the entry, negative when c lies below it.
int Compare(const CodeRange32& r, uint32_t c) { return c < r.low ? -1 : c > r.high ? 1 : 0; }
int Compare(const CodeRange16& r, uint32_t c) { return c < r.low ? -1 : c > r.high ? 1 : 0; }
int Compare(uint16_t v, uint32_t c) { return c < v ? -1 : c > v ? 1 : 0; }

template <class Entry>
bool SearchTable(const Entry* table, size_t count, uint32_t c) {
  size_t begin = 0;
  size_t end = count;
  while (begin < end) {
    const size_t middle = begin + (end - begin) / 2;
    const int order = Compare(table[middle], c);
    if (order == 0) return true;
    if (order < 0) {
      end = middle;
    } else {
      begin = middle + 1;
    }
  }
  return false;
}

}  // namespace

bool UnicodeRangeLookup(const CodeRange32* table, size_t count, uint32_t c) {
  return SearchTable(table, count, c);
}
bool UnicodeRangeLookup16(const CodeRange16* table, size_t count, uint32_t c) {
  return SearchTable(table, count, c);
}
bool UnicodeValueLookup16(const uint16_t* table, size_t count, uint32_t c) {
  return SearchTable(table, count, c);
}

bool IsWordBreakChar(uint32_t c) {
  return !UnicodeRangeLookup16(kWordCharRanges, std::size(kWordCharRanges), c);
}

bool IsDashChar(uint32_t c) {
  if (c < 0x058A) return c == '-';
  return UnicodeValueLookup16(kDashChars, std::size(kDashChars), c);
}

bool IsVisibleChar(uint32_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return !UnicodeValueLookup16(kSpaceSeparators, std::size(kSpaceSeparators), c);
}

bool IsCjkChar(uint32_t c) {
  return UnicodeRangeLookup(kCjkBlockRanges, std::size(kCjkBlockRanges), c);
}

bool IsRightToLeftChar(uint32_t c) {
  if (c >= 0x0660 && c <= 0x0669) return false;  // Arabic-Indic digits read left to right
  if (c >= 0x06F0 && c <= 0x06F9) return false;
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
         (c >= 0xFE70 && c <= 0xFEFE) || (c >= 0x10800 && c <= 0x10FFF) ||
         (c >= 0x1E800 && c <= 0x1EFFF);
}

bool IsLeftToRightInside(uint32_t c) {
  if (IsRightToLeftChar(c)) return false;
  if ((c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9)) {
    return true;
  }
  // Letters of the left-to-right scripts; punctuation, spaces and symbols take the side of
  // their neighbours.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c <= 0x024F) ||
         (c >= 0x0370 && c <= 0x058F) || (c >= 0x0900 && c <= 0x1FFF) || IsCjkChar(c) ||
         (c >= 0xAC00 && c <= 0xD7AF);
}

bool IsLeftToRightLetter(uint32_t c) {
  const bool digit =
      (c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
  return !digit && IsLeftToRightInside(c);
}

bool IsBulletSymbol(uint32_t c) {
  return UnicodeRangeLookup(kBulletSymbolRanges, std::size(kBulletSymbolRanges), c);
}

bool IsNoBreakBefore(uint32_t c) {
  return UnicodeRangeLookup(kNoBreakBeforeRanges, std::size(kNoBreakBeforeRanges), c);
}

bool IsNoBreakAfter(uint32_t c) {
  return UnicodeRangeLookup(kNoBreakAfterRanges, std::size(kNoBreakAfterRanges), c);
}

namespace {

// Ligatures and digraphs that a search matches by their letters.
struct LetterSplit {
  uint32_t c;
  const char* letters;
};
constexpr LetterSplit kLetterSplits[] = {
    {0x0132, "IJ"}, {0x0133, "ij"}, {0xFB00, "ff"}, {0xFB01, "fi"}, {0xFB02, "fl"},
    {0xFB03, "ffi"}, {0xFB04, "ffl"}, {0xFB05, "st"}, {0xFB06, "st"},
};

uint32_t FoldCase(uint32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDD && c != 0xD7)) return c + 0x20;
  return c;
}

}  // namespace

NormalizedChars NormalizeForMatch(uint32_t c, bool fold_case, bool fold_quotes) {
  NormalizedChars out;
  auto append = [&](uint32_t v) { out.chars[out.count++] = fold_case ? FoldCase(v) : v; };
  if (fold_case) c = FoldCase(c);
  if (fold_quotes) {
    if (c == 0x2018 || c == 0x2019) {
      append('\'');
      return out;
    }
    if (c == 0x201C || c == 0x201D) c = '"';
  }
  if (c == kSoftHyphen) return out;
  // The split letters are folded as well: with case folding on, the capital ligature IJ must
  // match "ij" as its lower-case form does.
  for (const LetterSplit& split : kLetterSplits) {
    if (split.c != c) continue;
    for (const char* letter = split.letters; *letter != 0; ++letter) append(*letter);
    return out;
  }
  append(c);
  return out;
}

Fixed PunctuationJoinScore(uint32_t previous, uint32_t next) {
  const bool opening = UnicodeValueLookup16(kOpeningSignChars, std::size(kOpeningSignChars), next);
  if (UnicodeValueLookup16(kBulletStartChars, std::size(kBulletStartChars), next)) return 0x11999;
  if (UnicodeValueLookup16(kSentenceEndChars, std::size(kSentenceEndChars), previous)) {
    return 0xC000;
  }
  if (UnicodeValueLookup16(kClauseEndChars, std::size(kClauseEndChars), previous)) {
    return opening ? -19660 : -52428;
  }
  return opening ? kFixedHalf : 0;
}

}  // namespace scryva
