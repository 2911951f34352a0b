#pragma once
// The caches of one opened document that page drawing and text capture fill: colour spaces,
// fonts, Unicode maps, recorded page contents and recorded appearances. The engine purges their entries under memory
// pressure; they go with the document.

#include "colour/document_color_context.h"
#include "content/functions/function_tint_transform.h"
#include "content/records/cached_content.h"
#include "document/reflow/reflow_build.h"
#include "fonts/font_cache.h"
#include "fonts/unicode/unicode_map.h"

namespace scryva {

struct DocumentCacheSet {
  explicit DocumentCacheSet(EngineContext& ctx, FontResources resources = {})
      : tint_loader(ctx),
        fonts(ctx, std::move(resources)),
        unicode_maps(ctx),
        page_contents(ctx),
        appearances(ctx),
        reflow_analyses(ctx) {
    colors.tint_loader = &tint_loader;
  }
  DocumentCacheSet(const DocumentCacheSet&) = delete;
  DocumentCacheSet& operator=(const DocumentCacheSet&) = delete;

  // Separation and DeviceN spaces evaluate their tint transforms as PDF functions.
  FunctionTintTransformLoader tint_loader;
  DocumentColorContext colors;
  FontCache fonts;
  UnicodeMapCache unicode_maps;
  // Page contents by page object, recorded once and replayed by every render, search,
  // selection and reflow of the page (LookupPageCache).
  CachedContentCache page_contents;
  // Annotation appearances, recorded once per document.
  CachedContentCache appearances;
  // The reflow's analyses by page index, shared by every view of the document.
  ReflowAnalysisCache reflow_analyses;
};

}  // namespace scryva
