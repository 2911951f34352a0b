#include "platform/ui/backends/desktop/desktop_window_size.h"

#include <algorithm>

namespace scryva::ui {

std::optional<WindowSize> DesktopWindowSize(int32_t usable_width, int32_t usable_height) {
  if (usable_width <= 0 || usable_height <= 0) return std::nullopt;
  // Heights in units of 4 pixels, so that the width is exactly three of them per unit.
  const int64_t wanted = int64_t{usable_height} * kDesktopHeightPercent / 100 / 4;
  const int64_t fits = std::min<int64_t>(usable_height / 4, usable_width / 3);
  const int64_t units = std::min(std::max<int64_t>(wanted, kHandheldScreen.height / 4), fits);
  if (units < 4) return std::nullopt;
  return WindowSize{static_cast<int32_t>(units * 3), static_cast<int32_t>(units * 4)};
}

}  // namespace scryva::ui
