#pragma once
// Where a run's glyphs put ink: the box of their outlines on the device. A glyph's advance and
// its font's ascent and descent can reach far past what it draws (a printer's marks font whose
// thin marks have wide advances), so text at a page's edge is judged by its outlines.

#include <cstddef>
#include <optional>

#include "runtime/fixed_rect.h"

namespace scryva {

class GlyphRun;

// The device box of the outlines of the run's glyphs as they stand (curve control points
// included), or the empty box {0x7FFFFFFF, 0x7FFFFFFF, 0x80000001, 0x80000001} when they draw
// nothing. None for a font without outlines (Type 3, no program) or whose outlines cannot be
// read; cancellation and running out of memory pass on.
std::optional<FixedRect> GlyphRunInkBox(const GlyphRun& run);
// The same for the run's glyphs [first, end).
std::optional<FixedRect> GlyphRunInkBox(const GlyphRun& run, size_t first, size_t end);
// Whether the glyph at `index` draws anything: true where that cannot be told (no outlines).
bool GlyphDrawsInk(const GlyphRun& run, size_t index);

}  // namespace scryva
