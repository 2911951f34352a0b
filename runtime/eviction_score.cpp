#include "runtime/eviction_score.h"

#include <bit>

namespace scryva {

uint32_t EvictionAgeWeight(uint32_t age) {
  if (age == 0) return 32;
  const uint32_t n = static_cast<uint32_t>(std::bit_width(age));
  const uint32_t below_top = age & ~(uint32_t{1} << (n - 1));
  const uint32_t m = static_cast<uint32_t>(std::bit_width(below_top));
  return 32 * n + m;
}

float DefaultEvictionScore(uint64_t load_time, uint64_t byte_cost, uint32_t age) {
  const float cost = byte_cost == 0 ? 1.0f : static_cast<float>(byte_cost);
  return static_cast<float>(load_time) / (cost * static_cast<float>(EvictionAgeWeight(age)));
}

}  // namespace scryva
