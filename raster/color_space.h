#pragma once
// The colour interfaces the rasteriser converts through. Colour management implements them;
// the rasteriser and everything above it see only these classes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/counted_handle.h"
#include "runtime/fixed.h"
#include "runtime/fixed_rect.h"
#include "runtime/typed_buffer.h"
#include "raster/plane_records.h"

namespace scryva {

class ColorConverter;
class EngineContext;
struct CacheEntry;

// Family kinds of a resolved colour space (bit values, combined in exclusion masks).
inline constexpr int32_t kColorFamilyBasic = 1;
inline constexpr int32_t kColorFamilyPattern = 2;
inline constexpr int32_t kColorFamilyIndexed = 4;
inline constexpr int32_t kColorFamilySpecial = 8;
inline constexpr int32_t kColorFamilyNamed = 16;

// What a converter is made for: image samples (no result cache) or the colour values of fills,
// strokes, shadings and patterns.
inline constexpr int32_t kConverterForSamples = 1;
inline constexpr int32_t kConverterForValues = 2;

// A colour-space object, shared through CountedHandle. Concrete classes set their component
// count in their constructor and supply Equals and the two converter factories.
class ColorSpace : public CountedObject {
 public:
  explicit ColorSpace(EngineContext& ctx);
  ~ColorSpace() override = default;

  EngineContext& Context() const { return ctx_; }
  // The number of colour components of a value in this space.
  int32_t ComponentCount() const { return component_count_; }
  // Minimum and maximum per component, or empty when the space keeps no Range.
  std::span<const Fixed> Range() const { return {range_.Data(), range_.Size()}; }
  // Stores a Range: `values` must hold two values per component (runtime code 2 otherwise).
  void SetRange(std::span<const Fixed> values);

  virtual bool Equals(const ColorSpace& other) const = 0;
  virtual bool IsIndexed() const { return false; }
  // A Separation or DeviceN space.
  virtual bool IsSeparation() const { return false; }
  // Ink adds darkness (CMYK-like); false for Gray and RGB.
  virtual bool IsSubtractive() const { return false; }
  // Converters from this space into `destination`, allocated on the current task's transient
  // arena; null when the arena is exhausted (callers raise runtime code 0). A sample converter
  // reads and writes bytes, a value converter 16.16 words.
  virtual ColorConverter* CreateSampleConverter(ColorSpace& destination, int32_t intent,
                                                int32_t cache_kind, bool split) = 0;
  virtual ColorConverter* CreateValueConverter(ColorSpace& destination, int32_t intent,
                                               int32_t cache_kind, bool split) = 0;
  // The object's own bytes and the Range it keeps.
  virtual size_t MemorySize() const;
  // Called by the colour-space caches when the object enters one; answers the object.
  virtual ColorSpace* AttachCacheEntry(CacheEntry* entry);

 protected:
  void SetComponentCount(int32_t count) { component_count_ = count; }

 private:
  EngineContext& ctx_;
  IntArray range_;
  int32_t component_count_ = 0;
};

// Converts the samples or values of one colour space into another. Converters live on a
// transient arena and never own the memory they read or write; failures are thrown.
class ColorConverter {
 public:
  ColorConverter() = default;
  ColorConverter(const ColorConverter&) = delete;
  ColorConverter& operator=(const ColorConverter&) = delete;
  virtual ~ColorConverter() = default;

  // Every pixel of `rect` (half-open, device pixels) from `source` into `destination`.
  virtual void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                           const IntRect& rect) = 0;
  // One pixel: components of the source at `source` + k x `source_step`, written to
  // `destination` + k x `destination_step` (steps in bytes; negative for reversed storage).
  virtual void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step,
                            const uint8_t* source, ptrdiff_t source_step) = 0;
  // EncodePixel / DecodePixel over the pixels x0 .. x1 - 1 of the planes' origin row.
  virtual void EncodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                          int32_t x0, int32_t x1) = 0;
  // Linear destination components into the destination's device form.
  virtual void EncodePixel(uint8_t* destination, ptrdiff_t destination_step,
                           const uint8_t* source, ptrdiff_t source_step) = 0;
  virtual void DecodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                          int32_t x0, int32_t x1) = 0;
  // The reverse of EncodePixel.
  virtual void DecodePixel(uint8_t* destination, ptrdiff_t destination_step,
                           const uint8_t* source, ptrdiff_t source_step) = 0;
};

// A resolved colour space as the graphics state, images and shadings keep it.
struct ColorSpaceRef {
  int32_t family = kColorFamilyNamed;
  // Empty for a Pattern space without an underlying space.
  CountedHandle<ColorSpace> space;
  // Operands a colour of this space takes (0 for a plain Pattern space, 1 for Indexed).
  int32_t component_count = 0;
  // The components a colour takes when the space is selected; null for a plain Pattern space.
  const Fixed* initial_color = nullptr;
  // A colorant "None": colours of this space paint nothing.
  bool paints_nothing = false;
  // A Pattern space that names an underlying colour space.
  bool has_underlying_space = false;
};

}  // namespace scryva
