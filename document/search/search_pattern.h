#pragma once
// The search string as the matcher compares it: each character normalised the way the
// captured text is (case folded unless Match case, typographic quotes folded, ligatures split,
// soft hyphens dropped), so that both sides of a comparison went through one function.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scryva {

class Arena;

struct SearchPattern {
  // Normalised code points in the job's arena.
  const uint32_t* chars = nullptr;
  size_t count = 0;
  bool fold_case = true;
  bool whole_word = false;
  // A pattern code point equal to it matches any character (never a marker). The Find command
  // passes 0, which a search string cannot hold.
  uint32_t wildcard = 0;

  bool IsEmpty() const { return count == 0; }
};

// Surrogate pairs are combined before the normalisation, as the text side combines them, so
// that text above U+FFFF is found; an unpaired surrogate passes as it is. The code points live
// in `arena`. The pattern may come out empty (a string of soft hyphens): the caller decides.
SearchPattern BuildSearchPattern(Arena& arena, std::u16string_view text, bool match_case,
                                 bool whole_word, uint32_t wildcard);

}  // namespace scryva
