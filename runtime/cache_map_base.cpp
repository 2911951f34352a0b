#include "runtime/cache_map_base.h"

#include "runtime/cache_registry.h"
#include "runtime/engine_context.h"

namespace scryva {

CacheMapBase::CacheMapBase(EngineContext& ctx) : ctx_(ctx) { Registry().LinkMap(*this); }

CacheMapBase::~CacheMapBase() { Registry().UnlinkMap(*this); }

CacheRegistry& CacheMapBase::Registry() const { return ctx_.Caches(); }

void CacheMapBase::AdmitEntry(CacheEntry& entry) { Registry().Admit(entry); }

void CacheMapBase::TouchEntry(CacheEntry& entry) { Registry().Touch(entry); }

void CacheMapBase::WithdrawEntry(CacheEntry& entry) { Registry().Withdraw(entry); }

void CacheMapBase::ChargeEntry(CacheEntry& entry, uint64_t time, uint64_t new_cost) {
  Registry().Charge(entry, time, new_cost);
}

void ChargeCacheEntryCost(CacheEntry& entry, uint64_t time, uint64_t new_cost) {
  if (entry.map != nullptr) entry.map->ChargeEntry(entry, time, new_cost);
}

}  // namespace scryva
