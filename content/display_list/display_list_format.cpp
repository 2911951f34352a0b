#include "content/display_list/display_list_format.h"

namespace scryva {

uint32_t EncodePathFlags(bool stroke, int32_t fill_rule, int32_t clip_rule) {
  return (stroke ? kPathWordStroke : 0) | (static_cast<uint32_t>(fill_rule) & 3) << 2 |
         (static_cast<uint32_t>(clip_rule) & 3);
}

Fixed TruncateToPointPrecision(Fixed value) {
  const Fixed truncated = static_cast<Fixed>(static_cast<uint32_t>(value) & ~0x1FFu);
  return truncated == INT32_MIN ? static_cast<Fixed>(0x80000200u) : truncated;
}

}  // namespace scryva
