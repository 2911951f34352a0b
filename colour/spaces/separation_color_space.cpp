#include "colour/spaces/separation_color_space.h"

#include <cstring>

#include "colour/color_space_family.h"
#include "colour/device_gamma.h"
#include "pdf/objects/pdf_value.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "runtime/task.h"

namespace scryva {
namespace {

// Tints through the transform, then through the alternate's converter. The transform reads
// its own input count: tints beyond it are dropped, missing ones are 0.
class TintConverter final : public ColorConverter {
 public:
  TintConverter(int32_t n, TintTransform& transform, ColorConverter& alternate, bool values)
      : n_(n), transform_(transform), alternate_(alternate), values_(values) {}

  void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                   const IntRect& rect) override {
    ForEachPixel(destination, source, rect,
                 [&](uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss) {
                   ConvertPixel(d, ds, s, ss);
                 });
  }
  void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                    ptrdiff_t source_step) override {
    Fixed inputs[kMaxColorComponents] = {};
    const int32_t used = n_ < transform_.InputCount() ? n_ : transform_.InputCount();
    for (int32_t k = 0; k < used; ++k) {
      const uint8_t* at = source + k * source_step;
      if (values_) {
        std::memcpy(&inputs[k], at, sizeof(Fixed));
      } else {
        inputs[k] = ByteToFixed(*at);
      }
    }
    Fixed outputs[kMaxColorComponents] = {};
    transform_.Evaluate(inputs, outputs);
    if (values_) {
      alternate_.ConvertPixel(destination, destination_step,
                              reinterpret_cast<const uint8_t*>(outputs), sizeof(Fixed));
      return;
    }
    uint8_t bytes[kMaxColorComponents];
    for (int32_t k = 0; k < transform_.OutputCount(); ++k) bytes[k] = FixedToByte(outputs[k]);
    alternate_.ConvertPixel(destination, destination_step, bytes, 1);
  }
  void EncodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source, int32_t x0,
                  int32_t x1) override {
    alternate_.EncodeRows(destination, source, x0, x1);
  }
  void EncodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) override {
    alternate_.EncodePixel(destination, destination_step, source, source_step);
  }
  void DecodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source, int32_t x0,
                  int32_t x1) override {
    alternate_.DecodeRows(destination, source, x0, x1);
  }
  void DecodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) override {
    alternate_.DecodePixel(destination, destination_step, source, source_step);
  }

 private:
  int32_t n_;
  TintTransform& transform_;
  ColorConverter& alternate_;
  bool values_;
};

}  // namespace

SeparationColorSpace::SeparationColorSpace(EngineContext& ctx, int32_t n,
                                           CountedHandle<ColorSpace> alternate,
                                           CountedHandle<TintTransform> transform, bool all)
    : ColorSpace(ctx), alternate_(std::move(alternate)), transform_(std::move(transform)),
      all_(all) {
  if (n < 1 || n > kMaxColorComponents) ThrowRuntimeError(ctx, kMalformed);
  const int32_t inputs = transform_->InputCount();
  const int32_t outputs = transform_->OutputCount();
  if (inputs < 1 || inputs > kMaxColorComponents || outputs > kMaxColorComponents ||
      outputs < alternate_->ComponentCount()) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  SetComponentCount(n);
}

ColorConverter* SeparationColorSpace::CreateSampleConverter(ColorSpace& destination,
                                                            int32_t intent, int32_t cache_kind,
                                                            bool split) {
  if (all_) {
    return MakeDirectTintConverter(Context(), destination.ComponentCount(), false,
                                   destination.IsSubtractive());
  }
  ColorConverter* alternate =
      alternate_->CreateSampleConverter(destination, intent, cache_kind, split);
  if (alternate == nullptr) return nullptr;
  return Context().CurrentTask().TransientArena().New<TintConverter>(
      ComponentCount(), *transform_, *alternate, false);
}

ColorConverter* SeparationColorSpace::CreateValueConverter(ColorSpace& destination,
                                                           int32_t intent, int32_t cache_kind,
                                                           bool split) {
  if (all_) {
    return MakeDirectTintConverter(Context(), destination.ComponentCount(), true,
                                   destination.IsSubtractive());
  }
  ColorConverter* alternate =
      alternate_->CreateValueConverter(destination, intent, cache_kind, split);
  if (alternate == nullptr) return nullptr;
  return Context().CurrentTask().TransientArena().New<TintConverter>(
      ComponentCount(), *transform_, *alternate, true);
}

size_t SeparationColorSpace::MemorySize() const {
  size_t size = ColorSpace::MemorySize() + sizeof(*this) - sizeof(ColorSpace);
  if (alternate_->ReferenceCount() == 1) size += alternate_->MemorySize();
  return size;
}

ColorSpaceResolution BuildSeparationSpace(const ColorSpaceRequest& request,
                                          const std::optional<ColorSpaceArrayView>& view) {
  EngineContext& ctx = request.ctx;
  if (!view || view->Count() < 4) ThrowRuntimeError(ctx, kMalformed);
  const bool device_n = view->NameAt(0).NameText() == "DeviceN";
  int32_t n = 1;
  bool all = false;
  if (device_n) {
    const size_t count = view->CountIn(1);
    if (count < 1 || count > static_cast<size_t>(kMaxColorComponents)) {
      ThrowRuntimeError(ctx, kMalformed);
    }
    n = static_cast<int32_t>(count);
    for (int32_t k = 0; k < n; ++k) view->NameIn(1, k);  // every colorant a name
  } else {
    all = view->NameAt(1).NameText() == "All";
  }
  if (request.depth >= kMaxColorSpaceNesting) ThrowRuntimeError(ctx, kMalformed);
  ColorSpaceRequest inner = request;
  inner.depth = request.depth + 1;
  const ColorSpaceRef alternate = CreateColorSpaceFromObject(
      inner, view->Array().At(2), false, false,
      kColorFamilyPattern | kColorFamilyIndexed | kColorFamilySpecial, false);
  if (alternate.family != kColorFamilyBasic || !alternate.space) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  if (request.tint_loader == nullptr) ThrowRuntimeError(ctx, kUnsupported);
  CountedHandle<TintTransform> transform =
      request.tint_loader->LoadTintTransform(view->Array().At(3), n);
  ColorSpaceResolution result;
  result.space = MakeCounted<SeparationColorSpace>(ctx, ctx, n, alternate.space,
                                                   std::move(transform), all);
  result.component_count = n;
  result.initial_color = SharedInitialColor().data();
  return result;
}

}  // namespace scryva
