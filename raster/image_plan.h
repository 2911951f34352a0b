#pragma once
// Planning an image draw before any sample is read: how far the image is reduced (in its
// decoder and then by averaging 2^L x 2^L blocks), which of its pixels the clip needs, and
// where the device pixels land in the rows the pipeline will deliver. Everything is planned in
// 64 bits, so images up to 2^31 - 1 pixels a side are cropped and mapped exactly.

#include <cstdint>

#include "raster/image_mapping.h"
#include "raster/image_record.h"
#include "runtime/fixed_matrix.h"
#include "runtime/fixed_rect.h"

namespace scryva {

class ImageDecoderInfo;

struct ImageDrawPlan {
  // Nothing to draw: a singular matrix, an image outside the clip, or an unusable record.
  bool empty = true;
  // The image size after the decoder's reduction (the rows the decoder delivers).
  int32_t width = 0;
  int32_t height = 0;
  // The factor the decoder reduces by (1, 2, 4 or 8), as the decoder granted it.
  int32_t decoder_factor = 1;
  // The rest is done by averaging 2^level x 2^level blocks (0 to 5).
  int32_t level = 0;
  // The pixels of the decoder-reduced image the draw reads, aligned to whole bytes of the
  // packed rows and to whole averaging blocks.
  IntRect source;
  // Device pixels to the pipeline's output pixels (source reduced by 2^level); its width and
  // height are the output's.
  ImageMapping mapping;
};

// The integer reduction of an image whose pixels cover `scale` device pixels along their
// longer axis: 1 above 0.5, 32 below 1/32, else floor(1 / scale).
int32_t ImageReductionFactor(double scale);

// The larger and smaller device lengths of one image pixel under `mapping`.
struct ImagePixelScales {
  double larger = 0;
  double smaller = 0;
};
ImagePixelScales MappingPixelScales(const ImageMapping& mapping);

// Columns and rows of the crop are extended by this many output pixels beyond what the clip
// touches, so that every filter window near the clip reads real neighbours.
inline constexpr int64_t kImageCropMargin = 36;

// Plans drawing `image` (its width, height, bits and components; the record must pass
// CheckImageRecord) by `unit_to_device` into `clip`. `reducer`, when given, is asked for a
// decoder-side reduction of at most 8; the plan follows the factor it answers (a decoder that
// has already started keeps its factor), and an answer other than 1, 2, 4 or 8 plans nothing.
ImageDrawPlan PlanImageDraw(const ImageRecord& image, ImageDecoderInfo* reducer,
                            const IntRect& clip, const FixedMatrix& unit_to_device);

}  // namespace scryva
