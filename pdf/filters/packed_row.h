#pragma once
// Helpers for rows of packed pixels, one bit each, most significant bit first.

#include <cstdint>
#include <cstring>

namespace scryva {

// Sets pixels [from, to) of a packed row to 1 bits (`ones`) or 0 bits.
inline void FillPackedSpan(uint8_t* row, int64_t from, int64_t to, bool ones) {
  if (from >= to) return;
  int64_t first = from >> 3;
  const int64_t last = (to - 1) >> 3;
  const uint8_t head = static_cast<uint8_t>(0xFF >> (from & 7));
  const uint8_t tail = static_cast<uint8_t>(0xFF << (7 - ((to - 1) & 7)));
  auto put = [&](int64_t index, uint8_t mask) {
    row[index] = ones ? static_cast<uint8_t>(row[index] | mask)
                      : static_cast<uint8_t>(row[index] & ~mask);
  };
  if (first == last) {
    put(first, static_cast<uint8_t>(head & tail));
    return;
  }
  put(first++, head);
  if (last > first) std::memset(row + first, ones ? 0xFF : 0x00, static_cast<size_t>(last - first));
  put(last, tail);
}

}  // namespace scryva
