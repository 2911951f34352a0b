#pragma once
// An image as a paint: each row is sampled (nearest, clamped or tiled) into a one-row buffer
// whose coverage is the shape and alpha and whose samples are the colour, premultiplied, so
// it composites through the ordinary stages like any other paint.

#include <cstdint>

#include "raster/image_mapping.h"
#include "raster/image_sampling.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"

namespace scryva {

class Arena;
class EngineContext;

class ImagePaintSource final : public PaintSource {
 public:
  // The samples and mapping must outlive the source; the samples' channels are the colour
  // components of the paint. The extent's columns bound the row buffers.
  ImagePaintSource(Arena& arena, const PaintExtent& extent, const ImageSamples& image,
                   const ImageMapping& mapping, ImageWrap wrap);

  void SetRow(int32_t y) override;
  void NextRow() override;
  int32_t Run(int32_t, int32_t limit) override { return limit; }
  void CollectInputs(InputCollector& target) override { target.AddSource(this); }
  void Release() override {}

 private:
  void SampleRow();

  ImageSamples image_;
  ImageMapping mapping_;
  ImageWrap wrap_;
  IntRect origin_;
  int32_t columns_ = 0;
  int32_t row_ = 0;
  uint8_t* colour_ = nullptr;
  uint8_t* coverage_ = nullptr;
  PlaneSteps colour_steps_;
  PlaneSteps coverage_steps_;
  PlaneTriple triple_;
};

// On the current task's transient arena; null (nothing to draw) when the samples are unusable,
// the matrix is singular or the extent holds no columns.
ImagePaintSource* CreateImagePaintSource(EngineContext& ctx, const PaintExtent& extent,
                                         const ImageSamples& image,
                                         const FixedMatrix& unit_to_device, ImageWrap wrap);

}  // namespace scryva
