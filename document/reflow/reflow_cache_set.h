#pragma once
// The reflowed pages of one view: each placement's layout, kept while memory allows, and its
// height, kept past the layout's purge so that the view can size pages without rebuilding
// them. The page analyses they rest on are the document's, shared by every view.

#include <optional>

#include "document/reflow/reflow_build.h"
#include "document/reflow/reflow_placement.h"
#include "document/reflow/reflowed_page.h"
#include "runtime/cache_map.h"
#include "runtime/counted_handle.h"
#include "runtime/fixed.h"

namespace scryva {

// A reflowed page's height in the height cache.
struct ReflowHeightRecord final : public CountedObject {
  explicit ReflowHeightRecord(Fixed h) : height(h) {}
  Fixed height;
};

// Not known yet: -1.0.
inline constexpr Fixed kUnknownReflowHeight = -kFixedOne;

class ReflowCacheSet {
 public:
  ReflowCacheSet(EngineContext& ctx, const ReflowSources& sources);

  // The reflowed page of `placement`, built on a miss.
  ReflowedPageHandle GetReflowLayout(const ReflowPlacement& placement);
  // The height of the reflowed page, built when it is not known.
  Fixed GetReflowedPageHeight(const ReflowPlacement& placement);
  // The height when known (kept, or of a cached layout); kUnknownReflowHeight otherwise.
  Fixed LookupReflowedPageHeight(const ReflowPlacement& placement) const;
  // Whether the placement's page is known to be shown unreflowed; nothing when not built.
  std::optional<bool> LookupWholePage(const ReflowPlacement& placement) const;

  const ReflowSources& Sources() const { return sources_; }
  CacheMap<ReflowPlacement, ReflowedPage>& Layouts() { return layouts_; }
  CacheMap<ReflowPlacement, ReflowHeightRecord>& Heights() { return heights_; }

 private:
  ReflowSources sources_;
  CacheMap<ReflowPlacement, ReflowHeightRecord> heights_;
  CacheMap<ReflowPlacement, ReflowedPage> layouts_;
};

}  // namespace scryva
