#include "runtime/byte_string.h"

#include <cstring>

namespace scryva {

int CompareByteRanges(const uint8_t* a, const uint8_t* a_end, const uint8_t* b,
                      const uint8_t* b_end) {
  for (; a != a_end && b != b_end; ++a, ++b) {
    if (*a != *b) return int{*a} - int{*b};
  }
  if (a == a_end) return b == b_end ? 0 : -1;
  return 1;
}

bool DecimalFitsInt32(const char* digits, size_t count) {
  if (count < 10) return true;
  // Ten digits compare like numbers when compared byte by byte.
  return count == 10 && std::memcmp(digits, "2147483647", 10) <= 0;
}

}  // namespace scryva
