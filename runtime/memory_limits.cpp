#include "runtime/memory_limits.h"

namespace scryva {

MemoryLimits LimitsForHostBudget(uint64_t budget) {
  MemoryLimits limits;
  if (budget != 0 && budget != 0xFFFFFFFF) {
    limits.hard_limit = budget;
    limits.counted_block_maximum = 0xFFFFFFFF;
    limits.cache_budget = budget * 9 / 10;
    limits.minimum_purge = budget / 5;
  } else {
    limits.cache_budget = 9'000'000;
    limits.counted_block_maximum = 500'000;
    limits.hard_limit = MemoryLimits::kNoHardLimit;
    limits.minimum_purge = 2'000'000;
  }
  return limits;
}

}  // namespace scryva
