#pragma once
// Cell counts to coverage bytes: count x scale, full coverage (f x f cells) saturating to 255.
// The SSE2 loop and the plain one give the same bytes for every count from 0 to f x f.

#include <cstdint>

namespace scryva {

// out[i] = min(counts[i] << shift, 255), counts[i] in [0, 256 >> shift].
void CellCountsToBytes(const int32_t* counts, int32_t n, int32_t shift, uint8_t* out);
void CellCountsToBytesPlain(const int32_t* counts, int32_t n, int32_t shift, uint8_t* out);

}  // namespace scryva
