#pragma once
// Sums of an image row's samples over blocks of 2^level pixels, channel by channel, as a reduced
// image is averaged: each row is summed across its blocks as it arrives, so that only one total per
// block and channel is carried down the block's rows, and the block's averages come straight from
// those totals.
//
// Totals are 16-bit, BlockSumLanes(channels) per block with channel k in lane k: RGB keeps a fourth
// lane, always zero, so that two blocks fill eight lanes. A row whose width is not a multiple of
// the block ends in a partial block holding the totals of its own pixels.

#include <cstdint>

namespace scryva {

// 16-bit totals per block: the channel count, four for RGB.
int32_t BlockSumLanes(int32_t channels);

// The loops that sum a row: the plain one, and byte shuffles on 16- or 32-byte registers.
enum class BlockRowSumsLoop { kScalar, kSsse3, kAvx2 };

// Whether `loop` serves `channels` at `level` on this processor. The scalar loop serves 1 to 4
// channels at levels 1 to 4; the others also need one channel's samples of a block (BlockSumLanes x
// 2^level bytes) within 16 bytes: one channel up to level 4, two up to level 3, three and four up
// to level 2. The totals of a block down 2^level rows stay below 2^16.
bool BlockRowSumsLoopAvailable(BlockRowSumsLoop loop, int32_t channels, int32_t level);
// The fastest loop available; kScalar when the shuffling loops are not, in which case column sums
// (byte_column_sums.h) are the faster way to average.
BlockRowSumsLoop FastestBlockRowSumsLoop(int32_t channels, int32_t level);

// Adds the block totals of `row` (`width` pixels of `channels` bytes) into `sums`, or stores them
// with `restart` (a block's first row); `sums` holds BlockSumLanes x ceil(width / 2^level) totals.
// `loop` must be available; every loop gives the same totals.
void AddBlockRowSums(BlockRowSumsLoop loop, uint16_t* sums, const uint8_t* row, int64_t width,
                     int32_t channels, int32_t level, bool restart);

// Writes the averages of `blocks` blocks whose totals each hold `count` samples per channel: (total
// + count / 2) / count, `channels` bytes per block into `out`. Counts that are powers of two (whole
// blocks of whole rows) go eight totals at a time where SSSE3 exists.
void WriteBlockAverages(const uint16_t* sums, int64_t blocks, int32_t channels, uint32_t count,
                        uint8_t* out);
void WriteBlockAveragesScalar(const uint16_t* sums, int64_t blocks, int32_t channels,
                              uint32_t count, uint8_t* out);

}  // namespace scryva
