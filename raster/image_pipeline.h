#pragma once
// The image pipeline: the rows a plan needs are pulled from the decoder, cropped, colour-key
// masked or unpacked with their Decode mapping, converted to the output colour space and
// averaged by 2^L x 2^L blocks into one buffer of samples that the painters read. Indexed and
// Separation images are converted before averaging (palette indices and tints are never
// averaged); all others after, so that conversion runs on the reduced image.

#include <cstdint>
#include <span>

#include "raster/image_plan.h"
#include "raster/image_record.h"
#include "raster/image_sampling.h"

namespace scryva {

class ColorSpace;
class EngineContext;

// The packed rows of an image, top to bottom, each ImagePackedRowBytes of the plan's
// (decoder-reduced) width long. A shorter row reads as if padded with zero bytes.
class PackedRowReader {
 public:
  PackedRowReader() = default;
  PackedRowReader(const PackedRowReader&) = delete;
  PackedRowReader& operator=(const PackedRowReader&) = delete;
  virtual ~PackedRowReader() = default;

  // Called at most once per row of the image, in order; the span stays valid until the next
  // call.
  virtual std::span<const uint8_t> NextRow() = 0;

  // Every row at once, `row_bytes` apart from the first, when the reader has read none yet
  // and reads them from memory that outlives it; empty otherwise. What the pipeline reads from
  // them in place lives as long as that memory.
  struct HeldRows {
    std::span<const uint8_t> data;
    int64_t row_bytes = 0;
  };
  virtual HeldRows HeldInMemory() const { return {}; }
};

// The rows of an image held in memory, `row_bytes` apart; rows past the end of the data read
// as zero bytes (a short stream draws what it holds).
class MemoryRowReader final : public PackedRowReader {
 public:
  MemoryRowReader(std::span<const uint8_t> data, int64_t row_bytes)
      : data_(data), row_bytes_(row_bytes) {}
  std::span<const uint8_t> NextRow() override;
  HeldRows HeldInMemory() const override;

 private:
  std::span<const uint8_t> data_;
  int64_t row_bytes_ = 0;
  int64_t offset_ = 0;
};

// Unpacked images above this many bytes are refused (runtime code 2).
inline constexpr int64_t kMaxImageSampleBytes = int64_t{1} << 30;

// The samples of `plan`'s source rectangle, reduced by 2^level, on the current task's
// transient arena, or read in place from the reader's memory when it holds every row the plan
// reads in the output's very layout (bytes of 8 bits unchanged, no reduction, conversion or
// key; the samples' rows are then the image's rows apart): the output colour space's components per pixel (the image's own when
// there is no conversion), or one channel of 0 (masked out) and 255 when the image has
// colour-key ranges. Colour is converted into `destination` unless the image has colour-key
// ranges or a soft mask, or either space is missing or both are equal. The plan must come from
// PlanImageDraw for this record and not be empty. Runtime code 2 for an unusable record or an
// output above the cap; code 0 when the arena or a converter cannot be had.
ImageSamples RunImagePipeline(EngineContext& ctx, const ImageRecord& image,
                              PackedRowReader& rows, const ImageDrawPlan& plan,
                              ColorSpace* destination, int32_t intent);

}  // namespace scryva
