#include "pdf/objects/content_scope.h"

#include "pdf/objects/page_contents.h"
#include "pdf/objects/stream_data.h"

namespace scryva {

ResourceScope::ResourceScope(const OptionalObject& enclosing, const PdfObject& object)
    : object_(object), resources_(object.GetOptionalDictionary("Resources")), fallback_(enclosing) {
  if (!resources_) resources_ = enclosing;
}

ProviderHandle ResourceScope::OpenContents() const { return OpenStreamData(object_); }

PageContentScope::PageContentScope(const PdfObject& page)
    : page_(page), resources_(page.GetOptionalInherited("Resources")) {}

ProviderHandle PageContentScope::OpenContents() const { return OpenPageContents(page_); }

ContentScopeHandle MakeObjectScope(const PdfObject& object) {
  EngineContext& ctx = object.Context();
  return MakeCounted<ResourceScope>(ctx, OptionalObject(), object);
}

ContentScopeHandle MakeNestedScope(const ContentScope& enclosing, const PdfObject& form) {
  EngineContext& ctx = form.Context();
  return MakeCounted<ResourceScope>(ctx, enclosing.PageResources(), form);
}

}  // namespace scryva
