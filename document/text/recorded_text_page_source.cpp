#include "document/text/recorded_text_page_source.h"

#include "document/page_tree.h"

namespace scryva {

RecordedTextPageSource::RecordedTextPageSource(EngineContext& ctx, PdfDocument& document,
                                               FontResources resources)
    : ctx_(ctx), document_(document), fonts_(ctx, std::move(resources)), maps_(ctx) {}

DisplayList& RecordedTextPageSource::LookupPageCache(int32_t page_index) {
  list_.reset();
  scope_ = ContentScopeHandle{};
  const PdfObject page = GetPageByIndex(document_, page_index);
  scope_ = MakeCounted<PageContentScope>(ctx_, page);
  return list_.emplace(ctx_, scope_);
}

}  // namespace scryva
