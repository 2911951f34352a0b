#pragma once
// The page or form whose content is interpreted, with the resources its names refer to.

#include <cstddef>

#include "pdf/io/block_provider.h"
#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/resource_memo.h"
#include "runtime/counted_handle.h"

namespace scryva {

// A content stream is always interpreted against a scope: the object whose contents it is,
// and the resources in which its names (fonts, XObjects, colour spaces, patterns, graphics
// states) are looked up. Scopes are counted: whatever records the content keeps its own
// reference.
class ContentScope : public CountedObject {
 public:
  // The decoded content.
  virtual ProviderHandle OpenContents() const = 0;
  // The page or form.
  virtual const PdfObject& SourceObject() const = 0;
  // The resources in effect.
  virtual const OptionalObject& Resources() const = 0;
  // The page-level resources that forms drawn within this scope fall back to.
  virtual const OptionalObject& PageResources() const = 0;
  virtual size_t MemorySize() const = 0;

  // The lookups of names in these resources: whatever records or replays this scope's
  // content finds its resources through it (LookupResource and the like in
  // resource_lookup.h), so that a page of many resources walks each category once.
  ResourceMemo& Memo() const { return memo_; }

 private:
  mutable ResourceMemo memo_;
};

using ContentScopeHandle = CountedHandle<ContentScope>;

// A form XObject, a pattern or a Type 3 glyph procedure: a stream with its own Resources
// (never inherited), or else the resources of what encloses it.
class ResourceScope final : public ContentScope {
 public:
  // The resources are the object's own Resources entry (runtime code 2 when present but not
  // a dictionary); without one, `enclosing` takes their place. `enclosing` is also the
  // fallback that PageResources answers.
  ResourceScope(const OptionalObject& enclosing, const PdfObject& object);

  // The object's stream data, without abbreviations.
  ProviderHandle OpenContents() const override;
  const PdfObject& SourceObject() const override { return object_; }
  const OptionalObject& Resources() const override { return resources_; }
  const OptionalObject& PageResources() const override { return fallback_; }
  size_t MemorySize() const override { return sizeof(*this) + Memo().MemorySize(); }

 private:
  PdfObject object_;
  OptionalObject resources_;
  OptionalObject fallback_;
};

// A page: its Contents (one stream, an array read as one, or nothing) and its Resources,
// inherited along the page tree.
class PageContentScope final : public ContentScope {
 public:
  // Runtime code 2 when the inherited Resources are not a dictionary.
  explicit PageContentScope(const PdfObject& page);

  ProviderHandle OpenContents() const override;
  const PdfObject& SourceObject() const override { return page_; }
  const OptionalObject& Resources() const override { return resources_; }
  const OptionalObject& PageResources() const override { return resources_; }
  size_t MemorySize() const override { return sizeof(*this) + Memo().MemorySize(); }

 private:
  PdfObject page_;
  OptionalObject resources_;
};

// The scope of a page or form drawn on its own: no enclosing resources.
ContentScopeHandle MakeObjectScope(const PdfObject& object);
// The scope of a form drawn within `enclosing`: a form without Resources falls back to the
// enclosing scope's page resources, so a form within a form uses the page's resources, never
// the outer form's.
ContentScopeHandle MakeNestedScope(const ContentScope& enclosing, const PdfObject& form);

}  // namespace scryva
