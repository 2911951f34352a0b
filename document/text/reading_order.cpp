#include "document/text/reading_order.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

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

ReadingOrder PiecesInReadingOrder(const std::vector<int64_t>& along,
                                  const std::vector<ReadingSide>& sides) {
  std::vector<uint32_t> visual(along.size());
  std::iota(visual.begin(), visual.end(), 0u);
  std::stable_sort(visual.begin(), visual.end(),
                   [&](uint32_t x, uint32_t y) { return along[x] < along[y]; });
  std::vector<ReadingSide> visual_sides;
  visual_sides.reserve(visual.size());
  for (const uint32_t i : visual) visual_sides.push_back(sides[i]);
  const ReadingOrder seen = RightToLeftReadingOrder(visual_sides);
  ReadingOrder met;
  met.order.reserve(seen.order.size());
  for (const uint32_t k : seen.order) met.order.push_back(visual[k]);
  met.right_to_left.resize(visual.size());
  for (size_t k = 0; k < visual.size(); ++k) met.right_to_left[visual[k]] = seen.right_to_left[k];
  return met;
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
