#pragma once
// Loading TrueType glyphs: locating them through "loca", decoding simple and composite
// glyphs from "glyf" with their phantom points, scaling, placing components, and emitting the
// quadratic contours as cubic segments.

#include <cstdint>

#include "fonts/hinting/glyph_zone.h"
#include "fonts/hinting/truetype_scaling.h"
#include "fonts/programs/glyph_outline_sink.h"
#include "runtime/fixed_matrix.h"

namespace scryva {

class Arena;
class DataSourceStream;
class TrueTypeFontProgram;

// Why a glyph could not be loaded (returned, not thrown): the loader retries without hinting,
// then draws nothing.
enum GlyphLoadCode : int32_t {
  kGlyphLoaded = 0,
  kGlyphInvertedBox = 0x1400,
  kGlyphBadPoints = 0x1401,  // contour ends out of order, totals above the limits, bad point numbers
  kGlyphBadContourCount = 0x1403,
  kGlyphBadContourKind = 0x1407,
  kGlyphComponentLimit = 0x140B,  // nesting, count, or nodes of one load above the limits
};

// The nodes (glyphs and components) one glyph load may visit, however the components nest.
inline constexpr uint32_t kMaxGlyphLoadNodes = 4096;

// The eight extra points after a glyph's outline points.
inline constexpr uint32_t kPhantomPointCount = 8;

GlyphZone* NewGlyphZone(Arena& arena, uint32_t points, uint32_t contours);

struct GlyphLocation {
  uint64_t position = 0;
  uint32_t length = 0;
};

// Where glyph `glyph` lies in the font data; runtime code 2 when it reaches past "glyf".
GlyphLocation LocateGlyph(const TrueTypeFontProgram& program, DataSourceStream& stream,
                          uint32_t glyph);

// Loads `glyph` into `zone` at `size`: 0 or a GlyphLoadCode.
int32_t LoadGlyphOutline(TrueTypeFontProgram& program, DataSourceStream& stream, uint32_t glyph,
                         bool hinting, GlyphZone& zone, const TrueTypeSize& size);

// Appends the zone's contours to `path` in 16.16 (the current coordinates shifted by 10).
void EmitGlyphContours(const GlyphZone& zone, GlyphOutlineSink& path);

// Appends the outline of `glyph` under the em-to-device matrix `m` to `path`, and sets `out`
// to the matrix that takes the path to the device. Glyph 0, glyphs past the count and glyphs
// of an unusable font append nothing and leave `out` alone; a glyph that fails to load
// appends nothing and sets `out` to the identity.
void LoadTrueTypeGlyph(TrueTypeFontProgram& program, GlyphOutlineSink& path, FixedMatrix& out,
                       uint32_t glyph, const FixedMatrix& m);

}  // namespace scryva
