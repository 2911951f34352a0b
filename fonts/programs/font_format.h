#pragma once
// Recognising a font file's format from its first bytes.

#include "fonts/programs/font_program.h"
#include "pdf/io/data_source.h"

namespace scryva {

// CFF (bare, or an sfnt with a "CFF " table), TrueType (an sfnt without one, or "true"),
// Type 1 (a "%!" header line: "%!PS-OrvexFont", "%!FontType1", "%!FontType 1", or the
// "%!PS-AdobeFont" and similar lines that real files carry), or unknown. Runtime code 2 when
// the data ends inside the first four bytes or the table directory.
FontFormat DetectFontFormat(EngineContext& ctx, const DataSourceHandle& data);

}  // namespace scryva
