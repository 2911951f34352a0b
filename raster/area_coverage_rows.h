#pragma once
// Rows of the area rasteriser's accumulator turned into coverage bytes.
//
// A row holds, per pixel, the change of signed covered area from the pixel before it, in
// units of 1/kAreaFull of a pixel (full = 2^17, see area_coverage.h): the running sum is the
// pixel's winding area. Nonzero clamps |area| to full; even-odd folds it (area modulo two
// pixels, mirrored above one). The byte is the area rounded to 1/256 of a pixel, a full pixel
// saturating to 255. Sums wrap in 32 bits alike in both twins, so any input gives the same
// bytes from each; each twin leaves the row's cells zero for the next band.

#include <cstdint>

namespace scryva {

inline constexpr int32_t kAreaFull = 1 << 17;

// cells[0 .. width) are summed and written to out[0 .. width); cells[0 .. width + pad) are
// cleared, where pad is what AreaRowCells adds.
void AreaRowToBytes(int32_t* cells, int32_t width, bool even_odd, uint8_t* out);
// The same, one pixel at a time: the twin the fast kernel is tested against.
void AreaRowToBytesPlain(int32_t* cells, int32_t width, bool even_odd, uint8_t* out);

// Cells a row of `width` pixels takes: one past the last pixel takes the deposits of edges on
// its left border, and the row is padded to whole groups of four for the fast kernel.
constexpr int32_t AreaRowCells(int32_t width) { return (width + 2 + 3) & ~3; }

}  // namespace scryva
