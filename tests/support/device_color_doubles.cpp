#include "tests/support/device_color_doubles.h"

#include <algorithm>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva::testing {

namespace {

int ChannelsOf(DeviceFamily family) {
  switch (family) {
    case DeviceFamily::kGray:
      return 1;
    case DeviceFamily::kRgb:
      return 3;
    case DeviceFamily::kCmyk:
      return 4;
  }
  return 1;
}

class DeviceConverterDouble final : public ColorConverter {
 public:
  DeviceConverterDouble(DeviceFamily from, DeviceFamily to) : from_(from), to_(to) {}

  void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                   const IntRect& rect) override {
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
      for (int32_t x = rect.x0; x < rect.x1; ++x) {
        ConvertPixel(PlanePixelAddress(destination, x, y) + destination.steps->first_offset,
                     destination.steps->component_step,
                     PlanePixelAddress(source, x, y) + source.steps->first_offset,
                     source.steps->component_step);
      }
    }
  }
  void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                    ptrdiff_t source_step) override {
    uint8_t in[4] = {};
    uint8_t out[4] = {};
    for (int k = 0; k < ChannelsOf(from_); ++k) in[k] = source[k * source_step];
    ConvertDeviceBytes(from_, in, to_, out);
    for (int k = 0; k < ChannelsOf(to_); ++k) destination[k * destination_step] = out[k];
  }
  void EncodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
  void EncodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}
  void DecodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
  void DecodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}

 private:
  DeviceFamily from_;
  DeviceFamily to_;
};

}  // namespace

DeviceColorSpaceDouble::DeviceColorSpaceDouble(EngineContext& ctx, DeviceFamily family)
    : ColorSpace(ctx), family_(family) {
  SetComponentCount(ChannelsOf(family));
}

bool DeviceColorSpaceDouble::Equals(const ColorSpace& other) const {
  const auto* device = dynamic_cast<const DeviceColorSpaceDouble*>(&other);
  return device != nullptr && device->family_ == family_;
}

ColorConverter* DeviceColorSpaceDouble::CreateSampleConverter(ColorSpace& destination,
                                                              int32_t, int32_t, bool) {
  const auto* device = dynamic_cast<const DeviceColorSpaceDouble*>(&destination);
  if (device == nullptr) return nullptr;
  Arena& arena = Context().CurrentTask().TransientArena();
  void* memory = arena.TryAllocate(sizeof(DeviceConverterDouble));
  if (memory == nullptr) return nullptr;
  // Trivial to leave behind: the converter holds no resource.
  return ::new (memory) DeviceConverterDouble(family_, device->family_);
}

void ConvertDeviceBytes(DeviceFamily from, const uint8_t* in, DeviceFamily to, uint8_t* out) {
  int rgb[3] = {0, 0, 0};
  switch (from) {
    case DeviceFamily::kGray:
      rgb[0] = rgb[1] = rgb[2] = in[0];
      break;
    case DeviceFamily::kRgb:
      for (int k = 0; k < 3; ++k) rgb[k] = in[k];
      break;
    case DeviceFamily::kCmyk:
      for (int k = 0; k < 3; ++k) rgb[k] = std::max(0, 255 - in[k] - in[3]);
      break;
  }
  switch (to) {
    case DeviceFamily::kGray:
      out[0] = static_cast<uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
      break;
    case DeviceFamily::kRgb:
      for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(rgb[k]);
      break;
    case DeviceFamily::kCmyk:
      for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(255 - rgb[k]);
      out[3] = 0;
      break;
  }
}

}  // namespace scryva::testing
