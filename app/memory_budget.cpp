#include "app/memory_budget.h"

#include <algorithm>

namespace scryva::app {

uint64_t HandheldMemoryBudget(uint64_t width, uint64_t height) {
  // Screens are at most 8,192 pixels a side: no product here comes near wrapping.
  return kBaseMemoryBudget + 3 * width * height * 4;
}

uint64_t DesktopMemoryBudget(uint64_t physical, uint64_t width, uint64_t height) {
  const uint64_t share =
      std::clamp(physical / kDesktopBudgetShare, kDesktopBudgetFloor, kDesktopBudgetCeiling);
  return std::max(share, HandheldMemoryBudget(width, height));
}

}  // namespace scryva::app
