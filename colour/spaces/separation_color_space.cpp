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

// What every tint converter forwards to the alternate space's converter.
class TintConverterBase : public ColorConverter {
 public:
  explicit TintConverterBase(ColorConverter& alternate) : alternate_(alternate) {}

  void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                   const IntRect& rect) final {
    ForEachPixel(destination, source, rect,
                 [&](uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss) {
                   ConvertPixel(d, ds, s, ss);
                 });
  }
  void EncodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source, int32_t x0,
                  int32_t x1) final {
    alternate_.EncodeRows(destination, source, x0, x1);
  }
  void EncodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) final {
    alternate_.EncodePixel(destination, destination_step, source, source_step);
  }
  void DecodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source, int32_t x0,
                  int32_t x1) final {
    alternate_.DecodeRows(destination, source, x0, x1);
  }
  void DecodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) final {
    alternate_.DecodePixel(destination, destination_step, source, source_step);
  }

 protected:
  ColorConverter& alternate_;
};

// Value form: 16.16 tints through the transform, then through the alternate's converter. The
// transform reads its own input count: tints beyond it are dropped, missing ones are 0.
class TintValueConverter final : public TintConverterBase {
 public:
  TintValueConverter(int32_t n, TintTransform& transform, ColorConverter& alternate)
      : TintConverterBase(alternate), n_(n), transform_(transform) {}

  void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                    ptrdiff_t source_step) override {
    Fixed inputs[kMaxColorComponents] = {};
    const int32_t used = n_ < transform_.InputCount() ? n_ : transform_.InputCount();
    for (int32_t k = 0; k < used; ++k) {
      std::memcpy(&inputs[k], source + k * source_step, sizeof(Fixed));
    }
    Fixed outputs[kMaxColorComponents] = {};
    transform_.Evaluate(inputs, outputs);
    alternate_.ConvertPixel(destination, destination_step,
                            reinterpret_cast<const uint8_t*>(outputs), sizeof(Fixed));
  }

 private:
  int32_t n_;
  TintTransform& transform_;
};

// Sample form. Image samples repeat, and a transform (a calculator program, a sampled
// table) costs far more than a lookup, so results are remembered: a one-component space
// keeps a 256-entry table filled as values first occur, a DeviceN space a direct-mapped
// cache keyed by the tints. Each remembered colour is the one the plain path computes.
class TintSampleConverter final : public TintConverterBase {
 public:
  TintSampleConverter(int32_t n, int32_t destination_count, TintTransform& transform,
                      ColorConverter& alternate, Arena& arena)
      : TintConverterBase(alternate), n_(n), count_(destination_count), transform_(transform) {
    if (count_ > kMaxColorComponents) return;  // no output space is that wide; plain path
    if (n_ == 1) {
      table_ = static_cast<uint8_t*>(arena.Allocate(256 * static_cast<size_t>(count_)));
      filled_ = static_cast<bool*>(arena.Allocate(256));
      std::memset(filled_, 0, 256);
    } else {
      slots_ = static_cast<KeySlot*>(arena.Allocate(kKeySlots * sizeof(KeySlot)));
      for (size_t i = 0; i < kKeySlots; ++i) slots_[i].used = false;
    }
  }

  void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                    ptrdiff_t source_step) override {
    const uint8_t* colour;
    if (table_ != nullptr) {
      const uint8_t tint = *source;
      colour = table_ + static_cast<size_t>(tint) * static_cast<size_t>(count_);
      if (!filled_[tint]) {
        Compute(const_cast<uint8_t*>(colour), 1, source, source_step);
        filled_[tint] = true;
      }
    } else if (slots_ != nullptr) {
      uint8_t key[kMaxColorComponents];
      uint32_t hash = 2166136261u;
      for (int32_t k = 0; k < n_; ++k) {
        key[k] = source[k * source_step];
        hash = (hash ^ key[k]) * 16777619u;
      }
      KeySlot& slot = slots_[(hash ^ (hash >> 16)) & (kKeySlots - 1)];
      const size_t key_size = static_cast<size_t>(n_);
      if (!slot.used || std::memcmp(slot.key, key, key_size) != 0) {
        Compute(slot.colour, 1, source, source_step);
        std::memcpy(slot.key, key, key_size);
        slot.used = true;
      }
      colour = slot.colour;
    } else {
      Compute(destination, destination_step, source, source_step);
      return;
    }
    for (int32_t k = 0; k < count_; ++k) destination[k * destination_step] = colour[k];
  }

 private:
  static constexpr size_t kKeySlots = 256;
  struct KeySlot {
    bool used;
    uint8_t key[kMaxColorComponents];
    uint8_t colour[kMaxColorComponents];
  };

  // The plain path: the transform's byte form from a buffer of its own input count, then the
  // alternate's converter.
  void Compute(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
               ptrdiff_t source_step) {
    uint8_t inputs[kMaxColorComponents] = {};
    const int32_t used = n_ < transform_.InputCount() ? n_ : transform_.InputCount();
    for (int32_t k = 0; k < used; ++k) inputs[k] = source[k * source_step];
    uint8_t outputs[kMaxColorComponents] = {};
    transform_.EvaluateSamples(inputs, outputs);
    alternate_.ConvertPixel(destination, destination_step, outputs, 1);
  }

  int32_t n_;
  int32_t count_;
  TintTransform& transform_;
  uint8_t* table_ = nullptr;
  bool* filled_ = nullptr;
  KeySlot* slots_ = nullptr;
};

}  // namespace

SeparationColorSpace::SeparationColorSpace(EngineContext& ctx, int32_t n,
                                           CountedHandle<ColorSpace> alternate,
                                           CountedHandle<TintTransform> transform, bool all)
    : ColorSpace(ctx), alternate_(std::move(alternate)), transform_(std::move(transform)),
      all_(all) {
  if (n < 1 || n > kMaxColorComponents) ThrowRuntimeError(ctx, kMalformed);
  SetComponentCount(n);
  if (!transform_) {
    if (!all_) ThrowRuntimeError(ctx, kMalformed);
    return;  // "All" converts directly
  }
  const int32_t inputs = transform_->InputCount();
  const int32_t outputs = transform_->OutputCount();
  if (inputs < 1 || inputs > kMaxColorComponents || outputs > kMaxColorComponents ||
      outputs < alternate_->ComponentCount()) {
    ThrowRuntimeError(ctx, kMalformed);
  }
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
  Arena& arena = Context().CurrentTask().TransientArena();
  return arena.New<TintSampleConverter>(ComponentCount(), destination.ComponentCount(),
                                        *transform_, *alternate, arena);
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
  return Context().CurrentTask().TransientArena().New<TintValueConverter>(
      ComponentCount(), *transform_, *alternate);
}

size_t SeparationColorSpace::MemorySize() const {
  size_t size = ColorSpace::MemorySize() + sizeof(*this) - sizeof(ColorSpace);
  if (alternate_->ReferenceCount() == 1) size += alternate_->MemorySize();
  if (transform_ && transform_->ReferenceCount() == 1) size += transform_->MemorySize();
  return size;
}

ColorSpaceResolution BuildSeparationSpace(const ColorSpaceRequest& request,
                                          const std::optional<ColorSpaceArrayView>& view,
                                          int32_t flags) {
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
    all = n == 1 && view->NameIn(1, 0).NameText() == "All";
  } else {
    all = view->NameAt(1).NameText() == "All";
  }
  if (request.depth >= kMaxColorSpaceNesting) ThrowRuntimeError(ctx, kMalformed);
  ColorSpaceRequest inner = request;
  inner.depth = request.depth + 1;
  const ColorSpaceRef alternate = CreateColorSpaceFromObject(
      inner, view->Array().At(2), false, false,
      kColorFamilyPattern | kColorFamilyIndexed | kColorFamilySpecial,
      (flags & kResolveSixteenBit) != 0);
  if (alternate.family != kColorFamilyBasic || !alternate.space) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  // The colorant All paints its tint into every component: its transform is never read,
  // so a malformed one does not matter.
  CountedHandle<TintTransform> transform;
  if (!all) {
    TintTransformLoader* loader =
        request.tint_loader != nullptr ? request.tint_loader : request.colors.tint_loader;
    if (loader == nullptr) ThrowRuntimeError(ctx, kUnsupported);
    transform = loader->LoadTintTransform(view->Array().At(3), n);
  }
  ColorSpaceResolution result;
  result.space = MakeCounted<SeparationColorSpace>(ctx, ctx, n, alternate.space,
                                                   std::move(transform), all);
  result.component_count = n;
  result.initial_color = SharedInitialColor().data();
  return result;
}

}  // namespace scryva
