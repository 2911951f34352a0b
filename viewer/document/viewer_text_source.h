#pragma once
// The outline of a text range on one page of an opened document, captured over the
// document's own page records and caches.

#include <cstdint>

#include "document/selection/selection_path.h"
#include "document/text/text_position.h"
#include "runtime/accounted_memory.h"
#include "runtime/chunked_sequence.h"

namespace scryva {

class ViewerDocument;

// A new outline of `range`'s part on page `page` into `holder` (empty when the range does not
// reach the page). `positions`: the page's reflow position list, null when shown as in the
// file. Errors of the page replay reach the caller.
void CaptureRangeOutline(ViewerDocument& document, int32_t page, const TextRange& range,
                         const ChunkedSequence<ContentRange>* positions,
                         AccountedPtr<SelectionPath>& holder);

}  // namespace scryva
