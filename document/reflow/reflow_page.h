#pragma once
// The page analysis of the reflow view: where a page's pictures and links are, then its text
// grouped into blocks in reading order, each block's leaves being its text pieces and figures
// with the content range each covers and the links it touches, and the direction in which the
// page's text reads.

#include <cstdint>

#include "document/reflow/reflow_scratch.h"
#include "document/text/text_page_context.h"

namespace scryva {

// Analyses page `page_index` (zero-based) from its recorded content and the document's caches,
// both reached through `page`. Errors of the replays (damaged content, memory, cancellation,
// malformed Annots) leave it and no analysis is made; a page the analysis cannot break up is
// one whole-page leaf.
ReflowScratchHandle ReflowPage(TextPageContext& page, int32_t page_index);

}  // namespace scryva
