// The cache map beside std::map on the same keys: insertion, lookup and emptying, with
// 100,000 entries. The cache map also keeps the recency list and the registry's totals, and
// takes its entries from the accountant.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "bench/bench_timer.h"
#include "platform/services.h"
#include "runtime/cache_map.h"
#include "runtime/cache_registry.h"
#include "runtime/engine_context.h"
#include "runtime/try_frame.h"

namespace {

using namespace scryva;

class Value final : public CountedObject {
 public:
  explicit Value(int64_t v) : payload(v) {}
  int64_t payload;
};

using Handle = CountedHandle<Value>;
using Cache = CacheMap<int64_t, Value>;

int64_t PayloadOf(const Handle& handle) { return handle ? handle->payload : -1; }

constexpr int kEntries = 100'000;
constexpr int kRepeats = 7;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
  double cache = 1e300;
  double reference = 1e300;
};

void Report(const char* what, const Figures& figures, double operations) {
  std::printf("%s\n", what);
  bench::PrintRate("  cache map", operations, figures.cache);
  bench::PrintRate("  std::map", operations, figures.reference);
  bench::PrintRatio("  time ratio cache map / std::map", figures.cache, figures.reference);
}

void MeasureCache(EngineContext& ctx, const std::vector<int64_t>& keys,
                  const std::vector<int64_t>& lookup_order, const std::vector<Handle>& values,
                  Figures& insert, Figures& lookup, Figures& touch) {
  Cache cache(ctx);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kEntries; ++i) cache.Insert(keys[i], values[i], 64);
  insert.cache = std::min(insert.cache, Seconds(start));

  start = std::chrono::steady_clock::now();
  int64_t sum = 0;
  for (int64_t key : lookup_order) sum += PayloadOf(cache.Lookup(key));
  lookup.cache = std::min(lookup.cache, Seconds(start));

  // A hit of the lookup-or-load also moves the entry to the recent end.
  start = std::chrono::steady_clock::now();
  for (int64_t key : lookup_order) {
    sum += PayloadOf(cache.FindOrLoad(key, [] { return CacheLoad<Value>{}; }));
  }
  touch.cache = std::min(touch.cache, Seconds(start));
  bench::KeepAlive(sum);
}

void MeasureReference(const std::vector<int64_t>& keys, const std::vector<int64_t>& lookup_order,
                      const std::vector<Handle>& values, Figures& insert, Figures& lookup,
                      Figures& touch) {
  std::map<int64_t, Handle> reference;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kEntries; ++i) reference.emplace(keys[i], values[i]);
  insert.reference = std::min(insert.reference, Seconds(start));

  start = std::chrono::steady_clock::now();
  int64_t sum = 0;
  for (int64_t key : lookup_order) sum += PayloadOf(Handle(reference.find(key)->second));
  lookup.reference = std::min(lookup.reference, Seconds(start));
  touch.reference = lookup.reference;
  bench::KeepAlive(sum);
}

// Fills `count` entries whose values only the map references, then times emptying it: the
// registry's purge for the cache map, clear() for std::map. Either deletes every value.
void MeasureEmptying(EngineContext& ctx, const std::vector<int64_t>& keys, int count, bool rerank,
                     bool cache_first, Figures& figures) {
  for (int pass = 0; pass < 2; ++pass) {
    if ((pass == 0) == cache_first) {
      Cache cache(ctx);
      for (int i = 0; i < count; ++i) {
        cache.Insert(keys[i], MakeCounted<Value>(ctx, i), 64 + i % 100,
                     /*load_time=*/static_cast<uint64_t>(i) * 7919 % 100'000);
      }
      const auto start = std::chrono::steady_clock::now();
      ctx.Caches().PurgeCaches(0, rerank);
      figures.cache = std::min(figures.cache, Seconds(start));
      if (cache.Count() != 0) std::printf("purge left %zu entries\n", cache.Count());
    } else {
      std::map<int64_t, Handle> reference;
      for (int i = 0; i < count; ++i) reference.emplace(keys[i], MakeCounted<Value>(ctx, i));
      const auto start = std::chrono::steady_clock::now();
      reference.clear();
      figures.reference = std::min(figures.reference, Seconds(start));
    }
  }
}

void Run(EngineContext& ctx) {
  std::vector<int64_t> keys(kEntries);
  std::mt19937_64 random(2024);
  for (int64_t& key : keys) key = static_cast<int64_t>(random() >> 8);
  std::vector<int64_t> lookup_order = keys;
  std::shuffle(lookup_order.begin(), lookup_order.end(), random);
  // Values made once, so that both maps time only their own work on the same objects.
  std::vector<Handle> values;
  values.reserve(kEntries);
  for (int i = 0; i < kEntries; ++i) values.push_back(MakeCounted<Value>(ctx, i));

  Figures insert, lookup, touch, purge, rerank_purge, plain_purge;
  constexpr int kRanked = static_cast<int>(CacheRegistry::kEntryLimit);
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    // Each structure goes first every other round, so that neither always meets the heap as
    // the other left it.
    const bool cache_first = repeat % 2 == 0;
    for (int pass = 0; pass < 2; ++pass) {
      if ((pass == 0) == cache_first) {
        MeasureCache(ctx, keys, lookup_order, values, insert, lookup, touch);
      } else {
        MeasureReference(keys, lookup_order, values, insert, lookup, touch);
      }
    }
    MeasureEmptying(ctx, keys, kEntries, /*rerank=*/false, cache_first, purge);
    // Re-ranking runs only up to the registry's entry limit.
    MeasureEmptying(ctx, keys, kRanked, /*rerank=*/true, cache_first, rerank_purge);
    MeasureEmptying(ctx, keys, kRanked, /*rerank=*/false, cache_first, plain_purge);
  }

  std::printf("%d entries, 64-bit keys in random order, best of %d\n", kEntries, kRepeats);
  Report("insert", insert, kEntries);
  Report("lookup (handle taken and dropped)", lookup, kEntries);
  Report("lookup-or-load hit (moves to the recent end)", touch, kEntries);
  Report("purge of every entry / clear (values deleted)", purge, kEntries);
  std::printf("%d entries (the re-ranking limit)\n", kRanked);
  Report("purge with re-ranking / clear (values deleted)", rerank_purge, kRanked);
  Report("purge without re-ranking / clear (values deleted)", plain_purge, kRanked);
}

}  // namespace

int main() {
  platform::SystemServices services;
  auto ctx = scryva::EngineContext::Create(nullptr, services.Get());
  if (ctx == nullptr) return 1;
  // Purges only where the benchmark asks for them.
  MemoryLimits limits;
  limits.cache_budget = uint64_t{1} << 40;
  limits.counted_block_maximum = uint64_t{1} << 40;
  ctx->Accountant().SetLimits(limits);
  const auto error = TryRun(*ctx, [&] { Run(*ctx); });
  if (error) {
    std::printf("error: %s %d\n", error->domain, error->code);
    return 1;
  }
  return 0;
}
