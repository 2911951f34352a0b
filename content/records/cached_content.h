#pragma once
// Recorded content that a cache keeps: a page's content or an annotation appearance.

#include <cstddef>
#include <cstdint>

#include "colour/icc/builtin_profiles.h"
#include "content/display_list/display_list.h"
#include "runtime/cache_map.h"
#include "runtime/counted_handle.h"
#include "runtime/key_order.h"

namespace scryva {

class CachedContent;
// The per-document caches of recorded content are keyed by the content's object (number
// and generation).
using CachedContentMap = CacheMap<RefKey, CachedContent>;

// A display list with its reference count, recorded once and replayed by every later render,
// search or reflow. The cache holds one reference while it keeps the record; every user holds
// one while it works. The list grows while replays record it; its size is measured again
// only when a user lets go and the cache and one other user remain (so that no measuring
// happens while several users still replay it).
class CachedContent final : public CountedObject, private RecordingTimeSink {
 public:
  // No content is read yet: the list's recording starts with its first replay.
  CachedContent(EngineContext& ctx, ContentScopeHandle scope, DocumentColorContext* colors);
  // Members go in reverse order, the list's arena (with everything recorded) last.
  ~CachedContent() override;

  DisplayList& List() { return list_; }
  const DisplayList& List() const { return list_; }
  // The document's colour spaces: the parameter of every replay of the list.
  DocumentColorContext* ListParameter() const { return colors_; }

  // The cache entry that charges this record's bytes and its recording time, as its cache
  // installs it.
  void LinkToCache(CachedContentMap& map, const RefKey& key);
  // Its cache is going away (the record may outlive it through a user's handle).
  void UnlinkFromCache();
  bool IsLinkedToCache() const { return map_ != nullptr; }
  // The list recorded more since it was last measured.
  bool IsSizeStale() const { return list_.ChunksRecorded() != measured_chunks_; }
  // Measures the list again and charges the cache entry the new size.
  void Remeasure();

 private:
  // Adds a chunk's ticks to the load time of the entry that still holds this record; an entry
  // evicted or replaced meanwhile is charged nothing.
  void ChargeRecordingTime(uint64_t ticks) override;
  // The cache's entry for this record, or null when the record is no longer cached.
  CacheEntry* OwnEntry() const;

  DisplayList list_;
  DocumentColorContext* colors_;
  CachedContentMap* map_ = nullptr;
  RefKey key_;
  uint64_t measured_chunks_ = 0;
};

using CachedContentHandle = CountedHandle<CachedContent>;

// The bytes a recorded list holds: its arena, its own record, its content source and, while
// the recording is incomplete, the recorder with its unread input.
size_t MeasureCachedContent(const DisplayList& list);
// What a cache charges for a record.
inline uint64_t CachedContentCost(const CachedContent& record) {
  return MeasureCachedContent(record.List()) + sizeof(int32_t);
}

// Drops one reference; the last one destroys the record. When the cache and one user remain
// and the list recorded more since it was measured, the cache entry is charged its new size.
void ReleaseCachedContentRef(EngineContext& ctx, CachedContent* record);

// A user's reference on a record, released through ReleaseCachedContentRef.
class CachedContentRef {
 public:
  CachedContentRef() = default;
  CachedContentRef(EngineContext& ctx, CachedContent* record);
  CachedContentRef(const CachedContentRef& other) : CachedContentRef(*other.ctx_, other.record_) {}
  CachedContentRef(CachedContentRef&& other) noexcept
      : ctx_(other.ctx_), record_(std::exchange(other.record_, nullptr)) {}
  CachedContentRef& operator=(const CachedContentRef& other);
  CachedContentRef& operator=(CachedContentRef&& other) noexcept;
  ~CachedContentRef() { Release(); }

  void Release();
  CachedContent* Get() const { return record_; }
  CachedContent* operator->() const { return record_; }
  CachedContent& operator*() const { return *record_; }
  explicit operator bool() const { return record_ != nullptr; }

 private:
  EngineContext* ctx_ = nullptr;
  CachedContent* record_ = nullptr;
};

// A cache of records by object: entries are charged their measured size, evicted by the
// engine's registry while no user holds them. Records that users still hold when the cache
// goes are unlinked from it first.
class CachedContentCache {
 public:
  explicit CachedContentCache(EngineContext& ctx) : map_(ctx) {}
  ~CachedContentCache();
  CachedContentCache(const CachedContentCache&) = delete;
  CachedContentCache& operator=(const CachedContentCache&) = delete;

  CachedContentMap& Map() { return map_; }
  size_t Count() const { return map_.Count(); }
  // Drops every entry; held records live on with their users.
  void Clear();

 private:
  CachedContentMap map_;
};

}  // namespace scryva
