#pragma once
// A TextPageSource that records each page it is asked for and owns the document's caches:
// what the developer tool, the tests and the fuzz target capture through.

#include <map>
#include <memory>
#include <optional>

#include "colour/document_color_context.h"
#include "content/display_list/display_list.h"
#include "document/text/text_page_context.h"
#include "fonts/font_cache.h"
#include "fonts/unicode/unicode_map.h"
#include "pdf/objects/content_scope.h"

namespace scryva {

class RecordedTextPageSource final : public TextPageSource {
 public:
  // With `keep_pages`, every page recorded stays for later lookups, as the viewer's page
  // content cache holds them (the benchmarks measure captures without recording).
  RecordedTextPageSource(EngineContext& ctx, PdfDocument& document, FontResources resources,
                         bool keep_pages = false);

  // Records the page anew unless it is kept; otherwise the previous page's list is dropped.
  DisplayList& LookupPageCache(int32_t page_index) override;
  FontCache& Fonts() override { return fonts_; }
  UnicodeMapCache& UnicodeMaps() override { return maps_; }
  DocumentColorContext& ListParameter() override { return colors_; }

 private:
  EngineContext& ctx_;
  PdfDocument& document_;
  DocumentColorContext colors_;
  FontCache fonts_;
  UnicodeMapCache maps_;
  ContentScopeHandle scope_;
  std::optional<DisplayList> list_;
  bool keep_pages_;
  std::map<int32_t, std::unique_ptr<DisplayList>> kept_;
};

}  // namespace scryva
