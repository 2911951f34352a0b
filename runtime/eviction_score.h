#pragma once
// How valuable a cached value is to keep.

#include <cstdint>

namespace scryva {

// load_time / (cost x L(age)), in single precision. `age` is the number of admissions since
// the entry's own; L(0) = 32, otherwise L(age) = 32 n + m with n the bit length of age and m
// the bit length of age without its top bit, a cheap stand-in for 32 log2(age). A cost of 0
// counts as 1. Values that were slow to make, are small and were admitted recently score
// high; a purge that re-ranks evicts the lowest scores first.
float DefaultEvictionScore(uint64_t load_time, uint64_t byte_cost, uint32_t age);

// The divisor L(age) above.
uint32_t EvictionAgeWeight(uint32_t age);

}  // namespace scryva
