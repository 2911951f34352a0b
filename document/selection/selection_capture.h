#pragma once
// The two captures of text geometry: a geometric request to the text range it selects, and a
// text range back to the outline of its part on one page.

#include <cstdint>
#include <optional>

#include "document/selection/selection_path.h"
#include "document/selection/selection_request.h"
#include "document/text/text_page_context.h"
#include "document/text/text_position.h"
#include "runtime/accounted_memory.h"

namespace scryva {

// The range the request selects over pages first..last (those outside 0..page_count - 1 are
// skipped). Modes 0 and 1: from the first to the last character hit. Mode 2: between the
// characters nearest to the two points, in reading order whichever came first; two points that
// coincide on one page give a caret (end = start). Nothing when no character is hit or
// the mode is outside 0..2. Errors of the page replay reach the caller.
std::optional<TextRange> LocateSelectionRange(TextPageContext& page, int32_t page_count,
                                              const SelectionRequest& request, int32_t mode);

// A new path in `holder` (its previous one is freed) outlining the part of `selection` on page
// `page_index`; empty when the page lies outside the range or the document.
void CaptureSelectionOnPage(TextPageContext& page, int32_t page_count,
                            AccountedPtr<SelectionPath>& holder, int32_t page_index,
                            const TextRange& selection,
                            const ChunkedSequence<ContentRange>* positions);

}  // namespace scryva
