#pragma once
// The coverage of a stretch of a glyph run: the bitmaps of its glyphs laid side by side over
// their union box, overlapping glyphs merged with OR (a glyph never darkens its neighbour).

#include <cstddef>

#include "fonts/scaled_font.h"
#include "raster/paint_source.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

class EngineContext;
class GlyphRun;

// Glyphs [first, end) of `run`, each placed at its placement point under `device_matrix`,
// drawn by `scaled` from `source`. Glyphs whose box misses `clip` are dropped. A direct source
// on the current task's arena; its bounds are the union of the kept boxes (empty for none).
PaintSource* CreateGlyphMaskSource(EngineContext& ctx, const IntRect& clip, ScaledFont& scaled,
                                   const GlyphSource& source, const FixedMatrix& device_matrix,
                                   const GlyphRun& run, size_t first, size_t end);

// The placeholder of small text: a bar at half coverage from the run's first origin to its
// last next origin, 0.65 of the way from the glyph box's lower to its upper offset; a run that
// Rebase moved gets one such bar per moved segment. Null for a run without visible glyphs.
PaintSource* CreateTextBarSource(EngineContext& ctx, const IntRect& clip, const GlyphRun& run);

}  // namespace scryva
