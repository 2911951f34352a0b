#include "content/display_list/display_list_format.h"

namespace scryva {

PathWord DecodePathWord(uint32_t word) {
  const uint32_t flags = word >> 24;
  PathWord decoded;
  decoded.count_or_position = word & 0xFFFFFF;
  decoded.clip_rule = static_cast<int32_t>(flags & 3);
  decoded.fill_rule = static_cast<int32_t>((flags >> 2) & 3);
  decoded.stroke = (flags & kPathWordStroke) != 0;
  decoded.by_position = (flags & kPathWordByPosition) != 0;
  decoded.long_position = (flags & kPathWordLongPosition) != 0;
  decoded.new_box = (flags & kPathWordNewBox) != 0;
  return decoded;
}

uint32_t EncodePathFlags(bool stroke, int32_t fill_rule, int32_t clip_rule) {
  return (stroke ? kPathWordStroke : 0) | (static_cast<uint32_t>(fill_rule) & 3) << 2 |
         (static_cast<uint32_t>(clip_rule) & 3);
}

Fixed TruncateToPointPrecision(Fixed value) {
  const Fixed truncated = static_cast<Fixed>(static_cast<uint32_t>(value) & ~0x1FFu);
  return truncated == INT32_MIN ? static_cast<Fixed>(0x80000200u) : truncated;
}

}  // namespace scryva
