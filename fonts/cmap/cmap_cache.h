#pragma once
// Building CMaps from built-in packed data or embedded streams, and the engine-wide cache of
// the built-in ones.

#include <cstdint>

#include "fonts/cmap/cmap.h"
#include "fonts/cmap/packed_cmap.h"
#include "pdf/objects/pdf_object.h"

namespace scryva {

// Destination unit widths: UTF-16 values (ToUnicode and -UCS2 maps) or CIDs for drawing.
inline constexpr uint32_t kUnicodeUnitWidth = 2;
inline constexpr uint32_t kCidUnitWidth = 0;

// A CMap parsed from expanded packed data. Runtime code 2 for data that is not there (a
// null `packed`: an empty text fails at its first read) or does not parse.
CMapHandle CMapFromPackedData(EngineContext& ctx, const PackedCMap& packed, uint32_t unit_width);

// A CMap parsed from the decoded data of a stream (an embedded encoding or a ToUnicode map).
CMapHandle CMapFromStream(const PdfObject& stream, uint32_t unit_width);

// The built-in CMap from the engine's CMap cache, built on a miss. Entries are keyed by the
// name and the unit width (below 10).
CMapHandle LookupCachedCMap(EngineContext& ctx, const PackedCMap& packed, uint32_t unit_width);

}  // namespace scryva
