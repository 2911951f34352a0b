#pragma once
// An image as a paint: each row is sampled (nearest or filtered, clamped or tiled) into a
// one-row buffer whose coverage is the shape and alpha and whose samples are the colour,
// premultiplied, so it composites through the ordinary stages like any other paint. A mask
// image (one channel) paints its samples times the coverage as shape and alpha, with no colour.

#include <cstdint>

#include "raster/image_affine_rows.h"
#include "raster/image_mapping.h"
#include "raster/image_resampler.h"
#include "raster/image_sampling.h"
#include "raster/paint_extent.h"
#include "raster/paint_source.h"

namespace scryva {

class Arena;
class EngineContext;

enum class ImagePaintKind : int32_t {
  kColour = 0,  // the samples are the colour components
  kMask = 1,    // one channel: the samples are shape and alpha
};

class ImagePaintSource final : public PaintSource {
 public:
  // The samples must outlive the source; the mapping's size must be theirs. The extent's
  // columns bound the row buffers. `resampler` (on the same arena, or null for nearest
  // sampling) must outlive the source too.
  ImagePaintSource(Arena& arena, const PaintExtent& extent, const ImageSamples& image,
                   const ImageMapping& mapping, ImageWrap wrap, ImageResampler* resampler,
                   ImagePaintKind kind);

  void SetRow(int32_t y) override;
  void NextRow() override;
  int32_t Run(int32_t, int32_t limit) override { return limit; }
  void CollectInputs(InputCollector& target) override { target.AddSource(this); }
  void Release() override {}

 private:
  void SampleRow();
  // Points the colour at the image's own row when the row's columns read consecutive pixels
  // of one image row, all covered (an upright image at 1:1 drawn within its bounds), as
  // nearest sampling would copy them; false, with nothing changed, otherwise.
  bool PointAtImageRow();
  // Whether the row buffers already hold this row: nearest sampling of an upright image reads
  // one image row across the whole device row, so device rows over the same image row (an
  // enlarged image) are the same bytes. Notes this row as the one held otherwise.
  bool HoldsSampledRow();

  ImageSamples image_;
  ImageMapping mapping_;
  ImageWrap wrap_;
  ImageResampler* resampler_ = nullptr;
  ImageAffineRows affine_rows_;
  ImagePaintKind kind_ = ImagePaintKind::kColour;
  IntRect origin_;
  int32_t columns_ = 0;
  int32_t row_ = 0;
  uint8_t* colour_ = nullptr;
  uint8_t* coverage_ = nullptr;
  FilterTap* taps_ = nullptr;
  PlaneSteps colour_steps_;
  PlaneSteps coverage_steps_;
  PlaneTriple triple_;
  // The coverage row is 255 throughout (left by the last row read in place).
  bool coverage_full_ = false;
  // The image row (and whether it lies in the covered rows) that the buffers hold; -1: none.
  int64_t held_row_ = -1;
  bool held_row_covered_ = false;
};

// On the current task's transient arena; null (nothing to draw) when the samples are unusable,
// the matrix is singular or the extent holds no columns. Nearest sampling of a colour image.
ImagePaintSource* CreateImagePaintSource(EngineContext& ctx, const PaintExtent& extent,
                                         const ImageSamples& image,
                                         const FixedMatrix& unit_to_device, ImageWrap wrap);

// The same over a planned mapping (the pipeline's output, ImageDrawPlan::mapping), sampled as
// `filter` says; a mask needs one channel.
ImagePaintSource* CreateImagePaintSource(EngineContext& ctx, const PaintExtent& extent,
                                         const ImageSamples& image, const ImageMapping& mapping,
                                         ImageWrap wrap, const ImageFilter& filter,
                                         ImagePaintKind kind = ImagePaintKind::kColour);

}  // namespace scryva
