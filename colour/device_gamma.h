#pragma once
// The conversions every converter shares: bytes to 16.16 and back, the 2.2 gamma of
// destination components, the 1 - x inversion, and the direct tint converters.

#include <cstddef>
#include <cstdint>

#include "raster/color_space.h"
#include "runtime/fixed.h"

namespace scryva {

// 0 becomes 0 and 255 exactly 1.0.
constexpr Fixed ByteToFixed(uint8_t b) { return b * 257 + (b >= 128 ? 1 : 0); }
// The reverse of ByteToFixed; values outside [0, 1.0] are clamped first, so that a value
// just above 1.0 stays white instead of wrapping to black.
constexpr uint8_t FixedToByte(Fixed v) {
  if (v <= 0) return 0;
  if (v >= kFixedOne) return 255;
  return static_cast<uint8_t>((v - (v > 0x7FFF ? 1 : 0)) >> 8);
}

inline constexpr Fixed kGammaDecodeExponent = 144179;  // 2.2
inline constexpr Fixed kGammaEncodeExponent = 29789;   // 1/2.2

uint8_t GammaDecodeByte(uint8_t b);
uint8_t GammaEncodeByte(uint8_t b);
// Each of n components raised to 1/2.2 (Encode) or 2.2 (Decode), clamped to [0, 1.0] before
// and after: the power of a negative component would otherwise come out as white.
void GammaEncodeValues(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                       ptrdiff_t source_step, int32_t n);
void GammaDecodeValues(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                       ptrdiff_t source_step, int32_t n);
// n components of 1.0 - the first source component clamped to [0, 1.0].
void InvertValues(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                  int32_t n);

// Calls `pixel`(destination, destination component step, source, source component step) for
// every pixel of `rect` of the two planes.
template <class Pixel>
void ForEachPixel(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                  const IntRect& rect, Pixel&& pixel) {
  if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) return;
  const PlaneSteps& ds = *destination.steps;
  const PlaneSteps& ss = *source.steps;
  for (int32_t y = rect.y0; y < rect.y1; ++y) {
    uint8_t* d = PlanePixelAddress(destination, rect.x0, y) + ds.first_offset;
    const uint8_t* s = PlanePixelAddress(source, rect.x0, y) + ss.first_offset;
    for (int32_t x = rect.x0; x < rect.x1; ++x) {
      pixel(d, ds.component_step, s, ss.component_step);
      d += ds.pixel_step;
      s += ss.pixel_step;
    }
  }
}

// The same over the pixels x0 .. x1 - 1 of the planes' origin row.
template <class Pixel>
void ForEachRowPixel(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                     int32_t x0, int32_t x1, Pixel&& pixel) {
  if (x0 >= x1) return;
  const PlaneSteps& ds = *destination.steps;
  const PlaneSteps& ss = *source.steps;
  uint8_t* d = PlanePixelAddress(destination, x0, destination.origin->y0) + ds.first_offset;
  const uint8_t* s = PlanePixelAddress(source, x0, source.origin->y0) + ss.first_offset;
  for (int32_t x = x0; x < x1; ++x) {
    pixel(d, ds.component_step, s, ss.component_step);
    d += ds.pixel_step;
    s += ss.pixel_step;
  }
}

// A converter whose row coding is its pixel coding over each pixel of the row.
class PixelwiseCodingConverter : public ColorConverter {
 public:
  void EncodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source, int32_t x0,
                  int32_t x1) final;
  void DecodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source, int32_t x0,
                  int32_t x1) final;
};

// A converter into a device space whose coding is the plain 2.2 gamma of each of its
// `components` destination components, bytes or 16.16 values.
class GammaCodingConverter : public PixelwiseCodingConverter {
 public:
  GammaCodingConverter(int32_t components, bool values)
      : components_(components), values_(values) {}

  void EncodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) final;
  void DecodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) final;

 protected:
  const int32_t components_;
  const bool values_;
};

// Puts one tint into every component of an n-component destination: copied for a
// subtractive destination, as 1 - tint for an additive one (the "All" colorant).
class DirectTintConverter final : public GammaCodingConverter {
 public:
  DirectTintConverter(int32_t n, bool values, bool subtractive)
      : GammaCodingConverter(n, values), subtractive_(subtractive) {}

  void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                   const IntRect& rect) override;
  void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                    ptrdiff_t source_step) override;

 private:
  bool subtractive_;
};

// A direct tint converter on the current task's transient arena.
DirectTintConverter* MakeDirectTintConverter(EngineContext& ctx, int32_t n, bool values,
                                             bool subtractive);

}  // namespace scryva
