#pragma once
// Reading an image dictionary (an image XObject's or an inline image's) into the ImageRecord
// that the rasteriser's image pipeline reads, with the storage its spans point into.

#include <cstdint>

#include "pdf/objects/optional_object.h"
#include "pdf/objects/pdf_object.h"
#include "raster/color_space.h"
#include "raster/image_record.h"
#include "runtime/fixed.h"

namespace scryva {

class EngineContext;
class ImageDecoderInfo;
struct DocumentColorContext;

// The most components an image may have (one Decode or colour-key pair each).
inline constexpr int32_t kMaxImageComponents = 32;

// Images whose decoded data (height x packed row bytes) would exceed this are refused: a
// dictionary's sizes alone must not make the engine walk gigabytes of rows.
inline constexpr int64_t kMaxImageDataBytes = int64_t{1} << 31;

// Height x packed row bytes in 64 bits; runtime code 2 for sizes that are not positive, bits or
// components outside their ranges, or a total above kMaxImageDataBytes.
int64_t CheckedImageDataBytes(EngineContext& ctx, const ImageRecord& record);

struct ImageEntries {
  ImageEntries() = default;
  ImageEntries(const ImageEntries&) = delete;
  ImageEntries& operator=(const ImageEntries&) = delete;

  // Its spans point into this object: it must not move while they are read.
  ImageRecord record;
  // ImageMask true: one 1-bit component painted in the fill colour, no colour space.
  bool image_mask = false;
  bool indexed = false;
  ColorSpaceRef space;
  Fixed decode[2 * kMaxImageComponents] = {};
  int32_t color_key[2 * kMaxImageComponents] = {};
};

// Fills `out` from `dictionary` (abbreviated keys allowed for inline images). With
// `color_key_count` 0 the Decode array is read; with the image's component count the Mask
// array's colour-key ranges are read instead. `info`, the image decoder's, supplies the bits
// per component when it knows them and in-data soft masks. An image mask reads as one 1-bit
// component whose painting samples unpack to 255. Runtime code 2 for sizes that are not
// positive, missing or mistyped entries, Decode or Mask arrays of the wrong length, an unusable
// colour space or bits per component.
void ReadImageDict(EngineContext& ctx, const PdfObject& dictionary,
                   const OptionalObject& resources, DocumentColorContext& colors,
                   bool inline_image, ImageDecoderInfo* info, int32_t color_key_count,
                   ImageEntries& out);

// Reads the Decode array of an image whose record already holds its depth, as `pairs` pairs
// (the default pair and the inverted one become flags rather than a table).
void ReadSampleDecode(EngineContext& ctx, const PdfObject& dictionary, bool inline_image,
                      int32_t pairs, ImageEntries& out);

// Reads the dictionary of an explicit or soft mask: one component, no colour space. An
// explicit mask (`soft` false) reads like an image mask: its 0 samples paint unless its Decode
// is [1 0]. A soft one without a colour space is one channel of alpha at its own depth.
// Runtime code 2 for more than one component or a bad dictionary.
void ReadMaskDict(EngineContext& ctx, const PdfObject& dictionary, const OptionalObject& resources,
                  DocumentColorContext& colors, bool soft, ImageEntries& out);

}  // namespace scryva
