#pragma once
// The page passes of a text search.

#include <cstdint>

#include "document/search/search_run.h"
#include "document/text/text_position.h"

namespace scryva {

class TextSearchJob;

// Searches page `page` with a fresh queue, and the pages after it while a match begun on it
// may run on across the page break (those pages stop as soon as the match is settled and are
// searched again in their own turn). A page that does not exist ends it quietly. Shows the
// matches that the run collected, last first.
void SearchPages(TextSearchJob& job, SearchRun& run, int32_t page);

// One pass over the pages from `start` to `stop` (a stop at the very beginning of a page
// leaves that page out), in the job's direction.
void SearchPageRange(TextSearchJob& job, const TextPosition& start, const TextPosition& stop,
                     bool backwards);

}  // namespace scryva
