#pragma once
// Sums of bytes down columns: each row's bytes added to 16-bit totals, one per byte position,
// as an image is averaged over blocks of rows. The caller keeps each total below 2^16 (at most
// 257 rows of bytes between clears).

#include <cstdint>

namespace scryva {

// sums[i] += row[i] for i below `count`, or sums[i] = row[i] with `restart` (the first row of
// a block). Sixteen at a time where SSE2 exists; the scalar twin is what the fast loop is
// tested against.
void AddBytesToColumnSums(uint16_t* sums, const uint8_t* row, int64_t count, bool restart);
void AddBytesToColumnSumsScalar(uint16_t* sums, const uint8_t* row, int64_t count,
                                bool restart);

// sums[i] += sums[i + offset] for i below `count`, each reading the totals as they were
// before the call (offset > 0): one halving step of summing blocks across. Eight at a time
// where SSE2 exists, beside its scalar twin.
void AddOffsetColumnSums(uint16_t* sums, int64_t count, int64_t offset);
void AddOffsetColumnSumsScalar(uint16_t* sums, int64_t count, int64_t offset);

}  // namespace scryva
