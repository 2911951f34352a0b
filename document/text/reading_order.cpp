#include "document/text/reading_order.h"

#include <algorithm>
#include <cstddef>

#include "document/text/captured_run.h"
#include "document/text/character_classes.h"

namespace scryva {

ReadingOrder RightToLeftReadingOrder(const std::vector<ReadingSide>& sides) {
  const size_t n = sides.size();
  std::vector<bool> left_to_right(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (sides[i] != ReadingSide::kNeutral) {
      left_to_right[i] = sides[i] == ReadingSide::kLeftToRight;
      continue;
    }
    size_t before = i;
    while (before > 0 && sides[before - 1] == ReadingSide::kNeutral) --before;
    size_t after = i;
    while (after < n && sides[after] == ReadingSide::kNeutral) ++after;
    left_to_right[i] = before > 0 && after < n && sides[before - 1] == ReadingSide::kLeftToRight &&
                       sides[after] == ReadingSide::kLeftToRight;
  }
  ReadingOrder result;
  result.right_to_left.resize(n);
  for (size_t i = 0; i < n; ++i) result.right_to_left[i] = !left_to_right[i];
  // Drawn left to right: the whole line reversed, and each left-to-right stretch turned back.
  std::vector<uint32_t>& order = result.order;
  order.resize(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(n - 1 - i);
  for (size_t i = 0; i < n;) {
    if (!left_to_right[order[i]]) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && left_to_right[order[j]]) ++j;
    std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                 order.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
  return result;
}

ReadingSide CharacterReadingSide(uint32_t c) {
  if (IsRightToLeftChar(c)) return ReadingSide::kRightToLeft;
  return IsLeftToRightInside(c) ? ReadingSide::kLeftToRight : ReadingSide::kNeutral;
}

ReadingSide StringReadingSide(const CodeMapping& map, const uint8_t* begin, const uint8_t* end) {
  ReadingSide side = ReadingSide::kNeutral;
  const uint8_t* cursor = begin;
  while (cursor < end) {
    const uint8_t* before = cursor;
    const CodeMappingResult code = DecodeNextCode(map, cursor, end);
    if (cursor == before) break;
    for (const uint32_t u : CodeUnits(code)) {
      const ReadingSide s = CharacterReadingSide(u);
      if (s == ReadingSide::kRightToLeft) return s;
      if (s == ReadingSide::kLeftToRight) side = s;
    }
  }
  return side;
}

}  // namespace scryva
