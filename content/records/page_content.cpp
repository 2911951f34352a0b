#include "content/records/page_content.h"

#include "pdf/objects/content_scope.h"

namespace scryva {

CachedContentHandle CreateCachedContent(ContentScopeHandle scope, DocumentColorContext* colors) {
  EngineContext& ctx = scope->SourceObject().Context();
  return MakeCounted<CachedContent>(ctx, ctx, std::move(scope), colors);
}

CachedContentHandle CreatePageContent(const PdfObject& page, DocumentColorContext* colors) {
  EngineContext& ctx = page.Context();
  return CreateCachedContent(MakeCounted<PageContentScope>(ctx, page), colors);
}

void InitResourceMapSet(DocumentColorContext& colors) {
  // The tint loader is the document's own registration, not a cached space: it stays.
  TintTransformLoader* tint_loader = colors.tint_loader;
  colors = DocumentColorContext{};
  colors.tint_loader = tint_loader;
}

}  // namespace scryva
