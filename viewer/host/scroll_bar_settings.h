#pragma once
// The values of a window's two scroll bars, as the viewer hands them to the host.

#include <cstdint>

namespace scryva {

// An axis without a bar has position, end and total 0.
struct ScrollBarSettings {
  int32_t horizontal_position = 0;
  int32_t horizontal_end = 0;
  int32_t horizontal_total = 0;
  int32_t vertical_position = 0;
  int32_t vertical_end = 0;
  int32_t vertical_total = 0;
  bool no_horizontal_bar = false;
  bool no_vertical_bar = false;

  friend constexpr bool operator==(const ScrollBarSettings&, const ScrollBarSettings&) = default;
};

}  // namespace scryva
