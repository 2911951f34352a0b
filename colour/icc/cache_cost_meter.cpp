#include "colour/icc/cache_cost_meter.h"

#include "runtime/cache_map_base.h"
#include "runtime/engine_context.h"

namespace scryva {

namespace {

const TransformResultCache* ResultCacheOf(const IccProfileColorSpace& profile) {
  const IccTransformHandle& transform = profile.source_transform.transform;
  return transform ? transform->result_cache.get() : nullptr;
}

}  // namespace

CacheCostMeter::CacheCostMeter(IccProfileColorSpace& profile)
    : profile_(profile),
      transform_(profile.source_transform.transform.Get()),
      result_cache_(ResultCacheOf(profile)),
      source_(profile.source.Get()),
      started_(profile.Context().Clock().Now()) {}

CacheCostMeter::~CacheCostMeter() {
  if (profile_.cache_entry == nullptr) return;
  if (profile_.source_transform.transform.Get() == transform_ && ResultCacheOf(profile_) == result_cache_ &&
      profile_.source.Get() == source_) {
    return;
  }
  const uint64_t elapsed = profile_.Context().Clock().Now() - started_;
  uint64_t added_time = 0;
  if (elapsed > profile_.build_time) {
    added_time = elapsed - profile_.build_time;
    profile_.build_time = elapsed;
  }
  ChargeCacheEntryCost(*profile_.cache_entry, added_time, profile_.MemorySize());
}

}  // namespace scryva
