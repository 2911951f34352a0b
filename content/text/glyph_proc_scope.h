#pragma once
// The content scope of one Type 3 glyph procedure.

#include "pdf/objects/content_scope.h"

namespace scryva {

// A glyph procedure's names are looked up in its font's Resources when the font has them,
// else in the resources of the content that shows the text (`inherited`, possibly none).
class GlyphProcScope final : public ContentScope {
 public:
  GlyphProcScope(const PdfObject& procedure, const OptionalObject& font_resources,
                 const OptionalObject& inherited);

  ProviderHandle OpenContents() const override;
  const PdfObject& SourceObject() const override { return procedure_; }
  const OptionalObject& Resources() const override {
    return font_resources_ ? font_resources_ : inherited_;
  }
  const OptionalObject& PageResources() const override { return Resources(); }
  size_t MemorySize() const override { return sizeof(*this); }

 private:
  PdfObject procedure_;
  OptionalObject font_resources_;
  OptionalObject inherited_;
};

}  // namespace scryva
