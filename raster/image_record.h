#pragma once
// What the image pipeline reads of an image; the image drawing operation fills it.

#include <cstdint>
#include <span>

#include "runtime/fixed.h"

namespace scryva {

class ColorSpace;

enum ImageMaskKind : int32_t {
  kImageMaskNone = 0,
  kImageMaskStream = 1,    // a Mask stream
  kImageMaskColorKey = 2,  // a colour-key Mask array
  kImageMaskSoft = 3,      // SMask or SMaskInData
};

// The spans point into memory the filler keeps alive while the image is drawn.
struct ImageRecord {
  int32_t width = 0;
  int32_t height = 0;
  // 1, 2, 4, 8 or 16.
  int32_t bits_per_component = 8;
  int32_t components = 1;
  int32_t mask_kind = kImageMaskNone;
  // Keep integer sample values (palettes).
  bool raw_samples = false;
  // Every Decode pair is [1 0] and samples are not raw: the inversion is folded into unpacking.
  bool inverted_samples = false;
  // Dmin, Dmax per component in 16.16; empty when every pair is [0 1].
  std::span<const Fixed> decode;
  // Not owned.
  ColorSpace* color_space = nullptr;
  // min, max per component; empty when there is no colour-key mask.
  std::span<const int32_t> color_key;
};

}  // namespace scryva
