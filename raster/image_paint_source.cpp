#include "raster/image_paint_source.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

ImagePaintSource::ImagePaintSource(Arena& arena, const PaintExtent& extent,
                                   const ImageSamples& image, const ImageMapping& mapping,
                                   ImageWrap wrap, ImageResampler* resampler,
                                   ImagePaintKind kind)
    : image_(image),
      mapping_(mapping),
      wrap_(wrap),
      resampler_(resampler),
      affine_rows_(resampler != nullptr ? &resampler->Table() : nullptr),
      kind_(kind) {
  const int32_t x0 = extent.column_x0;
  columns_ = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{extent.column_x1} - x0, 0, INT32_MAX));
  origin_ = IntRect{x0, extent.rect.y0, static_cast<int32_t>(int64_t{x0} + columns_),
                    extent.rect.y1};
  const size_t channels = static_cast<size_t>(image_.channels);
  const size_t columns = static_cast<size_t>(std::max(columns_, 1));
  colour_ = static_cast<uint8_t*>(arena.Allocate(columns * channels));
  coverage_ = static_cast<uint8_t*>(arena.Allocate(columns));
  std::fill(colour_, colour_ + columns * channels, 0);
  std::fill(coverage_, coverage_ + columns, 0);
  if (resampler_ != nullptr) {
    taps_ = static_cast<FilterTap*>(arena.Allocate(columns * sizeof(FilterTap)));
  }
  // One row reused for every row: constant in y.
  colour_steps_ = PlaneSteps{image_.channels, 0, 1, image_.channels, 0, true};
  coverage_steps_ = PlaneSteps{-1, 0, 0, 1, 0, true};
  const PlaneDescriptor colour{colour_, &origin_, &colour_steps_};
  const PlaneDescriptor coverage{coverage_, &origin_, &coverage_steps_};
  triple_.shape = MakePlaneCursorOnArena(arena, &coverage);
  triple_.alpha = MakePlaneCursorOnArena(arena, &coverage);
  triple_.color = kind_ == ImagePaintKind::kMask ? nullptr : MakePlaneCursorOnArena(arena, &colour);
  InitBase(1, &triple_, kUnboundedIntRect, 0);
}

void ImagePaintSource::SetRow(int32_t y) {
  row_ = y;
  SampleRow();
}

void ImagePaintSource::NextRow() {
  if (row_ < INT32_MAX) ++row_;
  SampleRow();
}

bool ImagePaintSource::PointAtImageRow() {
  const int64_t one = int64_t{1} << 32;
  if (kind_ != ImagePaintKind::kColour || wrap_.period_x > 0 || mapping_.du_dx != one ||
      mapping_.dv_dx != 0 || mapping_.width != image_.width ||
      mapping_.height != image_.height || !ImageSamplesValid(image_)) {
    return false;
  }
  // A filter reads the nearest pixel here only where its taps say so.
  if (resampler_ != nullptr && resampler_->Table().taps != 1 &&
      !resampler_->SamplesAsNearest(mapping_, origin_.x0, row_, columns_)) {
    return false;
  }
  ImageRowStepper stepper(mapping_, origin_.x0, row_, columns_);
  if (!stepper.Fast()) return false;
  int64_t u = 0, v = 0;
  stepper.Next(u, v);
  // Fast rows end within 2^62, so the last position does not overflow.
  const int64_t last = u + (int64_t{columns_ - 1} << 32);
  if (!ImagePositionCovered(v, mapping_.cover_v0, mapping_.cover_v1, wrap_.period_y) ||
      u < mapping_.cover_u0 || last >= mapping_.cover_u1 || u < 0 ||
      (last >> 32) >= image_.width) {
    return false;
  }
  const int64_t y = ImagePixelIndex(v >> 32, image_.height, wrap_.period_y);
  const uint8_t* pixels = image_.data.data() + y * image_.row_bytes + (u >> 32) * image_.channels;
  // Paint entries are only read, so the samples are never written through the cursor.
  triple_.color->row = const_cast<uint8_t*>(pixels);
  if (!coverage_full_) {
    std::fill(coverage_, coverage_ + columns_, uint8_t{255});
    coverage_full_ = true;
  }
  return true;
}

bool ImagePaintSource::HoldsSampledRow() {
  const int64_t previous = held_row_;
  const bool previous_covered = held_row_covered_;
  held_row_ = -1;
  if (mapping_.dv_dx != 0 || mapping_.du_dy != 0 || !ImageSamplesValid(image_) ||
      (resampler_ != nullptr && resampler_->Table().taps != 1)) {
    return false;
  }
  ImageRowStepper stepper(mapping_, origin_.x0, row_, columns_);
  if (!stepper.Fast()) return false;
  int64_t u = 0, v = 0;
  stepper.Next(u, v);
  held_row_ = ImagePixelIndex(v >> 32, image_.height, wrap_.period_y);
  held_row_covered_ =
      ImagePositionCovered(v, mapping_.cover_v0, mapping_.cover_v1, wrap_.period_y);
  return held_row_ == previous && held_row_covered_ == previous_covered;
}

void ImagePaintSource::SampleRow() {
  if (columns_ == 0) return;
  if (PointAtImageRow()) {
    held_row_ = -1;
    return;
  }
  if (triple_.color != nullptr) triple_.color->row = colour_;
  if (HoldsSampledRow()) return;
  coverage_full_ = false;
  const size_t channels = static_cast<size_t>(image_.channels);
  const size_t columns = static_cast<size_t>(columns_);
  const std::span<uint8_t> colour(colour_, columns * channels);
  const std::span<uint8_t> coverage(coverage_, columns);
  // A turned row comes back premultiplied already.
  const bool premultiplied =
      affine_rows_.SampleRow(image_, mapping_, wrap_, origin_.x0, row_, columns_, colour, coverage);
  if (!premultiplied && resampler_ != nullptr) {
    resampler_->SampleRow(image_, mapping_, wrap_, origin_.x0, row_, columns_, colour, coverage,
                          std::span(taps_, columns));
  } else if (!premultiplied) {
    SampleNearestRow(image_, mapping_, wrap_, origin_.x0, row_, columns_, colour, coverage);
  }
  if (kind_ == ImagePaintKind::kMask) {
    // The mask's samples are its coverage inside the image.
    for (size_t i = 0; i < columns; ++i) coverage_[i] = coverage_[i] == 0 ? 0 : colour_[i];
    return;
  }
  // Premultiplied: coverage is 0 or 255, so the colour outside the image is 0. A row inside
  // the image throughout (every row of an image drawn within its bounds) has nothing to clear.
  if (premultiplied || std::memchr(coverage_, 0, columns) == nullptr) return;
  for (size_t i = 0; i < columns; ++i) {
    if (coverage_[i] == 0) std::fill_n(colour_ + i * channels, channels, 0);
  }
}

ImagePaintSource* CreateImagePaintSource(EngineContext& ctx, const PaintExtent& extent,
                                         const ImageSamples& image,
                                         const FixedMatrix& unit_to_device, ImageWrap wrap) {
  ImageMapping mapping;
  if (!MapImageToDevice(unit_to_device, image.width, image.height, mapping)) return nullptr;
  return CreateImagePaintSource(ctx, extent, image, mapping, wrap, ImageFilter{});
}

ImagePaintSource* CreateImagePaintSource(EngineContext& ctx, const PaintExtent& extent,
                                         const ImageSamples& image, const ImageMapping& mapping,
                                         ImageWrap wrap, const ImageFilter& filter,
                                         ImagePaintKind kind) {
  if (!ImageSamplesValid(image) || extent.column_x1 <= extent.column_x0 ||
      mapping.width != image.width || mapping.height != image.height ||
      (kind == ImagePaintKind::kMask && image.channels != 1)) {
    return nullptr;
  }
  Arena& arena = ctx.CurrentTask().TransientArena();
  ImageResampler* resampler =
      filter.nearest ? nullptr : arena.New<ImageResampler>(mapping, filter);
  return arena.New<ImagePaintSource>(arena, extent, image, mapping, wrap, resampler, kind);
}

}  // namespace scryva
