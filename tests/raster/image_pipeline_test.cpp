#include "raster/image_pipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "raster/color_space.h"
#include "raster/image_samples.h"
#include "runtime/arena.h"
#include "runtime/error_record.h"
#include "runtime/task.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(std::lround(v * 65536.0)); }

// An Indexed space over RGB: its raw samples are palette indices.
class IndexedDouble final : public ColorSpace {
 public:
  IndexedDouble(EngineContext& ctx, std::vector<uint8_t> palette)
      : ColorSpace(ctx), palette_(std::move(palette)) {
    SetComponentCount(1);
  }
  bool Equals(const ColorSpace& other) const override { return &other == this; }
  bool IsIndexed() const override { return true; }
  ColorConverter* CreateSampleConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return Context().CurrentTask().TransientArena().New<Lookup>(palette_);
  }
  ColorConverter* CreateValueConverter(ColorSpace&, int32_t, int32_t, bool) override {
    return nullptr;
  }

 private:
  class Lookup final : public ColorConverter {
   public:
    explicit Lookup(const std::vector<uint8_t>& palette) : palette_(palette) {}
    void ConvertRect(const PlaneDescriptor& destination, const PlaneDescriptor& source,
                     const IntRect& rect) override {
      for (int32_t y = rect.y0; y < rect.y1; ++y) {
        for (int32_t x = rect.x0; x < rect.x1; ++x) {
          ConvertPixel(PlanePixelAddress(destination, x, y), destination.steps->component_step,
                       PlanePixelAddress(source, x, y), source.steps->component_step);
        }
      }
    }
    void ConvertPixel(uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t) override {
      const size_t index = std::min<size_t>(*s, palette_.size() / 3 - 1);
      for (int k = 0; k < 3; ++k) d[k * ds] = palette_[index * 3 + static_cast<size_t>(k)];
    }
    void EncodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
    void EncodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}
    void DecodeRows(const PlaneDescriptor&, const PlaneDescriptor&, int32_t, int32_t) override {}
    void DecodePixel(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t) override {}

   private:
    const std::vector<uint8_t>& palette_;
  };
  std::vector<uint8_t> palette_;
};

// The samples' rows one after the other (rows read in place lie the image's rows apart).
std::vector<uint8_t> PackedSamples(const ImageSamples& samples) {
  std::vector<uint8_t> out;
  const size_t row = static_cast<size_t>(samples.width) * static_cast<size_t>(samples.channels);
  for (int32_t y = 0; y < samples.height; ++y) {
    const auto first = samples.data.begin() + static_cast<ptrdiff_t>(y * samples.row_bytes);
    out.insert(out.end(), first, first + static_cast<ptrdiff_t>(row));
  }
  return out;
}

// Rows from memory that the pipeline cannot read in place: the plain path, row by row.
class RowByRowReader final : public PackedRowReader {
 public:
  RowByRowReader(std::span<const uint8_t> data, int64_t row_bytes) : rows_(data, row_bytes) {}
  std::span<const uint8_t> NextRow() override { return rows_.NextRow(); }

 private:
  MemoryRowReader rows_;
};

class ImagePipelineTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }

  // Plans the image at `scale` device pixels per image pixel over a large clip and runs the
  // pipeline over `packed`; the samples are copied out.
  std::vector<uint8_t> Run(const ImageRecord& image, const std::vector<uint8_t>& packed,
                           double scale, ColorSpace* destination, int32_t* channels = nullptr,
                           int32_t* width = nullptr, const IntRect& clip = {0, 0, 4000, 4000}) {
    std::vector<uint8_t> out;
    testing::RunInEngine(ctx(), [&] {
      ArenaCheckpoint checkpoint(ctx().CurrentTask().TransientArena());
      const FixedMatrix m{F(image.width * scale), 0, 0, F(image.height * scale), 0, 0};
      const ImageDrawPlan plan = PlanImageDraw(image, nullptr, clip, m);
      ASSERT_FALSE(plan.empty);
      MemoryRowReader rows(packed,
                           ImagePackedRowBytes(image.width, image.bits_per_component,
                                               image.components));
      const ImageSamples samples = RunImagePipeline(ctx(), image, rows, plan, destination, 0);
      out = PackedSamples(samples);
      if (channels != nullptr) *channels = samples.channels;
      if (width != nullptr) *width = samples.width;
    });
    return out;
  }

  testing::TestEngine engine;
  CountedHandle<testing::DeviceColorSpaceDouble> rgb =
      MakeCounted<testing::DeviceColorSpaceDouble>(engine.Context(), engine.Context(),
                                                   testing::DeviceFamily::kRgb);
  CountedHandle<testing::DeviceColorSpaceDouble> cmyk =
      MakeCounted<testing::DeviceColorSpaceDouble>(engine.Context(), engine.Context(),
                                                   testing::DeviceFamily::kCmyk);
};

ImageRecord Record(int32_t width, int32_t height, int32_t bits, int32_t components) {
  ImageRecord image;
  image.width = width;
  image.height = height;
  image.bits_per_component = bits;
  image.components = components;
  return image;
}

TEST_F(ImagePipelineTest, SamplesUnpackDecodeAndMask) {
  // 1-bit with Decode [1 0]: folded into unpacking, applied once.
  const Fixed inverted[] = {kFixedOne, 0};
  ImageRecord one_bit = Record(4, 1, 1, 1);
  one_bit.decode = inverted;
  one_bit.inverted_samples = true;
  EXPECT_EQ(Run(one_bit, {0xA0}, 1, nullptr), (std::vector<uint8_t>{0, 255, 0, 255}));
  // 4-bit of width 3: the pad nibble is not a sample.
  EXPECT_EQ(Run(Record(3, 1, 4, 1), {0x0F, 0x80}, 1, nullptr),
            (std::vector<uint8_t>{0, 255, 136}));
  // 16 bits keep the high byte.
  EXPECT_EQ(Run(Record(2, 1, 16, 1), {0x12, 0xFF, 0xAB, 0x01}, 1, nullptr),
            (std::vector<uint8_t>{0x12, 0xAB}));
  // Colour key [0 0 255 255 0 0]: pure green is masked out, everything else paints.
  const int32_t green_key[] = {0, 0, 255, 255, 0, 0};
  ImageRecord keyed = Record(4, 1, 8, 3);
  keyed.mask_kind = kImageMaskColorKey;
  keyed.color_key = green_key;
  keyed.color_space = rgb.Get();
  int32_t channels = 0;
  EXPECT_EQ(Run(keyed, {0, 255, 0, 0, 254, 0, 255, 255, 255, 1, 255, 0}, 1, cmyk.Get(),
                &channels),
            (std::vector<uint8_t>{0, 255, 255, 255}));
  EXPECT_EQ(channels, 1);
  // A 2-bit key compares the stored samples: 1 and 2 are inside [1 2].
  const int32_t two_bit_key[] = {1, 2};
  ImageRecord keyed2 = Record(4, 1, 2, 1);
  keyed2.mask_kind = kImageMaskColorKey;
  keyed2.color_key = two_bit_key;
  EXPECT_EQ(Run(keyed2, {0x1B}, 1, nullptr), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(ImagePipelineTest, ConversionAndAveraging) {
  // Width 5 averaged by 2 (scale 0.4): three columns, the third the fifth pixel alone.
  int32_t width = 0;
  EXPECT_EQ(Run(Record(5, 2, 8, 1), {10, 20, 30, 50, 90, 30, 40, 50, 70, 110}, 0.4, nullptr,
                nullptr, &width),
            (std::vector<uint8_t>{25, 50, 100}));
  EXPECT_EQ(width, 3);
  // Indexed is converted before averaging: a checker of black and white indices averages to
  // grey, never to a palette entry of the averaged index.
  CountedHandle<IndexedDouble> indexed = MakeCounted<IndexedDouble>(
      ctx(), ctx(), std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 0, 0});
  ImageRecord checker = Record(4, 4, 1, 1);
  checker.raw_samples = true;
  checker.color_space = indexed.Get();
  const std::vector<uint8_t> pixels = Run(checker, {0xA0, 0x50, 0xA0, 0x50}, 0.25, rgb.Get());
  EXPECT_EQ(pixels, (std::vector<uint8_t>{128, 128, 128}));
  // Device spaces convert after averaging (on the reduced image): CMYK cyan and white average
  // to half cyan, then become RGB.
  ImageRecord cmyk_image = Record(2, 1, 8, 4);
  cmyk_image.color_space = cmyk.Get();
  EXPECT_EQ(Run(cmyk_image, {255, 0, 0, 0, 0, 0, 0, 0}, 0.5, rgb.Get()),
            (std::vector<uint8_t>{127, 255, 255}));
  // A soft-masked image stays in its own space.
  cmyk_image.mask_kind = kImageMaskSoft;
  int32_t channels = 0;
  Run(cmyk_image, {255, 0, 0, 0, 0, 0, 0, 0}, 1, rgb.Get(), &channels);
  EXPECT_EQ(channels, 4);
}

TEST_F(ImagePipelineTest, CropsEqualTheWholeImageAndShortDataReadsZero) {
  // 64 x 64 gray at 3 device pixels a pixel, clipped to a corner; every pixel of the crop is
  // the same pixel of the whole image.
  std::vector<uint8_t> packed(64 * 64);
  for (size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<uint8_t>(i * 7 + i / 64);
  const ImageRecord image = Record(64, 64, 8, 1);
  int32_t width = 0;
  const std::vector<uint8_t> crop = Run(image, packed, 3, nullptr, nullptr, &width,
                                        {150, 150, 160, 160});
  ASSERT_LT(width, 64);
  testing::RunInEngine(ctx(), [&] {
    const ImageDrawPlan plan = PlanImageDraw(image, nullptr, {150, 150, 160, 160},
                                             {F(192), 0, 0, F(192), 0, 0});
    const IntRect& s = plan.source;
    ASSERT_EQ(s.x1 - s.x0, width);
    for (int32_t y = s.y0; y < s.y1; ++y) {
      for (int32_t x = s.x0; x < s.x1; ++x) {
        ASSERT_EQ(crop[static_cast<size_t>((y - s.y0) * width + x - s.x0)],
                  packed[static_cast<size_t>(y * 64 + x)]);
      }
    }
  });
  // Two rows of three given of four: the rest reads as zero.
  EXPECT_EQ(Run(Record(3, 4, 8, 1), {1, 2, 3, 4, 5}, 1, nullptr),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0}));
  // Unusable plans and records raise code 2.
  auto run_empty_plan = [&] {
    MemoryRowReader rows({}, 1);
    RunImagePipeline(ctx(), Record(3, 3, 8, 1), rows, ImageDrawPlan{}, nullptr, 0);
  };
  EXPECT_ENGINE_ERROR(ctx(), run_empty_plan(), kRuntimeDomain, kMalformed);
}

TEST_F(ImagePipelineTest, WideImageCropSamplesTheSamePixels) {
  // 40,000 x 100 drawn 30,000 device pixels wide and moved left by 20,000: the clip sees
  // image columns near 26,700 only; sampled through the crop's mapping, every device pixel
  // shows the pixel its centre falls in.
  const int32_t width = 40000, height = 100;
  std::vector<uint8_t> packed(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      packed[static_cast<size_t>(y) * width + static_cast<size_t>(x)] =
          static_cast<uint8_t>(x / 3 + 5 * y);
    }
  }
  const ImageRecord image = Record(width, height, 8, 1);
  // Moved by fractions of a pixel so that no centre falls on a pixel boundary (a tie).
  const FixedMatrix m{F(30000), 0, 0, F(-75), F(-20000.3), F(75.2)};
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(ctx().CurrentTask().TransientArena());
    const IntRect clip{0, 0, 100, 75};
    const ImageDrawPlan plan = PlanImageDraw(image, nullptr, clip, m);
    ASSERT_FALSE(plan.empty);
    EXPECT_LT(plan.source.x1 - plan.source.x0, 300);
    MemoryRowReader rows(packed, width);
    const ImageSamples samples = RunImagePipeline(ctx(), image, rows, plan, nullptr, 0);
    for (int32_t y = 0; y < 75; ++y) {
      std::vector<uint8_t> colour(100), coverage(100);
      SampleNearestRow(samples, plan.mapping, {}, 0, y, 100, colour, coverage);
      for (int32_t x = 0; x < 100; ++x) {
        const int64_t u = static_cast<int64_t>(std::floor((x + 0.5 + 20000.3) * 4 / 3));
        const int64_t v = static_cast<int64_t>(std::floor((y + 0.5 - 0.2) * 4 / 3));
        ASSERT_EQ(colour[static_cast<size_t>(x)], packed[static_cast<size_t>(v * width + u)])
            << x << "," << y;
        ASSERT_EQ(coverage[static_cast<size_t>(x)], 255);
      }
    }
  });
}

TEST_F(ImagePipelineTest, OneBitRowsAverageFromPackedBitsAsUnpacked) {
  // One-bit grey rows are averaged by counting their set bits; each must give the bytes that
  // the same samples unpacked to bytes (an 8-bit twin of the image) give through the plain
  // averager: every level, widths with partial blocks and padding bits set, Decode arrays,
  // crops and rows missing at the end.
  const Fixed inverted[] = {kFixedOne, 0};
  const Fixed narrowed[] = {F(0.2), F(0.7)};
  struct Case {
    int32_t width, height;
    double scale;
    std::span<const Fixed> decode;
    IntRect clip;
    size_t given_rows;  // rows of data supplied; the rest read as zero bytes
  };
  const Case cases[] = {
      {37, 9, 0.4, {}, {0, 0, 4000, 4000}, 9},
      {203, 70, 0.2, inverted, {0, 0, 4000, 4000}, 70},
      {203, 70, 0.1, narrowed, {0, 0, 4000, 4000}, 70},
      {1000, 90, 0.05, {}, {0, 0, 4000, 4000}, 60},
      {2011, 130, 0.02, inverted, {0, 0, 4000, 4000}, 130},
      {4000, 64, 0.045, {}, {40, 0, 60, 10}, 64},
  };
  for (const Case& c : cases) {
    ImageRecord bits = Record(c.width, c.height, 1, 1);
    bits.decode = c.decode;
    bits.inverted_samples = c.decode.data() == inverted;
    const int64_t row_bytes = ImagePackedRowBytes(c.width, 1, 1);
    std::vector<uint8_t> packed(static_cast<size_t>(row_bytes) * c.given_rows);
    uint32_t seed = 12345u + static_cast<uint32_t>(c.width);
    for (uint8_t& b : packed) {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<uint8_t>(seed >> 16);
    }
    // The twin: each row unpacked through the same record, rows missing as the bits read.
    std::vector<uint8_t> bytes(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    testing::RunInEngine(ctx(), [&] {
      std::vector<uint8_t> zero_row(static_cast<size_t>(row_bytes), 0);
      for (int32_t y = 0; y < c.height; ++y) {
        const uint8_t* row = static_cast<size_t>(y) < c.given_rows
                                 ? packed.data() + static_cast<size_t>(y) * row_bytes
                                 : zero_row.data();
        ASSERT_TRUE(UnpackImageRow(bits, {row, static_cast<size_t>(row_bytes)},
                                   {bytes.data() + static_cast<size_t>(y) * c.width,
                                    static_cast<size_t>(c.width)}));
      }
    });
    int32_t width = 0, twin_width = 0;
    const std::vector<uint8_t> counted =
        Run(bits, packed, c.scale, nullptr, nullptr, &width, c.clip);
    const std::vector<uint8_t> plain = Run(Record(c.width, c.height, 8, 1), bytes, c.scale,
                                           nullptr, nullptr, &twin_width, c.clip);
    EXPECT_EQ(width, twin_width) << c.width << " at " << c.scale;
    EXPECT_EQ(counted, plain) << c.width << " at " << c.scale;
  }
}

}  // namespace
}  // namespace scryva

namespace scryva {
namespace {

// Rows held in memory are read in place exactly when unpacking would copy them unchanged; in
// place or not, the samples equal the plain path's row by row.
TEST_F(ImagePipelineTest, SamplesReadInPlaceEqualThePlainPath) {
  const Fixed inverted[] = {kFixedOne, 0, kFixedOne, 0, kFixedOne, 0};
  struct Case {
    const char* name;
    int32_t bits;
    int32_t components;
    double scale;
    IntRect clip;
    bool decode;
    bool short_data;
    bool in_place;
  };
  const Case cases[] = {
      {"8-bit RGB at 1:1", 8, 3, 1, {0, 0, 4000, 4000}, false, false, true},
      {"8-bit grey at 1:1", 8, 1, 1, {0, 0, 4000, 4000}, false, false, true},
      {"8-bit CMYK enlarged", 8, 4, 2.5, {0, 0, 4000, 4000}, false, false, true},
      {"8-bit RGB cropped", 8, 3, 3, {150, 150, 160, 160}, false, false, true},
      {"8-bit RGB inverted", 8, 3, 1, {0, 0, 4000, 4000}, true, false, false},
      {"8-bit RGB short", 8, 3, 1, {0, 0, 4000, 4000}, false, true, false},
      {"8-bit RGB reduced", 8, 3, 0.3, {0, 0, 4000, 4000}, false, false, false},
      {"16-bit grey", 16, 1, 1, {0, 0, 4000, 4000}, false, false, false},
      {"4-bit grey", 4, 1, 1, {0, 0, 4000, 4000}, false, false, false},
      {"1-bit cropped", 1, 1, 3, {150, 150, 160, 160}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageRecord image = Record(64, 64, c.bits, c.components);
    if (c.decode) {
      image.decode = std::span<const Fixed>(inverted, static_cast<size_t>(2 * c.components));
      image.inverted_samples = true;
    }
    const int64_t row_bytes = ImagePackedRowBytes(64, c.bits, c.components);
    std::vector<uint8_t> packed(static_cast<size_t>(row_bytes * 64));
    for (size_t i = 0; i < packed.size(); ++i) packed[i] = static_cast<uint8_t>(i * 7 + i / 61);
    if (c.short_data) packed.resize(packed.size() - 5);
    testing::RunInEngine(ctx(), [&] {
      ArenaCheckpoint checkpoint(ctx().CurrentTask().TransientArena());
      const FixedMatrix m{F(64 * c.scale), 0, 0, F(64 * c.scale), 0, 0};
      const ImageDrawPlan plan = PlanImageDraw(image, nullptr, c.clip, m);
      ASSERT_FALSE(plan.empty);
      MemoryRowReader held(packed, row_bytes);
      RowByRowReader plain(packed, row_bytes);
      const ImageSamples fast = RunImagePipeline(ctx(), image, held, plan, nullptr, 0);
      const ImageSamples slow = RunImagePipeline(ctx(), image, plain, plan, nullptr, 0);
      const bool inside = fast.data.data() >= packed.data() &&
                          fast.data.data() < packed.data() + packed.size();
      EXPECT_EQ(inside, c.in_place);
      EXPECT_TRUE(ImageSamplesValid(fast));
      EXPECT_EQ(fast.width, slow.width);
      EXPECT_EQ(fast.height, slow.height);
      EXPECT_EQ(fast.channels, slow.channels);
      EXPECT_EQ(PackedSamples(fast), PackedSamples(slow));
    });
  }
}

}  // namespace
}  // namespace scryva

namespace scryva {
namespace {

// Reduced images average each block exactly as the plain box reduction of the unpacked image
// does: whole blocks and partial ones at the right and bottom, every level the plan picks,
// bytes read where they lie (8 bits) and unpacked ones (16 bits, Decode inverted), one to
// five channels (rows summed across blocks for one to four up to their levels, down columns
// beyond).
TEST_F(ImagePipelineTest, ReducedSamplesEqualTheBoxReductionOfTheUnpackedImage) {
  const Fixed inverted[10] = {kFixedOne, 0, kFixedOne, 0, kFixedOne, 0, kFixedOne, 0,
                              kFixedOne, 0};
  struct Case {
    int32_t width;
    int32_t height;
    int32_t bits;
    int32_t components;
    bool decode;
  };
  const Case cases[] = {{67, 45, 8, 3, false}, {64, 64, 8, 1, false}, {130, 33, 8, 4, false},
                        {37, 70, 8, 5, false}, {45, 37, 8, 2, false}, {67, 45, 16, 3, false},
                        {50, 41, 8, 3, true}};
  for (const Case& c : cases) {
    for (const double scale : {0.45, 0.2, 0.1, 0.05, 0.025}) {
      SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " bits " << c.bits
                                        << " components " << c.components << " scale "
                                        << scale);
      ImageRecord image = Record(c.width, c.height, c.bits, c.components);
      if (c.decode) {
        image.decode = std::span<const Fixed>(inverted, static_cast<size_t>(2 * c.components));
        image.inverted_samples = true;
      }
      const int64_t row_bytes = ImagePackedRowBytes(c.width, c.bits, c.components);
      std::vector<uint8_t> packed(static_cast<size_t>(row_bytes * c.height));
      for (size_t i = 0; i < packed.size(); ++i) {
        packed[i] = i % 11 == 0 ? 255 : static_cast<uint8_t>(i * 37 + i / 97);
      }
      // The plain path: every row unpacked, then the whole image box-reduced.
      std::vector<uint8_t> unpacked(static_cast<size_t>(c.width * c.components * c.height));
      for (int32_t y = 0; y < c.height; ++y) {
        ASSERT_TRUE(UnpackImageRow(
            image, std::span<const uint8_t>(packed).subspan(static_cast<size_t>(y * row_bytes)),
            std::span<uint8_t>(unpacked).subspan(
                static_cast<size_t>(y * c.width * c.components))));
      }
      int32_t channels = 0, width = 0;
      const std::vector<uint8_t> reduced = Run(image, packed, scale, nullptr, &channels, &width);
      int32_t level = 1;
      while (level <= 5 && ReducedImageSize(c.width, level) != width) ++level;
      ASSERT_LE(level, 5);
      const ImageSamples whole{unpacked, int64_t{c.width} * c.components, c.width, c.height,
                               c.components};
      std::vector<uint8_t> expected(static_cast<size_t>(
          ReducedImageSize(c.width, level) * ReducedImageSize(c.height, level) * c.components));
      ASSERT_TRUE(BoxReduceImage(whole, level, expected));
      EXPECT_EQ(channels, c.components);
      EXPECT_EQ(reduced, expected) << "level " << level;
    }
  }
}

}  // namespace
}  // namespace scryva
