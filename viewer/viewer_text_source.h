#pragma once
// Text capture over an opened document: its pages recorded as a render records them, with the
// document's own font, Unicode-map and colour caches, for the search, the highlight outlines
// and range location.

#include <cstdint>
#include <optional>

#include "content/display_list/display_list.h"
#include "document/selection/selection_path.h"
#include "document/text/text_page_context.h"
#include "document/text/text_position.h"
#include "pdf/objects/content_scope.h"
#include "runtime/accounted_memory.h"
#include "runtime/chunked_sequence.h"

namespace scryva {

class ViewerDocument;

class ViewerTextPageSource final : public TextPageSource {
 public:
  explicit ViewerTextPageSource(ViewerDocument& document) : document_(document) {}

  // Records the page anew; the previous page's record is dropped.
  DisplayList& LookupPageCache(int32_t page_index) override;
  FontCache& Fonts() override;
  UnicodeMapCache& UnicodeMaps() override;
  DocumentColorContext& ListParameter() override;

 private:
  ViewerDocument& document_;
  ContentScopeHandle scope_;
  std::optional<DisplayList> list_;
};

// A new outline of `range`'s part on page `page` into `holder` (empty when the range does not
// reach the page). `positions`: the page's reflow position list, null when shown as in the
// file. Errors of the page replay reach the caller.
void CaptureRangeOutline(ViewerDocument& document, int32_t page, const TextRange& range,
                         const ChunkedSequence<ContentRange>* positions,
                         AccountedPtr<SelectionPath>& holder);

}  // namespace scryva
