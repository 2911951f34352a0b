// Fuzzes drawing an image: any record (sizes up to 2^31 - 1, any bits, components, flags and
// Decode array), short sample data, any matrix and tile period, unpacked, reduced and drawn
// over the white page. Nothing crashes, hangs, reads outside a buffer or trips a sanitizer.
//
// Input: width and height (4 bytes each, little-endian), bits, components, flags (bit 0 raw,
// bit 1 inverted, bit 2 a Decode array, bit 3 colour-key mask), reduction level, the six
// matrix entries (4 bytes each, 16.16), two tile periods (1 byte each), then Decode pairs
// (2 bytes each, 8.8) when flagged, then the packed rows.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/blend_formulas.h"
#include "raster/device_output.h"
#include "raster/group_painter.h"
#include "raster/image_paint_source.h"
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

class FuzzRgbSpace final : public ColorSpace {
 public:
  explicit FuzzRgbSpace(EngineContext& ctx) : ColorSpace(ctx) { SetComponentCount(3); }
  bool Equals(const ColorSpace& other) const override { return &other == this; }
  ColorConverter* CreateSampleConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }
  ColorConverter* CreateValueConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }
};

int32_t ReadInt(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

constexpr size_t kHeader = 4 + 4 + 4 + 24 + 2;
// Unpacked images above this many bytes are not drawn (the record is still checked and mapped).
constexpr int64_t kMaxUnpacked = int64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader || size > 65536) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  ImageRecord image;
  image.width = ReadInt(data);
  image.height = ReadInt(data + 4);
  image.bits_per_component = data[8] % 20;
  image.components = data[9] % 6;
  image.raw_samples = (data[10] & 1) != 0;
  image.inverted_samples = (data[10] & 2) != 0;
  const int32_t level = data[11] % 18;
  const FixedMatrix matrix{ReadInt(data + 12), ReadInt(data + 16), ReadInt(data + 20),
                           ReadInt(data + 24), ReadInt(data + 28), ReadInt(data + 32)};
  const ImageWrap wrap{static_cast<int8_t>(data[36]), static_cast<int8_t>(data[37])};
  size_t at = kHeader;
  std::vector<Fixed> decode;
  if ((data[10] & 4) != 0) {
    const size_t pairs = std::min<size_t>(data[9] % 8, (size - at) / 4);
    for (size_t i = 0; i < pairs * 2; ++i, at += 2) {
      decode.push_back(static_cast<int16_t>(data[at] | data[at + 1] << 8) * 256);
    }
    image.decode = decode;
  }
  std::vector<int32_t> key(12, 0);
  if ((data[10] & 8) != 0) {
    image.mask_kind = kImageMaskColorKey;
    image.color_key = std::span(key).first(data[11] % 12);
  }
  const std::span<const uint8_t> packed(data + at, size - at);

  // Mapping any size and matrix never fails loudly.
  ImageMapping mapping;
  (void)MapImageToDevice(matrix, image.width, image.height, mapping);
  (void)ImagePixelMatrix(matrix, image.width, image.height);
  if (CheckImageRecord(image) != 0) return 0;
  const int64_t row_bytes =
      ImagePackedRowBytes(image.width, image.bits_per_component, image.components);
  const int64_t samples = int64_t{image.width} * image.components;
  if (samples * image.height > kMaxUnpacked) return 0;
  // Rows that the data does not hold are left out.
  const int32_t rows = static_cast<int32_t>(
      std::min<int64_t>(image.height, static_cast<int64_t>(packed.size()) / row_bytes));
  if (rows == 0) return 0;
  std::vector<uint8_t> unpacked(static_cast<size_t>(samples * rows));
  for (int32_t y = 0; y < rows; ++y) {
    if (!UnpackImageRow(image, packed.subspan(static_cast<size_t>(y * row_bytes)),
                        std::span(unpacked).subspan(static_cast<size_t>(y * samples)))) {
      __builtin_trap();
    }
  }
  ImageSamples samples_view{unpacked, samples, image.width, rows, image.components};
  std::vector<uint8_t> reduced(static_cast<size_t>(
      int64_t{ReducedImageSize(image.width, level)} * ReducedImageSize(rows, level) *
      image.components));
  (void)BoxReduceImage(samples_view, level, reduced);
  if (image.components != 3) return 0;

  MemoryBitmap bitmap(kRasterBgrx32, 24, 24);
  CountedHandle<FuzzRgbSpace> space = MakeCounted<FuzzRgbSpace>(ctx, ctx);
  Arena& arena = ctx.CurrentTask().TransientArena();
  {
    ArenaCheckpoint checkpoint(arena);
    TryRun(ctx, [&] {
      const PaintExtent extent = MakePaintExtent({0, 0, 24, 24});
      GroupPainter* page = CreatePageGroupPainter(ctx, extent, *space);
      if (ImagePaintSource* source =
              CreateImagePaintSource(ctx, extent, samples_view, matrix, wrap)) {
        CompositePaintInto(ctx, *page, extent, *source, kBlendNormal);
      }
      DrawBufferToTarget(bitmap.Target(), ctx, {}, extent, nullptr, {},
                         *page->ResultSource(extent), 0);
    });
  }
  return 0;
}
