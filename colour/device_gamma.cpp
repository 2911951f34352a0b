#include "colour/device_gamma.h"

#include <algorithm>
#include <cstring>

#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

namespace {

Fixed Clamp01(Fixed v) { return std::clamp<Fixed>(v, 0, kFixedOne); }

Fixed LoadWord(const uint8_t* p) {
  Fixed v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

void StoreWord(uint8_t* p, Fixed v) { std::memcpy(p, &v, sizeof(v)); }

void PowerValues(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                 ptrdiff_t source_step, int32_t n, Fixed exponent) {
  for (int32_t k = 0; k < n; ++k) {
    const Fixed v = Clamp01(LoadWord(source + k * source_step));
    StoreWord(destination + k * destination_step, Clamp01(FixedPow(v, exponent)));
  }
}

}  // namespace

uint8_t GammaDecodeByte(uint8_t b) { return FixedToByte(FixedPow(ByteToFixed(b), kGammaDecodeExponent)); }

uint8_t GammaEncodeByte(uint8_t b) { return FixedToByte(FixedPow(ByteToFixed(b), kGammaEncodeExponent)); }

void GammaEncodeValues(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                       ptrdiff_t source_step, int32_t n) {
  PowerValues(destination, destination_step, source, source_step, n, kGammaEncodeExponent);
}

void GammaDecodeValues(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                       ptrdiff_t source_step, int32_t n) {
  PowerValues(destination, destination_step, source, source_step, n, kGammaDecodeExponent);
}

void InvertValues(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                  int32_t n) {
  const Fixed v = kFixedOne - Clamp01(LoadWord(source));
  for (int32_t k = 0; k < n; ++k) StoreWord(destination + k * destination_step, v);
}

void DirectTintConverter::ConvertRect(const PlaneDescriptor& destination,
                                      const PlaneDescriptor& source, const IntRect& rect) {
  ForEachPixel(destination, source, rect, [this](uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss) {
    ConvertPixel(d, ds, s, ss);
  });
}

void DirectTintConverter::ConvertPixel(uint8_t* destination, ptrdiff_t destinatiocomponents_step,
                                       const uint8_t* source, ptrdiff_t) {
  if (values_) {
    if (subtractive_) {
      const Fixed v = Clamp01(LoadWord(source));
      for (int32_t k = 0; k < components_; ++k) StoreWord(destination + k * destinatiocomponents_step, v);
    } else {
      InvertValues(destination, destinatiocomponents_step, source, components_);
    }
    return;
  }
  const uint8_t b = subtractive_ ? source[0] : static_cast<uint8_t>(~source[0]);
  for (int32_t k = 0; k < components_; ++k) destination[k * destinatiocomponents_step] = b;
}

void PixelwiseCodingConverter::EncodeRows(const PlaneDescriptor& destination,
                                          const PlaneDescriptor& source, int32_t x0, int32_t x1) {
  ForEachRowPixel(destination, source, x0, x1,
                  [this](uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss) {
                    EncodePixel(d, ds, s, ss);
                  });
}

void PixelwiseCodingConverter::DecodeRows(const PlaneDescriptor& destination,
                                          const PlaneDescriptor& source, int32_t x0, int32_t x1) {
  ForEachRowPixel(destination, source, x0, x1,
                  [this](uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss) {
                    DecodePixel(d, ds, s, ss);
                  });
}

void GammaCodingConverter::EncodePixel(uint8_t* destination, ptrdiff_t destination_step,
                                       const uint8_t* source, ptrdiff_t source_step) {
  if (values_) {
    GammaEncodeValues(destination, destination_step, source, source_step, components_);
    return;
  }
  for (int32_t k = 0; k < components_; ++k) {
    destination[k * destination_step] = GammaEncodeByte(source[k * source_step]);
  }
}

void GammaCodingConverter::DecodePixel(uint8_t* destination, ptrdiff_t destination_step,
                                       const uint8_t* source, ptrdiff_t source_step) {
  if (values_) {
    GammaDecodeValues(destination, destination_step, source, source_step, components_);
    return;
  }
  for (int32_t k = 0; k < components_; ++k) {
    destination[k * destination_step] = GammaDecodeByte(source[k * source_step]);
  }
}

DirectTintConverter* MakeDirectTintConverter(EngineContext& ctx, int32_t n, bool values,
                                             bool subtractive) {
  return ctx.CurrentTask().TransientArena().New<DirectTintConverter>(n, values, subtractive);
}

}  // namespace scryva
