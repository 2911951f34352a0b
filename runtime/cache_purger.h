#pragma once
// What the memory accountant needs of the engine's caches.

#include <cstdint>

namespace scryva {

// The cache registry implements it; tests record the requests with a fake.
class CachePurger {
 public:
  virtual ~CachePurger() = default;
  // Number of cache entries alive; each is charged 8 bytes of headroom in the budget test.
  virtual uint64_t CacheEntryCount() const = 0;
  // Sum of the byte costs of the cache entries alive.
  virtual uint64_t CachedBytes() const = 0;
  // Evicts unreferenced entries, least valuable first, until the cached bytes have fallen by
  // `bytes` or nothing more can go. With `rerank`, entries are first re-ranked by score.
  // May throw the cancellation of the current task; swallows every other error.
  virtual void PurgeCachesBy(uint64_t bytes, bool rerank) = 0;
};

}  // namespace scryva
