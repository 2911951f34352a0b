#pragma once
// What creating a converter adds to a cached profile: the transform it builds (and the grids
// that build reads), the result cache a value converter gives it, and the data source it
// lets go. The purge weighs entries by their bytes
// and by what they cost to make, so both are charged to the profile's colour-space cache
// entry, also when the creation fails.

#include <cstdint>

#include "colour/icc/icc_profile.h"

namespace scryva {

// Set up before a converter is made and destroyed after (or while an error unwinds): when the
// profile meanwhile built a transform, gave its transform a result cache or released its data
// source, its entry is charged its
// new MemorySize, and the elapsed time when that exceeds the longest build charged so far
// (the difference, so that the entry's load time is what its dearest rebuild would cost).
// A profile outside the caches is left alone.
class CacheCostMeter {
 public:
  explicit CacheCostMeter(IccProfileColorSpace& profile);
  ~CacheCostMeter();
  CacheCostMeter(const CacheCostMeter&) = delete;
  CacheCostMeter& operator=(const CacheCostMeter&) = delete;

 private:
  IccProfileColorSpace& profile_;
  const IccTransform* transform_;
  const TransformResultCache* result_cache_;
  const DataSource* source_;
  uint64_t started_;
};

}  // namespace scryva
