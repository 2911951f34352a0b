#pragma once
// Averaging 2^L x 2^L blocks a row at a time, split in two passes: each row is added down
// into one 16-bit sum per byte (in SSE2 lanes where the build has them), and once a block row
// is complete the sums of each block's columns are added across. The sums are the same
// integers as adding every pixel into its block, so the averages are too.

#include <cstdint>

namespace scryva {

// Adds `bytes` bytes of `row` into `sums`, one each. At most 257 rows may be added before the
// sums are cleared (255 * 257 < 2^16).
void AddRowDown(const uint8_t* row, int64_t bytes, uint16_t* sums);
// The same one byte at a time: the lanes' twin.
void AddRowDownScalar(const uint8_t* row, int64_t bytes, uint16_t* sums);

// Adds the column sums of `width` pixels of `channels` bytes (`columns`, packed as the rows
// were) across each 2^level block into `blocks` (one per block and channel; a partial last
// block adds the columns it has), then clears the column sums.
void AddColumnsAcross(uint16_t* columns, int64_t width, int32_t channels, int32_t level,
                      uint32_t* blocks);

}  // namespace scryva
