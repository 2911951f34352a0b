#include "raster/image_paint_source.h"

#include <algorithm>
#include <span>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

ImagePaintSource::ImagePaintSource(Arena& arena, const PaintExtent& extent,
                                   const ImageSamples& image, const ImageMapping& mapping,
                                   ImageWrap wrap)
    : image_(image), mapping_(mapping), wrap_(wrap) {
  const int32_t x0 = extent.column_x0;
  columns_ = std::max(0, extent.column_x1 - x0);
  origin_ = IntRect{x0, extent.rect.y0, x0 + columns_, extent.rect.y1};
  const size_t channels = static_cast<size_t>(image_.channels);
  const size_t columns = static_cast<size_t>(std::max(columns_, 1));
  colour_ = static_cast<uint8_t*>(arena.Allocate(columns * channels));
  coverage_ = static_cast<uint8_t*>(arena.Allocate(columns));
  std::fill(colour_, colour_ + columns * channels, 0);
  std::fill(coverage_, coverage_ + columns, 0);
  // One row reused for every row: constant in y.
  colour_steps_ = PlaneSteps{image_.channels, 0, 1, image_.channels, 0, true};
  coverage_steps_ = PlaneSteps{-1, 0, 0, 1, 0, true};
  const PlaneDescriptor colour{colour_, &origin_, &colour_steps_};
  const PlaneDescriptor coverage{coverage_, &origin_, &coverage_steps_};
  triple_.shape = MakePlaneCursorOnArena(arena, &coverage);
  triple_.alpha = MakePlaneCursorOnArena(arena, &coverage);
  triple_.color = MakePlaneCursorOnArena(arena, &colour);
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

void ImagePaintSource::SampleRow() {
  if (columns_ == 0) return;
  const size_t channels = static_cast<size_t>(image_.channels);
  const size_t columns = static_cast<size_t>(columns_);
  SampleNearestRow(image_, mapping_, wrap_, origin_.x0, row_, columns_,
                   std::span(colour_, columns * channels), std::span(coverage_, columns));
  // Premultiplied: coverage is 0 or 255, so the colour outside the image is 0.
  for (size_t i = 0; i < columns; ++i) {
    if (coverage_[i] == 0) std::fill_n(colour_ + i * channels, channels, 0);
  }
}

ImagePaintSource* CreateImagePaintSource(EngineContext& ctx, const PaintExtent& extent,
                                         const ImageSamples& image,
                                         const FixedMatrix& unit_to_device, ImageWrap wrap) {
  if (!ImageSamplesValid(image) || extent.column_x1 <= extent.column_x0) return nullptr;
  ImageMapping mapping;
  if (!MapImageToDevice(unit_to_device, image.width, image.height, mapping)) return nullptr;
  Arena& arena = ctx.CurrentTask().TransientArena();
  return arena.New<ImagePaintSource>(arena, extent, image, mapping, wrap);
}

}  // namespace scryva
