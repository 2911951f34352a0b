#pragma once
// The reflow of one view over its document: the view's reflowed pages and their heights, and
// the document's shared page analyses. The page layout asks it how tall a reflowed page is;
// the page-slot renderer draws its pages.

#include <cstdint>

#include "document/reflow/reflow_cache_set.h"
#include "viewer/document/document_text_page_source.h"
#include "viewer/layout/layout_reflow_source.h"

namespace scryva {

class ViewerDocument;

class ViewerReflowSource final : public LayoutReflowSource {
 public:
  explicit ViewerReflowSource(ViewerDocument& document);

  ReflowedHeight GetReflowedHeight(const ReflowPlacement& placement, bool build) override;

  // The reflowed page of a slot's placement, built on a miss.
  ReflowedPageHandle GetReflowLayout(const ReflowPlacement& placement) {
    return caches_.GetReflowLayout(placement);
  }

 private:
  ViewerDocument& document_;
  DocumentTextPageSource pages_;
  ReflowCacheSet caches_;
};

}  // namespace scryva
