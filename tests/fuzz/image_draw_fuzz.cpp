// Fuzzes drawing an image the way a page does: any record (sizes up to 2^31 - 1, any bits,
// components, flags, Decode and colour-key arrays), short sample data, any matrix, clip, tile
// period and filter mode, planned, pulled through the pipeline (crop, key mask, unpacking,
// conversion, averaging) and drawn over a small page. Nothing crashes, hangs, reads outside a
// buffer or trips a sanitizer; unusable input ends in an engine error or draws nothing.
//
// Input: width and height (4 bytes each, little-endian), bits, components, flags (bit 0 raw,
// bit 1 inverted, bit 2 a Decode array, bit 3 colour-key mask, bit 4 Indexed space, bit 5 soft
// mask, bit 6 tiled, bit 7 nearest), filter mode and variant (1 byte), the six matrix entries
// (4 bytes each, 16.16), the clip (4 x 1 byte), then Decode pairs (2 bytes each, 8.8) when
// flagged, colour-key ranges (12 x 1 byte) when flagged, then the packed rows.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/blend_formulas.h"
#include "raster/device_output.h"
#include "raster/group_painter.h"
#include "raster/image_paint_source.h"
#include "raster/image_pipeline.h"
#include "raster/image_plan.h"
#include "raster/image_samples.h"
#include "raster/image_sampling.h"
#include "raster/memory_bitmap.h"
#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

// Copies the first component into every output component: enough to run every conversion
// path with any channel counts.
class SpreadConverter final : public ColorConverter {
 public:
  SpreadConverter(int32_t in, int32_t out) : in_(in), out_(out) {}
  void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                   const IntRect& rect) override {
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
      for (int32_t x = rect.x0; x < rect.x1; ++x) {
        ConvertPixel(PlanePixelAddress(destination, x, y), destination.steps->component_step,
                     PlanePixelAddress(source, x, y), source.steps->component_step);
      }
    }
  }
  void ConvertPixel(uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss) override {
    for (int32_t k = 0; k < out_; ++k) d[k * ds] = s[std::min(k, in_ - 1) * ss];
  }
  void EncodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
  void EncodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}
  void DecodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
  void DecodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}

 private:
  int32_t in_, out_;
};

class FuzzSpace final : public ColorSpace {
 public:
  FuzzSpace(EngineContext& ctx, int32_t components, bool indexed)
      : ColorSpace(ctx), indexed_(indexed) {
    SetComponentCount(components);
  }
  bool Equals(const ColorSpace& other) const override { return &other == this; }
  bool IsIndexed() const override { return indexed_; }
  ColorConverter* CreateSampleConverter(ColorSpace& destination, int32_t, int32_t,
                                        bool) override {
    return Context().CurrentTask().TransientArena().New<SpreadConverter>(
        std::max(ComponentCount(), 1), destination.ComponentCount());
  }
  ColorConverter* CreateValueConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }

 private:
  bool indexed_;
};

int32_t ReadInt(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

constexpr size_t kHeader = 4 + 4 + 4 + 24 + 4;
constexpr int32_t kPage = 24;
// Pipelines that would read or write more than this are only planned.
constexpr int64_t kMaxWork = int64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader || size > 65536) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  const uint8_t flags = data[10];
  ImageRecord image;
  image.width = ReadInt(data);
  image.height = ReadInt(data + 4);
  image.bits_per_component = data[8] % 20;
  image.components = data[9] % 6;
  image.raw_samples = (flags & 1) != 0;
  image.inverted_samples = (flags & 2) != 0;
  image.mask_kind = (flags & 32) != 0 ? kImageMaskSoft : kImageMaskNone;
  const ImageFilter filter{(flags & 128) != 0, data[11] % 12, data[11] / 12 % 6};
  const FixedMatrix matrix{ReadInt(data + 12), ReadInt(data + 16), ReadInt(data + 20),
                           ReadInt(data + 24), ReadInt(data + 28), ReadInt(data + 32)};
  const IntRect clip{data[36] % kPage, data[37] % kPage, data[38] % (kPage + 1),
                     data[39] % (kPage + 1)};
  size_t at = kHeader;
  std::vector<Fixed> decode;
  if ((flags & 4) != 0) {
    const size_t pairs = std::min<size_t>(data[9] % 8, (size - at) / 4);
    for (size_t i = 0; i < pairs * 2; ++i, at += 2) {
      decode.push_back(static_cast<int16_t>(data[at] | data[at + 1] << 8) * 256);
    }
    image.decode = decode;
  }
  std::vector<int32_t> key;
  if ((flags & 8) != 0 && size - at >= 12) {
    image.mask_kind = kImageMaskColorKey;
    for (size_t i = 0; i < 12; ++i) key.push_back(data[at + i] * (data[at + i] & 1 ? 257 : 1));
    key.resize(data[11] % 13);
    image.color_key = key;
    at += 12;
  }
  const std::span<const uint8_t> packed(data + at, size - at);

  // Mapping any size and matrix never fails loudly.
  ImageMapping mapping;
  (void)MapImageToDevice(matrix, image.width, image.height, mapping);
  (void)ImagePixelMatrix(matrix, image.width, image.height);
  const ImageDrawPlan plan = PlanImageDraw(image, nullptr, clip, matrix);
  if (plan.empty) return 0;
  const int64_t crop_area = int64_t{plan.source.x1 - plan.source.x0} * plan.source.y1;
  if (crop_area * std::max(image.components, 3) > kMaxWork) return 0;

  CountedHandle<FuzzSpace> space =
      MakeCounted<FuzzSpace>(ctx, ctx, std::max(image.components, 1), (flags & 16) != 0);
  CountedHandle<FuzzSpace> page_space = MakeCounted<FuzzSpace>(ctx, ctx, 3, false);
  image.color_space = space.Get();
  MemoryBitmap bitmap(kRasterBgrx32, kPage, kPage);
  Arena& arena = ctx.CurrentTask().TransientArena();
  {
    ArenaCheckpoint checkpoint(arena);
    TryRun(ctx, [&] {
      const PaintExtent page_extent = MakePaintExtent({0, 0, kPage, kPage});
      GroupPainter* page = CreatePageGroupPainter(ctx, page_extent, *page_space);
      MemoryRowReader rows(packed, ImagePackedRowBytes(plan.width, image.bits_per_component,
                                                       image.components));
      const ImageSamples samples = RunImagePipeline(ctx, image, rows, plan, page_space.Get(), 0);
      if (!ImageSamplesValid(samples)) __builtin_trap();
      const ImageWrap wrap = (flags & 64) != 0
                                 ? ImageWrap{static_cast<int8_t>(data[36]), static_cast<int8_t>(data[37])}
                                 : ImageWrap{};
      if (!RectIsEmpty(clip)) {
        const PaintExtent extent = MakePaintExtent(clip);
        const ImagePaintKind kind =
            samples.channels == 1 ? ImagePaintKind::kMask : ImagePaintKind::kColour;
        if (ImagePaintSource* source = CreateImagePaintSource(ctx, extent, samples, plan.mapping,
                                                              wrap, filter, kind)) {
          if (kind == ImagePaintKind::kColour && samples.channels == 3) {
            CompositePaintInto(ctx, *page, extent, *source, kBlendNormal);
          } else {
            // Rows of any other channel count are sampled without compositing.
            source->SetRow(extent.rect.y0);
            for (int32_t y = extent.rect.y0 + 1; y < extent.rect.y1; ++y) source->NextRow();
          }
        }
      }
      DrawBufferToTarget(bitmap.Target(), ctx, {}, page_extent, nullptr, {},
                         *page->ResultSource(page_extent), 0);
    });
  }
  return 0;
}
