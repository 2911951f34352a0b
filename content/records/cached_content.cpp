#include "content/records/cached_content.h"

#include "runtime/cache_map_base.h"
#include "runtime/engine_context.h"

namespace scryva {

CachedContent::CachedContent(EngineContext& ctx, ContentScopeHandle scope,
                             DocumentColorContext* colors)
    : list_(ctx, std::move(scope)), colors_(colors) {}

CachedContent::~CachedContent() = default;

void CachedContent::LinkToCache(CachedContentMap& map, const RefKey& key) {
  map_ = &map;
  key_ = key;
  measured_chunks_ = list_.ChunksRecorded();
  list_.TimeRecordingFor(this);
}

void CachedContent::UnlinkFromCache() {
  map_ = nullptr;
  list_.TimeRecordingFor(nullptr);
}

CacheEntry* CachedContent::OwnEntry() const {
  if (map_ == nullptr) return nullptr;
  // The entry under the key may be a newer record made after this one was evicted.
  CacheEntry* entry = map_->FindEntry(key_);
  return entry != nullptr && entry->value == this ? entry : nullptr;
}

void CachedContent::Remeasure() {
  measured_chunks_ = list_.ChunksRecorded();
  if (CacheEntry* entry = OwnEntry()) ChargeCacheEntryCost(*entry, 0, CachedContentCost(*this));
}

void CachedContent::ChargeRecordingTime(uint64_t ticks) {
  if (CacheEntry* entry = OwnEntry()) ChargeCacheEntryCost(*entry, ticks, entry->byte_cost);
}

size_t MeasureCachedContent(const DisplayList& list) {
  return list.StreamArena().TotalBytes() + sizeof(DisplayList) + list.ExtGStateIndexBytes() +
         list.Scope().MemorySize() + list.RecorderMemorySize();
}

void ReleaseCachedContentRef(EngineContext& ctx, CachedContent* record) {
  if (record == nullptr) return;
  const int32_t remaining = record->ReferenceCount() - 1;
  DropReference(ctx, record);
  if (remaining == 2 && record->IsSizeStale()) record->Remeasure();
}

CachedContentRef::CachedContentRef(EngineContext& ctx, CachedContent* record)
    : ctx_(&ctx), record_(record) {
  if (record_ != nullptr) AddReference(*record_);
}

CachedContentRef& CachedContentRef::operator=(const CachedContentRef& other) {
  if (this != &other) {
    CachedContentRef copy(other);
    *this = std::move(copy);
  }
  return *this;
}

CachedContentRef& CachedContentRef::operator=(CachedContentRef&& other) noexcept {
  if (this != &other) {
    Release();
    ctx_ = other.ctx_;
    record_ = std::exchange(other.record_, nullptr);
  }
  return *this;
}

void CachedContentRef::Release() {
  if (record_ == nullptr) return;
  ReleaseCachedContentRef(*ctx_, std::exchange(record_, nullptr));
}

CachedContentCache::~CachedContentCache() { Clear(); }

void CachedContentCache::Clear() {
  map_.ForEach([](const RefKey&, CachedContent& record) { record.UnlinkFromCache(); });
  map_.Clear();
}

}  // namespace scryva
