#pragma once
// The per-row loops of a coverage tile once its cells are counted: the sweep that adds the
// whole-pixel changes into the counts, and the scans that answer runs from them. Each has an
// SSE2 loop and a plain twin that give the same results for every input; a tile walking its
// rows the plain way takes the twins.

#include <cstdint>

namespace scryva {

// out[i] = cells[i] + whole[0] + ... + whole[i] for i < width, then cells and whole zeroed
// over [0, width + 2), ready for the next row's counts.
void SweepCellRow(int32_t* cells, int32_t* whole, int32_t width, int32_t* out);
void SweepCellRowPlain(int32_t* cells, int32_t* whole, int32_t width, int32_t* out);

// The first i in [from, limit) with counts[i] != value, or limit.
int32_t UniformRunEnd(const int32_t* counts, int32_t from, int32_t limit, int32_t value);
int32_t UniformRunEndPlain(const int32_t* counts, int32_t from, int32_t limit, int32_t value);

// Writes out[i] = counts[i] << shift for the leading counts that lie strictly between 0 and
// full; returns how many (at most n). Counts lie in [0, full], full << shift <= 256.
int32_t PartialRunBytes(const int32_t* counts, int32_t n, int32_t full, int32_t shift,
                        uint8_t* out);
int32_t PartialRunBytesPlain(const int32_t* counts, int32_t n, int32_t full, int32_t shift,
                             uint8_t* out);

}  // namespace scryva
