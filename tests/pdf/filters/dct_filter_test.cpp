#include "pdf/filters/dct_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/external_tools.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/memory_provider.h"
#include "tests/support/provider_checks.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

struct Image {
  int width = 0;
  int height = 0;
  int components = 0;
  std::vector<uint8_t> pixels;
};

// Binary PGM (P5) and PPM (P6) with 8-bit samples.
Image ReadPnm(const std::vector<uint8_t>& file) {
  Image image;
  size_t at = 2;
  auto number = [&] {
    while (at < file.size() && (std::isspace(file[at]) || file[at] == '#')) {
      if (file[at] == '#') {
        while (at < file.size() && file[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    int value = 0;
    while (at < file.size() && std::isdigit(file[at])) value = value * 10 + (file[at++] - '0');
    return value;
  };
  if (file.size() < 2 || file[0] != 'P' || (file[1] != '5' && file[1] != '6')) return image;
  image.components = file[1] == '5' ? 1 : 3;
  image.width = number();
  image.height = number();
  number();  // 255
  ++at;
  image.pixels.assign(file.begin() + static_cast<ptrdiff_t>(at), file.end());
  return image;
}

std::vector<uint8_t> WritePnm(const Image& image) {
  const std::string header = std::string(image.components == 1 ? "P5" : "P6") + "\n" +
                             std::to_string(image.width) + " " + std::to_string(image.height) +
                             "\n255\n";
  std::vector<uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), image.pixels.begin(), image.pixels.end());
  return file;
}

// Smooth gradients with some edges and noise, so that every stage of the codec has work.
Image MakePicture(int width, int height, int components) {
  Image image{width, height, components, {}};
  uint32_t noise = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1103515245 + 12345;
      for (int c = 0; c < components; ++c) {
        int value = (x * 255 / width) * (c + 1) / 3 + (y * 255 / height) * (3 - c) / 3;
        if ((x / 9 + y / 7) % 5 == 0) value = 255 - value;
        value += static_cast<int>(noise >> 28) - 8;
        image.pixels.push_back(static_cast<uint8_t>(std::clamp(value, 0, 255)));
      }
    }
  }
  return image;
}

class DctFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolAvailable("cjpeg") || !testing::ToolAvailable("djpeg"))
      GTEST_SKIP() << "cjpeg and djpeg (libjpeg-turbo-progs) missing";
  }
  EngineContext& ctx() { return engine.Context(); }

  static std::vector<uint8_t> Compress(const Image& picture, const std::string& options) {
    auto jpeg = testing::RunWithInput("cjpeg " + options, WritePnm(picture));
    EXPECT_TRUE(jpeg.has_value());
    return jpeg.value_or(std::vector<uint8_t>{});
  }
  static Image Reference(const std::vector<uint8_t>& jpeg, int factor) {
    auto pnm = testing::RunWithInput("djpeg -pnm -scale 1/" + std::to_string(factor), jpeg);
    EXPECT_TRUE(pnm.has_value());
    return ReadPnm(pnm.value_or(std::vector<uint8_t>{}));
  }

  // Decodes `jpeg` at `factor` through the filter; the rows must come one per block.
  Image Decode(const std::vector<uint8_t>& jpeg, int factor, std::vector<size_t> blocks = {4096}) {
    Image image;
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      ProviderHandle provider = testing::MakeMemoryProvider(ctx(), jpeg, std::move(blocks));
      ImageDecoderInfo* info = nullptr;
      CreateDctFilter(ctx(), provider, &info);
      EXPECT_EQ(info->StartDecoding(factor), factor);
      image.components = static_cast<DctFilter*>(provider.Get())->Components();
      for (;;) {
        BlockHandle row = provider->NextBlock();
        if (row->IsEmpty()) break;
        if (image.width == 0) image.width = static_cast<int>(row->Length()) / image.components;
        EXPECT_EQ(row->Length(), static_cast<size_t>(image.width * image.components));
        image.pixels.insert(image.pixels.end(), row->Data(), row->Data() + row->Length());
        ++image.height;
      }
      EXPECT_TRUE(provider->IsAtEnd());
    });
    return image;
  }

  testing::TestEngine engine;
};

void ExpectSameImage(const Image& ours, const Image& reference) {
  EXPECT_EQ(ours.width, reference.width);
  EXPECT_EQ(ours.height, reference.height);
  EXPECT_EQ(ours.components, reference.components);
  EXPECT_TRUE(ours.pixels == reference.pixels) << "the scanlines differ";
}

TEST_F(DctFilterTest, ScanlinesMatchTheReferenceDecoderAtEveryScale) {
  const struct {
    const char* name;
    Image picture;
    const char* options;
  } cases[] = {
      {"colour 4:2:0", MakePicture(97, 61, 3), "-quality 85"},
      {"colour 4:4:4 progressive", MakePicture(64, 40, 3), "-quality 92 -sample 1x1 -progressive"},
      {"grey, odd size", MakePicture(37, 23, 1), "-quality 75"},
      {"colour with restart markers", MakePicture(50, 50, 3), "-restart 1"},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> jpeg = Compress(c.picture, c.options);
    for (int factor : {1, 2, 4, 8}) {
      SCOPED_TRACE(::testing::Message() << c.name << " at 1/" << factor);
      for (size_t block : {size_t{4096}, size_t{37}}) {
        ExpectSameImage(Decode(jpeg, factor, {block}), Reference(jpeg, factor));
      }
    }
  }
}

TEST_F(DctFilterTest, OneBlockPerScanlineAndTheEndWithTheLast) {
  const std::vector<uint8_t> jpeg = Compress(MakePicture(10, 6, 3), "-quality 90");
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), jpeg);
    CreateDctFilter(ctx(), provider);
    for (int row = 0; row < 6; ++row) {
      EXPECT_FALSE(provider->IsAtEnd());
      EXPECT_EQ(provider->NextBlock()->Length(), 30u);
    }
    EXPECT_TRUE(provider->IsAtEnd());
    EXPECT_TRUE(provider->NextBlock()->IsEmpty());
  });
}

TEST_F(DctFilterTest, ReductionIsChosenOnceBeforeTheFirstRow) {
  const std::vector<uint8_t> jpeg = Compress(MakePicture(30, 20, 3), "");
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), jpeg);
    ImageDecoderInfo* info = nullptr;
    CreateDctFilter(ctx(), provider, &info);
    EXPECT_EQ(info->StartDecoding(3), 1);  // not a factor the library offers: unchanged
    EXPECT_EQ(info->StartDecoding(4), 4);
    EXPECT_EQ(info->StartDecoding(2), 4);  // started: the factor stays
    EXPECT_EQ(provider->NextBlock()->Length(), 8u * 3u);  // 30 / 4 rounded up
    EXPECT_FALSE(info->HasBitsPerComponent());
    EXPECT_EQ(info->BitsPerComponent(), 8);
    EXPECT_FALSE(info->HasSoftMaskInData());

    ProviderHandle unscaled = testing::MakeMemoryProvider(ctx(), jpeg);
    CreateDctFilter(ctx(), unscaled, &info);
    EXPECT_EQ(unscaled->NextBlock()->Length(), 30u * 3u);
    EXPECT_EQ(info->StartDecoding(4), 1);  // after the first row it is too late
    EXPECT_EQ(unscaled->NextBlock()->Length(), 30u * 3u);
  });
}

TEST_F(DctFilterTest, RewindRestartsAtTheChosenReduction) {
  const std::vector<uint8_t> jpeg = Compress(MakePicture(80, 48, 3), "-progressive");
  const Image half = Reference(jpeg, 2);
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), jpeg, {500});
    ImageDecoderInfo* info = nullptr;
    CreateDctFilter(ctx(), provider, &info);
    info->StartDecoding(2);
    testing::ExpectExactRewind(*provider, half.pixels, 40 * 3);
  });
}

TEST_F(DctFilterTest, StreamsWithoutAnImageAreCodeTwoWhenBuilt) {
  const std::vector<uint8_t> jpeg = Compress(MakePicture(16, 16, 1), "");
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      testing::Bytes("this is not a JPEG stream"),
      {0xFF, 0xD8},                                          // only the start of the image
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 30),  // cut inside the header
  };
  for (const auto& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), bytes);
    EXPECT_RUNTIME_ERROR(ctx(), CreateDctFilter(ctx(), provider), kMalformed);
  }
}

TEST_F(DctFilterTest, StreamCutShortDecodesToAFullImage) {
  const Image picture = MakePicture(64, 64, 3);
  const std::vector<uint8_t> jpeg = Compress(picture, "-quality 90");
  const Image full = Reference(jpeg, 1);
  // The scan starts after the last marker segment before it (start of scan).
  size_t scan = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  ASSERT_GT(scan, 0u);
  for (size_t cut : {scan, scan + (jpeg.size() - scan) / 2, jpeg.size() - 2}) {
    SCOPED_TRACE(cut);
    const Image image =
        Decode(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(cut)), 1);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 64);
    if (cut > scan) {
      // The rows decoded before the cut are the image's own.
      const size_t first_rows = 8 * 64 * 3;
      EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.begin() + first_rows,
                             full.pixels.begin()));
    }
  }
}

TEST_F(DctFilterTest, UpstreamErrorIsRaisedAfterTheLibraryReturnsAndRewindRecovers) {
  const std::vector<uint8_t> jpeg = Compress(MakePicture(100, 100, 3), "-quality 95");
  const Image full = Reference(jpeg, 1);
  auto* memory = NewAccounted<testing::MemoryProvider>(ctx(), ctx(), jpeg,
                                                       std::vector<size_t>{200});
  ProviderHandle provider(ctx(), memory);
  EXPECT_NO_ENGINE_ERROR(ctx(), CreateDctFilter(ctx(), provider));
  memory->FailFetch(3, RuntimeError(kCancelled));
  EXPECT_RUNTIME_ERROR(ctx(), testing::ReadAllBlocks(*provider, 300), kCancelled);
  EXPECT_RUNTIME_ERROR(ctx(), provider->NextBlock(), kCancelled);  // kept until a rewind
  EXPECT_NO_ENGINE_ERROR(ctx(), {
    provider->Rewind();
    EXPECT_TRUE(testing::ReadAllBlocks(*provider, 300) == full.pixels);
  });
}

TEST_F(DctFilterTest, LibraryMemoryComesFromTheAccountant) {
  const std::vector<uint8_t> jpeg = Compress(MakePicture(400, 300, 3), "-progressive");
  const uint64_t before = ctx().Accountant().BytesInUse();
  {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), jpeg);
    EXPECT_NO_ENGINE_ERROR(ctx(), {
      CreateDctFilter(ctx(), provider);
      provider->NextBlock();
    });
    // A progressive image keeps all its coefficients: 400 x 304 x 3 x 2 bytes at least.
    EXPECT_GT(ctx().Accountant().BytesInUse(), before + 400 * 300 * 2);
    EXPECT_GT(provider->MemorySize(), 400u * 300u * 2u);
  }
  EXPECT_EQ(ctx().Accountant().BytesInUse(), before);
}

TEST_F(DctFilterTest, OutOfMemoryInTheLibraryIsCodeZero) {
  const std::vector<uint8_t> jpeg = Compress(MakePicture(400, 300, 3), "-progressive");
  for (int64_t successes : {1, 3, 10}) {
    SCOPED_TRACE(successes);
    ProviderHandle provider = testing::MakeMemoryProvider(ctx(), jpeg);
    engine.heap.FailAfter(successes);
    auto error = testing::CaptureError(ctx(), [&] {
      CreateDctFilter(ctx(), provider);
      testing::ReadAllBlocks(*provider, 1200);
    });
    engine.heap.ClearFailures();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->IsRuntime(kOutOfMemory));
  }
}

TEST_F(DctFilterTest, CmykComesOutAsTheLibraryGivesIt) {
  // cjpeg cannot write CMYK; the library's own compressor can.
  Image picture = MakePicture(24, 16, 3);
  std::vector<uint8_t> cmyk;
  for (size_t i = 0; i < picture.pixels.size(); i += 3) {
    cmyk.insert(cmyk.end(), {picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2],
                             static_cast<uint8_t>(i % 256)});
  }
  const std::vector<uint8_t> jpeg = testing::EncodeJpeg(24, 16, 4, 100, cmyk);

  const Image image = Decode(jpeg, 1);
  ASSERT_EQ(image.components, 4);
  ASSERT_EQ(image.pixels.size(), cmyk.size());
  int worst = 0;
  for (size_t i = 0; i < cmyk.size(); ++i)
    worst = std::max(worst, std::abs(image.pixels[i] - cmyk[i]));
  EXPECT_LE(worst, 12) << "not inverted, close to the original at quality 100";
}

// A grey 16 x 8 image whose Huffman tables come only after its scan, just before the end of
// the image: the first pass decodes the scan with the library's standard tables and then
// reads the late ones. A rewind must not start the second pass with those.
TEST(DctFilterRewindTest, TablesDefinedAfterTheScanDoNotLeakIntoTheNextPass) {
  const std::vector<uint8_t> jpeg = {
    0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x06, 0x04, 0x05, 0x06, 0x05,
    0x04, 0x06, 0x06, 0x05, 0x06, 0x07, 0x07, 0x06, 0x08, 0x0A, 0x10, 0x0A,
    0x0A, 0x09, 0x09, 0x0A, 0x14, 0x0E, 0x0F, 0x0C, 0x10, 0x17, 0x14, 0x18,
    0x18, 0x17, 0x14, 0x16, 0x16, 0x1A, 0x1D, 0x25, 0x1F, 0x1A, 0x1B, 0x23,
    0x1C, 0x16, 0x16, 0x20, 0x2C, 0x20, 0x23, 0x26, 0x27, 0x29, 0x2A, 0x29,
    0x19, 0x1F, 0x2D, 0x30, 0x2D, 0x28, 0x30, 0x25, 0x28, 0x29, 0x28, 0xFF,
    0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00,
    0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x03, 0xB6,
    0xD6, 0x4F, 0x57, 0x1F, 0x91, 0x74, 0xAC, 0xB9, 0xF8, 0xBE, 0x95, 0x59,
    0x7A, 0x5C, 0x56, 0xA8, 0xC8, 0x21, 0x30, 0x1D, 0x29, 0x30, 0x2C, 0x46,
    0x08, 0x70, 0x01, 0x9B, 0x38, 0xE2, 0xDD, 0x98, 0xFF, 0xC4, 0x00, 0x15,
    0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x07, 0xFF, 0xC4, 0x00, 0x22, 0x10,
    0x00, 0x01, 0x02, 0x05, 0x04, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x03, 0x11, 0x00, 0x02, 0x04, 0x05, 0x21,
    0x06, 0x07, 0x22, 0x31, 0x16, 0x33, 0x51, 0xFF, 0xD9};
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  const uint64_t before = ctx.Accountant().BytesInUse();
  EXPECT_NO_ENGINE_ERROR(ctx, {
    ProviderHandle provider = testing::MakeMemoryProvider(ctx, jpeg, {7});
    CreateDctFilter(ctx, provider);
    const std::vector<uint8_t> first = testing::ReadAllBlocks(*provider, 16);
    EXPECT_EQ(first.size(), 16u * 8u);
    provider->Rewind();
    EXPECT_TRUE(testing::ReadAllBlocks(*provider, 16) == first) << "the second pass differs";
  });
  EXPECT_EQ(ctx.Accountant().BytesInUse(), before);
}

}  // namespace
}  // namespace scryva
