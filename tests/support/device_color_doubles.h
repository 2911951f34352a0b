#pragma once
// Small stand-ins of the device colour spaces, for tests of the code below colour management:
// DeviceGray, DeviceRGB and DeviceCMYK with naive sample converters between them.

#include <cstdint>

#include "raster/color_space.h"

namespace scryva::testing {

enum class DeviceFamily { kGray, kRgb, kCmyk };

class DeviceColorSpaceDouble final : public ColorSpace {
 public:
  DeviceColorSpaceDouble(EngineContext& ctx, DeviceFamily family);

  DeviceFamily Family() const { return family_; }
  bool Equals(const ColorSpace& other) const override;
  bool IsSubtractive() const override { return family_ == DeviceFamily::kCmyk; }
  // Converters into another double, on the current task's transient arena.
  ColorConverter* CreateSampleConverter(ColorSpace& destination, int32_t intent,
                                        int32_t cache_kind, bool split) override;
  // Value converters are not doubled: they answer null, as an exhausted arena would.
  ColorConverter* CreateValueConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }

 private:
  DeviceFamily family_;
};

// Converts one pixel of `from` bytes into `to` bytes: gray is the mean of RGB, CMYK is
// 255 - RGB with no black, black is subtracted when going back to RGB.
void ConvertDeviceBytes(DeviceFamily from, const uint8_t* in, DeviceFamily to, uint8_t* out);

}  // namespace scryva::testing
