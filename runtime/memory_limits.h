#pragma once
// The four limits of the memory accountant, and how a host's memory budget sets them.

#include <cstdint>

namespace scryva {

struct MemoryLimits {
  // Allocations purge caches first when the bytes in use would pass it.
  uint64_t cache_budget = 5'000'000;
  // A counted request that would pass it fails at once. kNoHardLimit disables it.
  uint64_t hard_limit = kNoHardLimit;
  // Blocks larger than this are neither counted nor held to the budgets.
  uint64_t counted_block_maximum = 500'000;
  // The least number of bytes a purge for an allocation asks for.
  uint64_t minimum_purge = 1'000'000;

  static constexpr uint64_t kNoHardLimit = 0xFFFFFFFF;
};

// The limits for a host memory budget B (bytes): with a real budget every block is counted,
// the hard limit is B, the cache budget 90 % of B and a purge frees at least B / 5; a budget
// of 0 or 0xFFFFFFFF means "unknown" and gives fixed defaults. Computed in 64 bits, so large
// budgets do not wrap.
MemoryLimits LimitsForHostBudget(uint64_t budget);

}  // namespace scryva
