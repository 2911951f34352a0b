#pragma once
// Building a reflowed page in two phases: the page's analysis (cached per page, whatever the
// view), then the layout of its leaves for one placement, replayed through the text job into
// the layout sink and finished by the vertical layout.
//
// A page that cannot be reflowed still gets a reflowed page, flagged as the whole page, so
// that the view shows it unreflowed and no later layout tries again: an analysis that fell
// back to the whole page or found no leaf, a layout that placed nothing (every run hidden),
// and any failure of the build except a cancel and data still to come, which pass on. A page
// whose analysis or layout does not fit in memory is one of them: drawn as the file draws it,
// a long run takes a few bytes a glyph, so the view still shows it rather than nothing.

#include <cstdint>

#include "document/reflow/reflow_placement.h"
#include "document/reflow/reflow_scratch.h"
#include "document/reflow/reflowed_page.h"
#include "document/text/text_page_context.h"
#include "runtime/cache_map.h"

namespace scryva {

class PdfDocument;

// The analyses of a document's pages, by page index.
using ReflowAnalysisCache = CacheMap<int32_t, ReflowScratch>;

// What a reflow build reads: the document, its recorded pages and caches, its analyses.
struct ReflowSources {
  PdfDocument& document;
  TextPageSource& pages;
  ReflowAnalysisCache& analyses;
};

// The page's analysis, made on a miss and cached.
ReflowScratchHandle FindOrLoadReflowScratch(const ReflowSources& sources, int32_t page);

// Lays the leaves of `analysis`'s selected tree out for `placement` over the page's recorded
// `content`. Errors pass on.
ReflowedPageHandle LayOutReflowedPage(TextPageContext& context, DisplayList& content,
                                      const ReflowPlacement& placement,
                                      const ReflowScratch& analysis);

// The reflowed page of `placement`, flagged as the whole page when it cannot be reflowed.
ReflowedPageHandle MakeReflowedPage(const ReflowSources& sources,
                                    const ReflowPlacement& placement);

// The layout rotation under which a page's reflowed text reads as the page shows it: the
// page's own rotation (with the document's) less the text's orientation.
int32_t ReflowRotation(int32_t page_rotation, int32_t orientation);

}  // namespace scryva
