#include "document/reflow/reflow_cache_set.h"

namespace scryva {

namespace {

constexpr uint64_t kHeightEntryCost = 32;
constexpr uint64_t kLayoutEntryCost = 500;

}  // namespace

ReflowCacheSet::ReflowCacheSet(EngineContext& ctx, const ReflowSources& sources)
    : sources_(sources), heights_(ctx), layouts_(ctx) {}

ReflowedPageHandle ReflowCacheSet::GetReflowLayout(const ReflowPlacement& placement) {
  ReflowedPageHandle page = layouts_.FindOrLoad(placement, [&] {
    ReflowedPageHandle made = MakeReflowedPage(sources_, placement);
    const uint64_t cost = made->RecordBytes() + kLayoutEntryCost;
    return CacheLoad<ReflowedPage>{std::move(made), cost};
  });
  // The first height kept for a placement stays.
  const Fixed height = page->height;
  heights_.FindOrLoad(placement, [&] {
    return CacheLoad<ReflowHeightRecord>{
        MakeCounted<ReflowHeightRecord>(layouts_.Context(), height), kHeightEntryCost};
  });
  return page;
}

Fixed ReflowCacheSet::GetReflowedPageHeight(const ReflowPlacement& placement) {
  const Fixed known = LookupReflowedPageHeight(placement);
  if (known != kUnknownReflowHeight) return known;
  return GetReflowLayout(placement)->height;
}

Fixed ReflowCacheSet::LookupReflowedPageHeight(const ReflowPlacement& placement) const {
  if (const auto kept = heights_.Lookup(placement)) return kept->height;
  if (const auto page = layouts_.Lookup(placement)) return page->height;
  return kUnknownReflowHeight;
}

std::optional<bool> ReflowCacheSet::LookupWholePage(const ReflowPlacement& placement) const {
  const auto page = layouts_.Lookup(placement);
  if (!page) return std::nullopt;
  return page->whole_page;
}

}  // namespace scryva
