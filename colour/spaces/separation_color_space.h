#pragma once
// Separation and DeviceN spaces: n tints turned by a tint transform into the components of
// an alternate space, through which they are converted.

#include <cstdint>

#include "colour/spaces/color_space_factory.h"
#include "colour/spaces/tint_transform.h"
#include "pdf/objects/stream_data.h"  // kMaxColorComponents: colorants, tint inputs and outputs
#include "raster/color_space.h"

namespace scryva {

class SeparationColorSpace final : public ColorSpace {
 public:
  // `all` marks the Separation colorant "All", whose tint goes into every destination
  // component directly; only it may come without a transform. Runtime code 2 for n outside 1..32, a transform with more than 32
  // inputs or outputs or fewer outputs than the alternate has components.
  SeparationColorSpace(EngineContext& ctx, int32_t n, CountedHandle<ColorSpace> alternate,
                       CountedHandle<TintTransform> transform, bool all);

  bool Equals(const ColorSpace& other) const override { return &other == this; }
  bool IsSeparation() const override { return true; }
  bool IsSubtractive() const override { return alternate_->IsSubtractive(); }
  ColorConverter* CreateSampleConverter(ColorSpace& destination, int32_t intent,
                                        int32_t cache_kind, bool split) override;
  ColorConverter* CreateValueConverter(ColorSpace& destination, int32_t intent,
                                       int32_t cache_kind, bool split) override;
  size_t MemorySize() const override;

  ColorSpace& Alternate() const { return *alternate_; }
  TintTransform& Transform() const { return *transform_; }

 private:
  CountedHandle<ColorSpace> alternate_;
  CountedHandle<TintTransform> transform_;
  bool all_;
};

// [/Separation name alternate tint] and [/DeviceN names alternate tint attributes?]. The
// alternate is a basic space, read with the 16-bit flag of `flags`; the transform comes
// through the request's or the document's loader (runtime code 5 when there is none).
ColorSpaceResolution BuildSeparationSpace(const ColorSpaceRequest& request,
                                          const std::optional<ColorSpaceArrayView>& view,
                                          int32_t flags);

}  // namespace scryva
