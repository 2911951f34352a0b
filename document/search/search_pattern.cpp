#include "document/search/search_pattern.h"

#include "document/text/character_classes.h"
#include "runtime/arena.h"

namespace scryva {

namespace {

// Calls `add` with each code point of `text`, pairs combined.
template <class Add>
void ForEachCodePoint(std::u16string_view text, const Add& add) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      add((((u & 0x3FF) << 10) | (text[i + 1] & 0x3FF)) + 0x10000);
      ++i;
    } else {
      add(u);
    }
  }
}

}  // namespace

SearchPattern BuildSearchPattern(Arena& arena, std::u16string_view text, bool match_case,
                                 bool whole_word, uint32_t wildcard) {
  SearchPattern pattern;
  pattern.fold_case = !match_case;
  pattern.whole_word = whole_word;
  pattern.wildcard = wildcard;
  // Each code point gives at most three: one allocation of the largest size, filled once.
  size_t most = 0;
  ForEachCodePoint(text, [&](uint32_t) { most += 3; });
  if (most == 0) return pattern;
  auto* chars = static_cast<uint32_t*>(arena.Allocate(most * sizeof(uint32_t)));
  size_t count = 0;
  ForEachCodePoint(text, [&](uint32_t c) {
    const NormalizedChars n = NormalizeForMatch(c, pattern.fold_case, /*fold_quotes=*/true);
    for (size_t k = 0; k < n.count; ++k) chars[count++] = n.chars[k];
  });
  pattern.chars = chars;
  pattern.count = count;
  return pattern;
}

}  // namespace scryva
