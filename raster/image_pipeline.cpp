#include "raster/image_pipeline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "raster/block_row_sums.h"
#include "raster/byte_column_sums.h"
#include "raster/color_space.h"
#include "raster/image_color_key.h"
#include "raster/image_samples.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "runtime/task.h"

namespace scryva {
namespace {

uint8_t* ArenaBytes(Arena& arena, int64_t bytes) {
  return static_cast<uint8_t*>(arena.Allocate(static_cast<size_t>(std::max<int64_t>(bytes, 1))));
}

// Converts `width` pixels of one row through the converter.
class RowConverter {
 public:
  RowConverter(ColorConverter* converter, int32_t in_channels, int32_t out_channels,
               int64_t width)
      : converter_(converter),
        origin_{0, 0, static_cast<int32_t>(width), 1},
        in_steps_{in_channels, 0, 1, in_channels, 0, true},
        out_steps_{out_channels, 0, 1, out_channels, 0, true} {}

  void Convert(const uint8_t* in, uint8_t* out) {
    const PlaneDescriptor source{const_cast<uint8_t*>(in), &origin_, &in_steps_};
    const PlaneDescriptor destination{out, &origin_, &out_steps_};
    converter_->ConvertRect(destination, source, origin_);
  }

 private:
  ColorConverter* converter_;
  IntRect origin_;
  PlaneSteps in_steps_;
  PlaneSteps out_steps_;
};

// The set bits of each byte value (a table: x86-64 without POPCNT counts bits in a call).
constexpr std::array<uint8_t, 256> kBitsSet = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(std::popcount(v));
  return table;
}();

// Averages 2^level x 2^level blocks of rows fed in order; partial blocks at the right and
// bottom average the pixels they hold.
class BlockAverager {
 public:
  BlockAverager(int64_t width, int32_t channels, int32_t level)
      : width_(width),
        channels_(channels),
        level_(level),
        out_width_((width + (int64_t{1} << level) - 1) >> level),
        across_rows_(FastestBlockRowSumsLoop(channels, level)),
        sums_(static_cast<size_t>(out_width_ * channels)) {}

  int64_t OutWidth() const { return out_width_; }

  // Rows are summed across their blocks where a shuffling loop of block_row_sums.h serves the
  // channels and level;
  // otherwise down each column (below 2^16: at most 32 rows of 255), the block's columns then
  // summed across when it is flushed: the same totals in another order.
  void Add(const uint8_t* row) {
    if (across_rows_ != BlockRowSumsLoop::kScalar) {
      if (block_sums_.empty()) {
        block_sums_.resize(static_cast<size_t>(out_width_ * BlockSumLanes(channels_)));
      }
      AddBlockRowSums(across_rows_, block_sums_.data(), row, width_, channels_, level_, rows_ == 0);
      ++rows_;
      return;
    }
    // A block of zeros past the row: the halving steps read into it and leave it zero.
    if (columns_.empty()) {
      columns_.resize(static_cast<size_t>((width_ + (int64_t{1} << level_)) * channels_));
    }
    // A block's first row sets the totals, so they need no clearing between blocks.
    AddBytesToColumnSums(columns_.data(), row, width_ * channels_, rows_ == 0);
    ++rows_;
  }
  // Adds a row of one-bit samples still packed, bit 7 of the first byte first, whose bits
  // unpack to `zero` and `one`: each block's sum comes from the count of its set bits, the
  // same sum that unpacking every pixel would give. One channel; level 1 or more.
  void AddBits(const uint8_t* packed, uint8_t zero, uint8_t one) {
    const int64_t block = int64_t{1} << level_;
    const int64_t full = width_ >> level_;
    uint32_t* sum = sums_.data();
    auto add = [&](uint32_t* target, int64_t ones, int64_t count) {
      *target += static_cast<uint32_t>((count - ones) * zero + ones * one);
    };
    if (level_ >= 3) {
      const int64_t bytes = block >> 3;
      const uint8_t* p = packed;
      for (int64_t ox = 0; ox < full; ++ox, p += bytes) {
        int64_t ones = 0;
        for (int64_t k = 0; k < bytes; ++k) ones += kBitsSet[p[k]];
        add(sum + ox, ones, block);
      }
    } else {
      // Two or four blocks to a byte, the first in its high bits.
      const int32_t width = static_cast<int32_t>(block);
      const int32_t per_byte = 8 / width;
      const uint32_t mask = (1u << width) - 1;
      for (int64_t ox = 0; ox < full; ++ox) {
        const uint32_t byte = packed[ox / per_byte];
        const int32_t shift = 8 - width * (static_cast<int32_t>(ox % per_byte) + 1);
        add(sum + ox, kBitsSet[(byte >> shift) & mask], block);
      }
    }
    // A partial last block: its own bits only (the padding of the row's last byte is not
    // image).
    if (full * block < width_) {
      int64_t ones = 0;
      for (int64_t x = full * block; x < width_; ++x) {
        ones += (packed[x >> 3] >> (7 - (x & 7))) & 1;
      }
      add(sum + full, ones, width_ - full * block);
    }
    ++rows_;
  }
  bool Full() const { return rows_ == (int64_t{1} << level_); }
  bool Empty() const { return rows_ == 0; }

  // Writes the averages of the rows added since the last flush and starts a new block.
  void Flush(uint8_t* out) {
    if (!block_sums_.empty()) {
      FlushBlockSums(out);
      return;
    }
    if (!columns_.empty() && FlushByHalving(out)) return;
    if (!columns_.empty()) {
      switch (channels_) {
        case 1: SumColumns<1>(); break;
        case 3: SumColumns<3>(); break;
        case 4: SumColumns<4>(); break;
        default: SumColumns<0>(); break;
      }
    }
    const int64_t block = int64_t{1} << level_;
    // Whole blocks hold the same count, a power of two when the rows are (the rounded
    // division is then a shift); a partial block at the right divides by its own count.
    const int64_t whole = (width_ >> level_) * channels_;
    const uint32_t whole_count = static_cast<uint32_t>(block * rows_);
    if ((whole_count & (whole_count - 1)) == 0) {
      const int32_t shift = __builtin_ctz(whole_count);
      for (int64_t i = 0; i < whole; ++i) {
        out[i] = static_cast<uint8_t>((sums_[static_cast<size_t>(i)] + whole_count / 2) >> shift);
      }
    } else {
      for (int64_t i = 0; i < whole; ++i) {
        out[i] = static_cast<uint8_t>((sums_[static_cast<size_t>(i)] + whole_count / 2) /
                                      whole_count);
      }
    }
    if (whole < out_width_ * channels_) {
      const uint32_t count = static_cast<uint32_t>((width_ - (width_ >> level_ << level_)) * rows_);
      for (int64_t i = whole; i < out_width_ * channels_; ++i) {
        out[i] = static_cast<uint8_t>((sums_[static_cast<size_t>(i)] + count / 2) / count);
      }
    }
    std::fill(sums_.begin(), sums_.end(), 0u);
    rows_ = 0;
  }

 private:
  // Each block's totals are those of whole rows: whole blocks hold 2^level samples per row, a
  // partial block at the right its own.
  void FlushBlockSums(uint8_t* out) {
    const int64_t whole = width_ >> level_;
    const uint32_t rows = static_cast<uint32_t>(rows_);
    WriteBlockAverages(block_sums_.data(), whole, channels_, (1u << level_) * rows, out);
    if (whole < out_width_) {
      const uint32_t pixels = static_cast<uint32_t>(width_ - (whole << level_));
      WriteBlockAverages(block_sums_.data() + whole * BlockSumLanes(channels_), 1, channels_,
                         pixels * rows, out + whole * channels_);
    }
    rows_ = 0;
  }

  // While a block's total fits in 16 bits (up to 257 rows of 255 across it, so up to 16 x 16
  // blocks), the totals are summed across in `level` halving steps: after step p each column
  // holds its own and the next 2^p - 1 columns' totals, so the first column of a block holds
  // the block's, a partial block's taking zeros from past the row. False for larger blocks.
  bool FlushByHalving(uint8_t* out) {
    const int64_t block = int64_t{1} << level_;
    if (rows_ * block > 257) return false;
    const int64_t samples = width_ * channels_;
    for (int32_t step = 0; step < level_; ++step) {
      // Columns that a later step or a block's total still reads.
      const int64_t reach = samples + (block - (int64_t{2} << step)) * channels_;
      AddOffsetColumnSums(columns_.data(), reach, (int64_t{1} << step) * channels_);
    }
    const int64_t whole = width_ >> level_;
    const uint32_t whole_count = static_cast<uint32_t>(block * rows_);
    const uint16_t* total = columns_.data();
    const int64_t stride = block * channels_;
    if ((whole_count & (whole_count - 1)) == 0) {
      const int32_t shift = __builtin_ctz(whole_count);
      for (int64_t ox = 0; ox < whole; ++ox, total += stride, out += channels_) {
        for (int32_t c = 0; c < channels_; ++c) {
          out[c] = static_cast<uint8_t>((total[c] + whole_count / 2) >> shift);
        }
      }
    } else {
      for (int64_t ox = 0; ox < whole; ++ox, total += stride, out += channels_) {
        for (int32_t c = 0; c < channels_; ++c) {
          out[c] = static_cast<uint8_t>((total[c] + whole_count / 2) / whole_count);
        }
      }
    }
    if (whole < out_width_) {
      const uint32_t count = static_cast<uint32_t>((width_ - (whole << level_)) * rows_);
      for (int32_t c = 0; c < channels_; ++c) {
        out[c] = static_cast<uint8_t>((total[c] + count / 2) / count);
      }
    }
    rows_ = 0;
    return true;
  }

  // Adds each block's column totals into its sums. Channels known at compile
  // time for gray, RGB and CMYK; 0 reads them from the averager.
  template <int32_t kChannels>
  void SumColumns() {
    const int32_t channels = kChannels > 0 ? kChannels : channels_;
    const int64_t block = int64_t{1} << level_;
    uint32_t* sum = sums_.data();
    const uint16_t* p = columns_.data();
    int64_t x = 0;
    if constexpr (kChannels == 3) {
      // RGB in registers.
      for (; x + block <= width_; x += block, sum += 3) {
        uint32_t r = 0, g = 0, b = 0;
        for (int64_t k = 0; k < block; ++k, p += 3) {
          r += p[0];
          g += p[1];
          b += p[2];
        }
        sum[0] += r;
        sum[1] += g;
        sum[2] += b;
      }
    }
    std::array<uint32_t, 32> block_sums{};
    for (; x + block <= width_; x += block, sum += channels) {
      std::fill_n(block_sums.begin(), channels, 0u);
      for (int64_t k = 0; k < block; ++k, p += channels) {
        for (int32_t c = 0; c < channels; ++c) block_sums[static_cast<size_t>(c)] += p[c];
      }
      for (int32_t c = 0; c < channels; ++c) sum[c] += block_sums[static_cast<size_t>(c)];
    }
    for (; x < width_; ++x, p += channels) {
      for (int32_t c = 0; c < channels; ++c) sum[c] += p[c];
    }
  }

  int64_t width_;
  int32_t channels_;
  int32_t level_;
  int64_t out_width_;
  // Rows are summed across their blocks as they arrive (block_row_sums.h) rather than down
  // each column; the column sums below serve what that does not.
  BlockRowSumsLoop across_rows_;
  std::vector<uint16_t> block_sums_;
  // At most 32 x 32 samples of 255 per sum.
  std::vector<uint32_t> sums_;
  // Byte rows summed down each column since the last flush; sized at the first row added.
  std::vector<uint16_t> columns_;
  int64_t rows_ = 0;
};

}  // namespace

std::span<const uint8_t> MemoryRowReader::NextRow() {
  const int64_t size = static_cast<int64_t>(data_.size());
  const int64_t start = std::min(offset_, size);
  const int64_t length = std::clamp<int64_t>(size - start, 0, std::max<int64_t>(row_bytes_, 0));
  offset_ = start + std::max<int64_t>(row_bytes_, 0);
  return data_.subspan(static_cast<size_t>(start), static_cast<size_t>(length));
}

PackedRowReader::HeldRows MemoryRowReader::HeldInMemory() const {
  if (offset_ != 0 || row_bytes_ <= 0) return {};
  return {data_, row_bytes_};
}

namespace {

// Unpacking copies the row byte for byte, as UnpackImageRow does for 8 bits without Decode or
// inversion.
bool UnpacksAsCopy(const ImageRecord& crop) {
  return crop.bits_per_component == 8 && crop.decode.empty() && !crop.inverted_samples;
}

// The crop's samples straight from rows held in memory when unpacking would copy them byte for
// byte, as UnpackImageRow does (8 bits, no Decode, no inversion) and nothing follows it; empty
// when the rows are not all there (a short image reads as zero padded, which needs a copy).
std::span<const uint8_t> SamplesInPlace(const PackedRowReader::HeldRows& held,
                                        const ImageRecord& crop, const IntRect& src,
                                        int64_t crop_offset, int64_t crop_row_bytes) {
  if (held.data.empty() || !UnpacksAsCopy(crop) ||
      held.row_bytes < crop_offset + crop_row_bytes) {
    return {};
  }
  const int64_t start = int64_t{src.y0} * held.row_bytes + crop_offset;
  const int64_t length = int64_t{crop.height - 1} * held.row_bytes + crop_row_bytes;
  if (start + length > static_cast<int64_t>(held.data.size())) return {};
  return held.data.subspan(static_cast<size_t>(start), static_cast<size_t>(length));
}

}  // namespace

ImageSamples RunImagePipeline(EngineContext& ctx, const ImageRecord& image,
                              PackedRowReader& rows, const ImageDrawPlan& plan,
                              ColorSpace* destination, int32_t intent) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  const IntRect& src = plan.source;
  if (plan.empty || plan.level < 0 || plan.level > 5 || src.x0 < 0 || src.y0 < 0 ||
      src.x1 > plan.width || src.y1 > plan.height || src.x0 >= src.x1 || src.y0 >= src.y1) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  // The record at the decoder's size, and the crop of it that the pipeline unpacks.
  ImageRecord full = image;
  full.width = plan.width;
  full.height = plan.height;
  if (CheckImageRecord(full) != 0) ThrowRuntimeError(ctx, kMalformed);
  ImageRecord crop = full;
  crop.width = src.x1 - src.x0;
  crop.height = src.y1 - src.y0;
  const int64_t crop_row_bytes =
      ImagePackedRowBytes(crop.width, crop.bits_per_component, crop.components);
  // The plan aligns the crop's first column to a whole byte.
  const int64_t crop_bits = int64_t{src.x0} * full.bits_per_component * full.components;
  if ((crop_bits & 7) != 0) ThrowRuntimeError(ctx, kMalformed);
  const int64_t crop_offset = crop_bits >> 3;

  const bool key_mask = image.mask_kind == kImageMaskColorKey && !image.color_key.empty();
  ColorSpace* source_space = image.color_space;
  const bool convert = !key_mask && image.mask_kind != kImageMaskSoft &&
                       source_space != nullptr && destination != nullptr &&
                       !source_space->Equals(*destination);
  const bool convert_early =
      convert && (source_space->IsIndexed() || source_space->IsSeparation());
  const int32_t in_channels = key_mask ? 1 : image.components;
  const int32_t out_channels = convert ? destination->ComponentCount() : in_channels;
  if (out_channels < 1 || out_channels > 32) ThrowRuntimeError(ctx, kMalformed);
  const int32_t averaged_channels = convert_early ? out_channels : in_channels;

  const int64_t width = crop.width;
  const int64_t out_width = (width + (int64_t{1} << plan.level) - 1) >> plan.level;
  const int64_t out_height = (int64_t{crop.height} + (int64_t{1} << plan.level) - 1) >> plan.level;
  const int64_t out_row_bytes = out_width * out_channels;
  if (width * std::max(in_channels, out_channels) > kMaxImageRowBytes ||
      out_row_bytes * out_height > kMaxImageSampleBytes || out_width != plan.mapping.width ||
      out_height != plan.mapping.height) {
    ThrowRuntimeError(ctx, kMalformed);
  }

  if (plan.level == 0 && !key_mask && !convert) {
    const std::span<const uint8_t> in_place =
        SamplesInPlace(rows.HeldInMemory(), crop, src, crop_offset, crop_row_bytes);
    if (!in_place.empty()) {
      return ImageSamples{in_place, rows.HeldInMemory().row_bytes, static_cast<int32_t>(width),
                          static_cast<int32_t>(out_height), in_channels};
    }
  }

  ColorConverter* converter = nullptr;
  if (convert) {
    converter = source_space->CreateSampleConverter(*destination, intent, kConverterForSamples,
                                                    false);
    if (converter == nullptr) ThrowRuntimeError(ctx, kOutOfMemory);
  }
  // Early conversion runs at the crop's width, late conversion at the averaged width.
  RowConverter early(converter, in_channels, out_channels, width);
  RowConverter late(converter, in_channels, out_channels, out_width);

  uint8_t* output = ArenaBytes(arena, out_row_bytes * out_height);
  uint8_t* padded = ArenaBytes(arena, crop_row_bytes);
  uint8_t* unpacked = ArenaBytes(arena, width * in_channels);
  uint8_t* converted = convert_early ? ArenaBytes(arena, width * out_channels) : nullptr;
  uint8_t* averaged =
      plan.level > 0 && convert && !convert_early ? ArenaBytes(arena, out_width * in_channels)
                                                  : nullptr;
  BlockAverager averager(width, averaged_channels, plan.level);
  // One-bit grey rows are averaged from their packed bits, without unpacking each pixel.
  const bool count_bits = plan.level > 0 && !key_mask && !convert_early &&
                          crop.bits_per_component == 1 && crop.components == 1;
  uint8_t bit_values[2] = {0, 0};
  if (count_bits) {
    ImageRecord probe = crop;
    probe.width = 2;
    probe.height = 1;
    const uint8_t pair = 0x40;  // a clear bit, then a set one
    if (!UnpackImageRow(probe, {&pair, 1}, bit_values)) ThrowRuntimeError(ctx, kMalformed);
  }

  // Bytes of 8 bits without Decode or inversion unpack to themselves: the packed row is read
  // where it lies.
  const bool unpacked_as_is = !key_mask && UnpacksAsCopy(crop);

  const ImageRowUnpacker unpacker(crop);
  int64_t out_row = 0;
  // Emits one row of averaged (or unreduced) samples, converting late when asked.
  auto emit = [&](const uint8_t* row) {
    uint8_t* target = output + out_row * out_row_bytes;
    if (convert && !convert_early) {
      late.Convert(row, target);
    } else {
      std::memcpy(target, row, static_cast<size_t>(out_row_bytes));
    }
    ++out_row;
  };

  // Writes the block's averages once it is complete or the last row has been added.
  auto flush_block = [&](bool last) {
    if (!averager.Full() && !last) return;
    uint8_t* target = averaged != nullptr ? averaged : output + out_row * out_row_bytes;
    averager.Flush(target);
    if (averaged != nullptr) {
      emit(averaged);
    } else {
      ++out_row;
    }
  };

  for (int64_t y = 0; y < src.y1; ++y) {
    const std::span<const uint8_t> packed = rows.NextRow();
    if (y < src.y0) continue;
    // The crop starts on a whole byte; a short row is padded with zero bytes.
    std::span<const uint8_t> cropped;
    const int64_t available = static_cast<int64_t>(packed.size()) - crop_offset;
    if (available >= crop_row_bytes) {
      cropped = packed.subspan(static_cast<size_t>(crop_offset),
                               static_cast<size_t>(crop_row_bytes));
    } else {
      const int64_t copy = std::clamp<int64_t>(available, 0, crop_row_bytes);
      std::memset(padded, 0, static_cast<size_t>(crop_row_bytes));
      if (copy > 0) {
        std::memcpy(padded, packed.data() + crop_offset, static_cast<size_t>(copy));
      }
      cropped = std::span<const uint8_t>(padded, static_cast<size_t>(crop_row_bytes));
    }
    if (count_bits) {
      averager.AddBits(cropped.data(), bit_values[0], bit_values[1]);
      flush_block(y + 1 == src.y1);
      continue;
    }
    const uint8_t* row = unpacked;
    if (unpacked_as_is) {
      row = cropped.data();
    } else {
      const std::span<uint8_t> samples(unpacked, static_cast<size_t>(width * in_channels));
      const bool ok = key_mask ? ColorKeyMaskRow(crop, cropped, samples)
                               : unpacker.Unpack(cropped, samples);
      if (!ok) ThrowRuntimeError(ctx, kMalformed);
    }
    if (convert_early) {
      early.Convert(row, converted);
      row = converted;
    }
    if (plan.level == 0) {
      emit(row);
      continue;
    }
    averager.Add(row);
    flush_block(y + 1 == src.y1);
  }
  return ImageSamples{std::span<const uint8_t>(output, static_cast<size_t>(out_row_bytes * out_height)),
                      out_row_bytes, static_cast<int32_t>(out_width),
                      static_cast<int32_t>(out_height), out_channels};
}

}  // namespace scryva
