#include "document/text/recorded_text_page_source.h"

#include "document/page_tree.h"

namespace scryva {

RecordedTextPageSource::RecordedTextPageSource(EngineContext& ctx, PdfDocument& document,
                                               FontResources resources, bool keep_pages)
    : ctx_(ctx),
      document_(document),
      fonts_(ctx, std::move(resources)),
      maps_(ctx),
      keep_pages_(keep_pages) {}

DisplayList& RecordedTextPageSource::LookupPageCache(int32_t page_index) {
  if (keep_pages_) {
    const auto kept = kept_.find(page_index);
    if (kept != kept_.end()) return *kept->second;
    const ContentScopeHandle scope =
        MakeCounted<PageContentScope>(ctx_, GetPageByIndex(document_, page_index));
    auto list = std::make_unique<DisplayList>(ctx_, scope);
    return *kept_.emplace(page_index, std::move(list)).first->second;
  }
  list_.reset();
  scope_ = ContentScopeHandle{};
  const PdfObject page = GetPageByIndex(document_, page_index);
  scope_ = MakeCounted<PageContentScope>(ctx_, page);
  return list_.emplace(ctx_, scope_);
}

}  // namespace scryva
