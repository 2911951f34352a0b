#pragma once
// Indexed spaces: each value picks one of hival + 1 colours of a base space. Converters turn
// the palette once through the base's converter and then look pixels up.

#include <cstdint>
#include <span>

#include "raster/color_space.h"
#include "runtime/typed_buffer.h"

namespace scryva {

class PdfObject;

class IndexedColorSpace final : public ColorSpace {
 public:
  // The palette from the first (hival + 1) x base-component bytes of `lookup` (a string's
  // bytes). Runtime code 2 for hival outside 0..255 or a short lookup.
  IndexedColorSpace(EngineContext& ctx, CountedHandle<ColorSpace> base, int32_t hival,
                    std::span<const uint8_t> lookup);
  // A palette already read: (hival + 1) x base-component bytes.
  IndexedColorSpace(EngineContext& ctx, CountedHandle<ColorSpace> base, int32_t hival,
                    ByteBuffer palette);
  // The palette from a stream's decoded data.
  static CountedHandle<IndexedColorSpace> FromStream(EngineContext& ctx,
                                                     CountedHandle<ColorSpace> base,
                                                     int32_t hival, const PdfObject& stream);

  bool Equals(const ColorSpace& other) const override { return &other == this; }
  bool IsIndexed() const override { return true; }
  bool IsSubtractive() const override { return base_->IsSubtractive(); }
  ColorConverter* CreateSampleConverter(ColorSpace& destination, int32_t intent,
                                        int32_t cache_kind, bool split) override;
  ColorConverter* CreateValueConverter(ColorSpace& destination, int32_t intent,
                                       int32_t cache_kind, bool split) override;
  size_t MemorySize() const override;

  int32_t Hival() const { return hival_; }
  ColorSpace& Base() const { return *base_; }

 private:
  CountedHandle<ColorSpace> base_;
  ByteBuffer palette_;
  int32_t hival_;
};

}  // namespace scryva
