#pragma once
// Converters between two profiles (through a shared transform) and the pass-through
// converters of a profile into itself.

#include <cstddef>
#include <cstdint>

#include "colour/device_gamma.h"
#include "colour/icc/icc_profile.h"
#include "colour/icc/icc_transform.h"
#include "raster/color_space.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class Arena;
class ClutStage;

// 8-bit samples. Each converter keeps the results of recent inputs (512 slots for three
// components, 256 otherwise) chosen by the low bits of each byte; the transform's chain runs
// only on a miss. One-component conversions are computed whole when the converter is made,
// and leading tone curves on the 256 possible bytes of each channel: both give the same bytes
// as running the chain; so do the grid cells of a table that follows those curves.
class IccSampleConverter final : public PixelwiseCodingConverter {
 public:
  IccSampleConverter(EngineContext& ctx, Arena& arena, IccTransformHandle transform);

  void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                   const IntRect& rect) override;
  void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                    ptrdiff_t source_step) override;
  void EncodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) override;
  void DecodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) override;

  const IccTransform& Transform() const { return *transform_; }

 private:
  // The main chain on one pixel, without any cache.
  void RunChain(const uint8_t* source, ptrdiff_t source_step, uint8_t* out);
  // Its parts, when no lone matrix stands for them: the tabulated curves and the grid cells
  // into `v` (zeroed by the caller), then the stages up to the tail, each over `count`
  // pixels' values before the next.
  void StartChain(const uint8_t* source, ptrdiff_t source_step, Fixed* v) const;
  void RunMiddle(Fixed (*values)[kIccMaxChannels], int32_t count) const;
  // Through the key cache; answers the misses.
  template <int32_t kInputs>
  int32_t ConvertRow(uint8_t* d, ptrdiff_t d_pixel, ptrdiff_t d_step, const uint8_t* s,
                     ptrdiff_t s_pixel, ptrdiff_t s_step, int32_t count);
  // The chain on every pixel, past the cache.
  void ConvertRowDirect(uint8_t* d, ptrdiff_t d_pixel, ptrdiff_t d_step, const uint8_t* s,
                        ptrdiff_t s_pixel, ptrdiff_t s_step, int32_t count);

  IccTransformHandle transform_;
  int32_t inputs_;
  int32_t outputs_;
  // The main chain as an array; `first_stage_` skips the leading curves that `curve_tables_`
  // holds (256 values per input channel) when there are any.
  const IccStage** stages_ = nullptr;
  int32_t stage_count_ = 0;
  int32_t first_stage_ = 0;
  Fixed* curve_tables_ = nullptr;
  // A grid table right after the leading curves sees only 256 values per input too: its cell
  // and fraction for each byte of each input, found as the table finds them. `first_stage_`
  // then lies past it.
  const ClutStage* clut_ = nullptr;
  uint32_t* cell_bases_ = nullptr;
  Fixed* cell_fractions_ = nullptr;
  // A single matrix between the leading curves and the tail (matrix/TRC profiles) multiplies
  // each input by a coefficient: those products of the 256 bytes of each input, for each row
  // (3 rows x 3 inputs x 256), and the rows' offsets.
  Fixed* matrix_products_ = nullptr;
  Fixed matrix_offsets_[3] = {};
  // The class of each stage from `first_stage_` to `tail_stage_`, where it is one the row
  // loop calls directly.
  enum class MiddleKind : uint8_t { kVirtual, kClamp, kMatrix, kLabToXyz };
  MiddleKind* middle_kinds_ = nullptr;
  // Key cache.
  int32_t entries_ = 0;
  uint32_t* keys_ = nullptr;
  uint8_t* results_ = nullptr;
  // Rows of noisy pictures miss the cache at nearly every pixel, and then the cache costs more
  // than it saves: after such a row the next kRowsPastCache rows run the chain directly.
  static constexpr int32_t kRowsPastCache = 15;
  int32_t rows_past_cache_ = 0;
  // Whole conversion of a one-component source: 256 x outputs bytes.
  uint8_t* whole_ = nullptr;
  // The trailing stages that act on each channel alone (output curves and clamps), from
  // `tail_stage_` on, give each output byte from its own 16.16 value: once the chain has run
  // often enough, the bytes of values 0 to 2.0 are kept per channel as they are first met
  // (kTailUnknown until then).
  static constexpr int32_t kTailValues = 2 * kFixedOne + 1;
  static constexpr uint16_t kTailUnknown = 0xFFFF;
  static constexpr int64_t kRunsBeforeTailTables = 4096;
  void RunTail(Fixed* values, uint8_t* out);
  Arena* arena_ = nullptr;
  int32_t tail_stage_ = 0;
  int64_t chain_runs_ = 0;
  uint16_t* tail_bytes_ = nullptr;
};

// 16.16 values: clamped (or mapped through the source's Range) into [0, 1.0], then run
// through the transform's result cache.
class IccValueConverter final : public PixelwiseCodingConverter {
 public:
  IccValueConverter(EngineContext& ctx, IccTransformHandle transform, const IccProfileColorSpace& source);

  void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                   const IntRect& rect) override;
  void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                    ptrdiff_t source_step) override;
  void EncodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) override;
  void DecodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) override;

  const IccTransform& Transform() const { return *transform_; }

 private:
  IccTransformHandle transform_;
  int32_t inputs_;
  int32_t outputs_;
  // (minimum, maximum) per input, or empty.
  Fixed ranges_[2 * kIccMaxChannels] = {};
  bool has_ranges_ = false;
};

// A profile into itself: components are copied (bytes) or clamped (values); with the split
// flag they are taken to linear by the 2.2 gamma.
class PassThroughConverter final : public GammaCodingConverter {
 public:
  PassThroughConverter(int32_t components, bool values, bool split)
      : GammaCodingConverter(components, values), split_(split) {}

  void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                   const IntRect& rect) override;
  void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                    ptrdiff_t source_step) override;

 private:
  bool split_;
};

// The transform from `source` to `destination` for a converter: the one the source built
// last when it was for this destination, intent and split flag (given a result cache when
// `cache_kind` asks for one), otherwise a new one with black-point compensation, which the
// source then keeps.
IccTransformHandle TransformForConverter(IccProfileColorSpace& source,
                                         IccProfileColorSpace& destination, int32_t intent,
                                         int32_t cache_kind, bool split);

// The two factories of a profile. Runtime code 5 for a destination that is no profile.
ColorConverter* MakeIccSampleConverter(IccProfileColorSpace& source, ColorSpace& destination,
                                       int32_t intent, int32_t cache_kind, bool split);
ColorConverter* MakeIccValueConverter(IccProfileColorSpace& source, ColorSpace& destination,
                                      int32_t intent, int32_t cache_kind, bool split);

}  // namespace scryva
