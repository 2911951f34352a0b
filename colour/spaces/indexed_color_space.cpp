#include "colour/spaces/indexed_color_space.h"

#include <cstring>

#include "colour/device_gamma.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/stream_data.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/error_record.h"
#include "runtime/task.h"

namespace scryva {
namespace {

ByteBuffer CopyPalette(EngineContext& ctx, const ColorSpace& base, int32_t hival,
                       std::span<const uint8_t> lookup) {
  if (hival < 0 || hival > 255) ThrowRuntimeError(ctx, kMalformed);
  const size_t size = static_cast<size_t>(hival + 1) * static_cast<size_t>(base.ComponentCount());
  if (lookup.size() < size) ThrowRuntimeError(ctx, kMalformed);
  ByteBuffer palette(ctx, size);
  if (size != 0) std::memcpy(palette.Data(), lookup.data(), size);
  return palette;
}

// Destination colours of every palette entry, converted once; pixels are looked up. `T` is
// uint8_t for samples and Fixed for values.
template <class T>
class IndexedConverter final : public ColorConverter {
 public:
  IndexedConverter(int32_t hival, int32_t n, T* palette, ColorConverter& base)
      : hival_(hival), n_(n), palette_(palette), base_(base) {}

  void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                   const IntRect& rect) override {
    ForEachPixel(destination, source, rect,
                 [&](uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss) {
                   ConvertPixel(d, ds, s, ss);
                 });
  }
  void ConvertPixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                    ptrdiff_t /*source_step*/) override {
    uint32_t index;
    if constexpr (sizeof(T) == 1) {
      index = *source;
    } else {
      Fixed value;
      std::memcpy(&value, source, sizeof(value));
      index = static_cast<uint32_t>(value >> 16);  // negative ones become huge
    }
    if (index > static_cast<uint32_t>(hival_)) index = static_cast<uint32_t>(hival_);
    const T* entry = palette_ + static_cast<size_t>(index) * static_cast<size_t>(n_);
    for (int32_t k = 0; k < n_; ++k) {
      std::memcpy(destination + k * destination_step, entry + k, sizeof(T));
    }
  }
  void EncodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source, int32_t x0,
                  int32_t x1) override {
    base_.EncodeRows(destination, source, x0, x1);
  }
  void EncodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) override {
    base_.EncodePixel(destination, destination_step, source, source_step);
  }
  void DecodeRows(const PlaneDescriptor& destination, const PlaneDescriptor& source, int32_t x0,
                  int32_t x1) override {
    base_.DecodeRows(destination, source, x0, x1);
  }
  void DecodePixel(uint8_t* destination, ptrdiff_t destination_step, const uint8_t* source,
                   ptrdiff_t source_step) override {
    base_.DecodePixel(destination, destination_step, source, source_step);
  }

 private:
  int32_t hival_;
  int32_t n_;
  T* palette_;
  ColorConverter& base_;
};

template <class T>
ColorConverter* MakeIndexedConverter(EngineContext& ctx, ColorConverter* base, int32_t hival,
                                     const ByteBuffer& palette, int32_t base_count, int32_t n) {
  if (base == nullptr) return nullptr;
  Arena& arena = ctx.CurrentTask().TransientArena();
  const size_t entries = static_cast<size_t>(hival) + 1;
  T* table = static_cast<T*>(arena.TryAllocate(entries * static_cast<size_t>(n) * sizeof(T)));
  T* input = static_cast<T*>(arena.TryAllocate(static_cast<size_t>(base_count) * sizeof(T)));
  if (table == nullptr || input == nullptr) return nullptr;
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t* bytes = palette.Data() + i * static_cast<size_t>(base_count);
    for (int32_t k = 0; k < base_count; ++k) {
      if constexpr (sizeof(T) == 1) {
        input[k] = bytes[k];
      } else {
        input[k] = ByteToFixed(bytes[k]);
      }
    }
    base->ConvertPixel(reinterpret_cast<uint8_t*>(table + i * static_cast<size_t>(n)),
                       sizeof(T), reinterpret_cast<const uint8_t*>(input), sizeof(T));
  }
  return arena.New<IndexedConverter<T>>(hival, n, table, *base);
}

}  // namespace

IndexedColorSpace::IndexedColorSpace(EngineContext& ctx, CountedHandle<ColorSpace> base,
                                     int32_t hival, std::span<const uint8_t> lookup)
    : IndexedColorSpace(ctx, base, hival, CopyPalette(ctx, *base, hival, lookup)) {}

IndexedColorSpace::IndexedColorSpace(EngineContext& ctx, CountedHandle<ColorSpace> base,
                                     int32_t hival, ByteBuffer palette)
    : ColorSpace(ctx), base_(std::move(base)), palette_(std::move(palette)), hival_(hival) {
  if (hival < 0 || hival > 255 ||
      palette_.Size() < static_cast<size_t>(hival + 1) * static_cast<size_t>(base_->ComponentCount())) {
    ThrowRuntimeError(ctx, kMalformed);
  }
  SetComponentCount(1);
}

CountedHandle<IndexedColorSpace> IndexedColorSpace::FromStream(EngineContext& ctx,
                                                               CountedHandle<ColorSpace> base,
                                                               int32_t hival,
                                                               const PdfObject& stream) {
  ByteBuffer palette = ReadIndexedLookupTable(stream, hival, base->ComponentCount());
  return MakeCounted<IndexedColorSpace>(ctx, ctx, std::move(base), hival, std::move(palette));
}

ColorConverter* IndexedColorSpace::CreateSampleConverter(ColorSpace& destination, int32_t intent,
                                                         int32_t cache_kind, bool split) {
  return MakeIndexedConverter<uint8_t>(
      Context(), base_->CreateSampleConverter(destination, intent, cache_kind, split), hival_,
      palette_, base_->ComponentCount(), destination.ComponentCount());
}

ColorConverter* IndexedColorSpace::CreateValueConverter(ColorSpace& destination, int32_t intent,
                                                        int32_t cache_kind, bool split) {
  return MakeIndexedConverter<Fixed>(
      Context(), base_->CreateValueConverter(destination, intent, cache_kind, split), hival_,
      palette_, base_->ComponentCount(), destination.ComponentCount());
}

size_t IndexedColorSpace::MemorySize() const {
  size_t size = ColorSpace::MemorySize() + sizeof(*this) - sizeof(ColorSpace) + palette_.Size();
  if (base_->ReferenceCount() == 1) size += base_->MemorySize();
  return size;
}

}  // namespace scryva
