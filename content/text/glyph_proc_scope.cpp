#include "content/text/glyph_proc_scope.h"

#include "pdf/objects/stream_data.h"

namespace scryva {

GlyphProcScope::GlyphProcScope(const PdfObject& procedure, const OptionalObject& font_resources,
                               const OptionalObject& inherited)
    : procedure_(procedure), font_resources_(font_resources), inherited_(inherited) {}

ProviderHandle GlyphProcScope::OpenContents() const { return OpenStreamData(procedure_); }

}  // namespace scryva
