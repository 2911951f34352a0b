#include "raster/image_resampler.h"

#include <algorithm>
#include <cmath>

#include "raster/image_plan.h"

namespace scryva {

Fixed ImageNominalScale(const ImageMapping& mapping) {
  const ImagePixelScales scales = MappingPixelScales(mapping);
  const double scale =
      scales.larger > 1.0 ? (scales.larger + scales.smaller) / 2 : scales.smaller;
  if (!(scale * 65536.0 >= 1.0)) return 1;
  return static_cast<Fixed>(std::min(scale * 65536.0 + 0.5, double{kFixedMax}));
}

ImageResampler::ImageResampler(const ImageMapping& mapping, const ImageFilter& filter)
    : choice_(ChooseImageKernel(filter.mode, filter.variant, ImageNominalScale(mapping), 0)),
      table_(BuildKernelWeights(choice_)),
      enlarged_(table_) {}

int32_t ImageResampler::PhaseOf(int64_t position) const {
  // (iu + 0.5 - u) P rounded, from the fraction of u: -P/2 to P/2.
  const int64_t fraction = position & 0xFFFFFFFF;
  const int64_t offset = (int64_t{1} << 31) - fraction;
  return static_cast<int32_t>((offset * table_.phases + (int64_t{1} << 31)) >> 32);
}

FilterTap ImageResampler::TapAt(int64_t u, int64_t v) const {
  FilterTap tap;
  tap.phase_x = PhaseOf(u);
  tap.phase_y = PhaseOf(v);
  tap.x = (u >> 32) + table_.WindowStart(tap.phase_x);
  tap.y = (v >> 32) + table_.WindowStart(tap.phase_y);
  return tap;
}

bool ImageResampler::UnitTapAt(int32_t phase) const {
  const int16_t* row = table_.Row(phase);
  const int32_t centre = -table_.WindowStart(phase);
  if (centre < 0 || centre >= table_.taps) return false;
  for (int32_t j = 0; j < table_.taps; ++j) {
    if (row[j] != (j == centre ? kUnitWeight : 0)) return false;
  }
  return true;
}

bool ImageResampler::SamplesAsNearest(const ImageMapping& mapping, int32_t x, int32_t y,
                                      int32_t count) const {
  if (mapping.du_dx != (int64_t{1} << 32) || mapping.dv_dx != 0) return false;
  ImageRowStepper stepper(mapping, x, y, count);
  if (!stepper.Fast()) return false;
  int64_t u = 0, v = 0;
  stepper.Next(u, v);
  // Whole-pixel steps keep the fraction of u, so every pixel of the row has the first one's
  // phases.
  return UnitTapAt(PhaseOf(u)) && UnitTapAt(PhaseOf(v));
}

void ImageResampler::HoldTapsAcross(const ImageMapping& mapping, ImageWrap wrap, int64_t u,
                                    int32_t count) {
  const AcrossKey key{u, mapping.du_dx, mapping.cover_u0, mapping.cover_u1, wrap.period_x,
                      count};
  if (key == across_key_) return;
  across_key_ = key;
  enlarged_.Forget();
  across_taps_.resize(static_cast<size_t>(count));
  across_covered_.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < static_cast<size_t>(count); ++i, u += mapping.du_dx) {
    FilterTap& tap = across_taps_[i];
    tap.phase_x = PhaseOf(u);
    tap.x = (u >> 32) + table_.WindowStart(tap.phase_x);
    across_covered_[i] =
        ImagePositionCovered(u, mapping.cover_u0, mapping.cover_u1, wrap.period_x) ? 255 : 0;
  }
}

void ImageResampler::SampleRow(const ImageSamples& image, const ImageMapping& mapping,
                               ImageWrap wrap, int32_t x, int32_t y, int32_t count,
                               std::span<uint8_t> color, std::span<uint8_t> coverage,
                               std::span<FilterTap> taps) {
  if (count <= 0 || !ImageSamplesValid(image) || mapping.width != image.width ||
      mapping.height != image.height || taps.size() < static_cast<size_t>(count) ||
      color.size() < static_cast<size_t>(count) * static_cast<size_t>(image.channels) ||
      coverage.size() < static_cast<size_t>(count)) {
    return;
  }
  if (table_.taps == 1) {
    // One tap always reads the pixel that holds the position (a half-pixel tie included).
    SampleNearestRow(image, mapping, wrap, x, y, count, color, coverage);
    return;
  }
  if (SamplesAsNearest(mapping, x, y, count)) {
    SampleNearestRow(image, mapping, wrap, x, y, count, color, coverage);
    return;
  }
  ImageRowStepper stepper(mapping, x, y, count);
  if (stepper.Fast() && mapping.dv_dx == 0) {
    // Upright: the row's one v gives every tap its y and phase; u steps in 64 bits.
    int64_t u = 0, v = 0;
    stepper.Next(u, v);
    const FilterTap head = TapAt(u, v);
    const bool inside_y =
        ImagePositionCovered(v, mapping.cover_v0, mapping.cover_v1, wrap.period_y);
    HoldTapsAcross(mapping, wrap, u, count);
    if (enlarged_.Suits(mapping)) {
      const std::span<const FilterTap> across(across_taps_.data(), static_cast<size_t>(count));
      if (enlarged_.FilterRow(image, wrap, table_, across, head.y, head.phase_y, color)) {
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
          coverage[i] = inside_y ? across_covered_[i] : 0;
        }
        return;
      }
    }
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
      FilterTap& tap = taps[i];
      tap = across_taps_[i];
      tap.y = head.y;
      tap.phase_y = head.phase_y;
      coverage[i] = inside_y ? across_covered_[i] : 0;
    }
  } else {
    for (int32_t i = 0; i < count; ++i) {
      int64_t u = 0, v = 0;
      stepper.Next(u, v);
      taps[static_cast<size_t>(i)] = TapAt(u, v);
      const bool inside =
          ImagePositionCovered(u, mapping.cover_u0, mapping.cover_u1, wrap.period_x) &&
          ImagePositionCovered(v, mapping.cover_v0, mapping.cover_v1, wrap.period_y);
      coverage[static_cast<size_t>(i)] = inside ? 255 : 0;
    }
  }
  const std::span<const FilterTap> row = taps.first(static_cast<size_t>(count));
  const bool upright = mapping.dv_dx == 0 && mapping.du_dy == 0 && table_.taps > 1;
  if (upright && FilterImageRowSeparable(image, wrap, table_, row, color, column_sums_)) return;
  FilterImageRow(image, wrap, table_, row, color);
}

}  // namespace scryva
