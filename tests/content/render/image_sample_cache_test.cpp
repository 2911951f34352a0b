// The document's small-image cache: small image data is decoded once across renders, larger
// data is decoded on every draw, cached samples draw like streamed ones, and the cache stays
// within its bound.

#include "content/render/image_sample_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RenderedPage;

constexpr int32_t kSize = 64;

// The page drawn on a 64 x 64 picture `renders` times, through one small-image cache or none.
RenderedPage RenderPage(const testing::PageSpec& spec, int renders, bool with_cache) {
  testing::TestEngine engine;
  return RenderedPage(engine.Context(), spec,
                      {.width = kSize, .height = kSize, .renders = renders,
                       .image_cache = with_cache});
}

// A 64 x 64 page: a 64 x 64 1-bit checkerboard of 16-sample squares (512 bytes) on the left
// half and a 64 x 64 RGB gradient (12,288 bytes) on the right.
testing::PageSpec TwoImagePage() {
  std::string bits;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize / 8; ++x) {
      bits.push_back(static_cast<char>((x / 2 + y / 16) % 2 ? 0xFF : 0));
    }
  }
  std::string rgb;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      rgb.push_back(static_cast<char>(x * 4));
      rgb.push_back(static_cast<char>(y * 4));
      rgb.push_back(static_cast<char>(128));
    }
  }
  testing::PageSpec spec;
  spec.resources = "<< /XObject << /Bits 5 0 R /Photo 6 0 R >> >>";
  spec.streams[5] = {"<< /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 1 >>",
                     bits};
  spec.streams[6] = {"<< /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8 >>",
                     rgb};
  spec.content = "q 32 0 0 64 0 0 cm /Bits Do Q q 32 0 0 64 32 0 cm /Photo Do Q";
  return spec;
}

TEST(SmallImageCacheTest, SmallImageIsDecodedOnceAcrossRendersAndLargeOneEveryTime) {
  const RenderedPage renders = RenderPage(TwoImagePage(), 2, true);
  ASSERT_FALSE(renders.error);
  EXPECT_EQ(renders.image_tally.loaded, 1);
  EXPECT_EQ(renders.image_tally.reused, 1);
  EXPECT_EQ(renders.image_tally.streamed, 2);
  EXPECT_EQ(renders.images_cached, 1u);
}

TEST(SmallImageCacheTest, CachedSamplesDrawLikeStreamedOnes) {
  // The second render draws from the cache; without a cache every draw decodes.
  const RenderedPage cached = RenderPage(TwoImagePage(), 2, true);
  const RenderedPage streamed = RenderPage(TwoImagePage(), 1, false);
  ASSERT_FALSE(cached.error);
  ASSERT_FALSE(streamed.error);
  EXPECT_EQ(cached.pixels, streamed.pixels);
  // And the checkerboard is really there: squares 8 pixels wide and 16 tall on the left.
  EXPECT_EQ(streamed.At(4, 4).r, 0);
  EXPECT_EQ(streamed.At(12, 4).r, 255);
  EXPECT_EQ(streamed.At(4, 24).r, 255);
}

TEST(SmallImageCacheTest, OneImageDrawnTwiceOnAPageAndItsMasksAreShared) {
  // The image and its explicit mask (both small) drawn twice: each decoded once.
  testing::PageSpec spec;
  spec.resources = "<< /XObject << /Im 5 0 R >> >>";
  spec.streams[5] = {"<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8 /Mask 6 0 R >>",
                     std::string("\0\0", 2)};
  spec.streams[6] = {"<< /Subtype /Image /Width 2 /Height 1 /ImageMask true >>",
                     std::string("\x40", 1)};
  spec.content = "q 32 0 0 32 0 0 cm /Im Do Q q 32 0 0 32 32 32 cm /Im Do Q";
  const RenderedPage renders = RenderPage(spec, 1, true);
  ASSERT_FALSE(renders.error);
  EXPECT_EQ(renders.image_tally.loaded, 2);
  EXPECT_EQ(renders.image_tally.reused, 2);
  EXPECT_EQ(renders.image_tally.streamed, 0);
  // The mask's 1 sample hides the right half of each copy.
  const auto red = [&](int x, int y) { return renders.At(x, y).r; };
  EXPECT_EQ(red(8, 48), 0);
  EXPECT_EQ(red(24, 48), 255);
  EXPECT_EQ(red(40, 16), 0);
  EXPECT_EQ(red(56, 16), 255);
}

TEST(SmallImageCacheTest, ImagesInsidePatternCellsComeFromTheCacheToo) {
  // A tiling pattern whose one cell draws the small image: the cell renders through the
  // page's cache like the page's own drawing of it.
  testing::PageSpec spec;
  spec.resources = "<< /XObject << /Im 5 0 R >> /Pattern << /P 6 0 R >> >>";
  spec.streams[5] = {"<< /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8 >>",
                     std::string("\0\xFF", 2)};
  spec.streams[6] = {"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 64 64] "
                     "/XStep 64 /YStep 64 /Resources << /XObject << /Im 5 0 R >> >> >>",
                     "q 64 0 0 64 0 0 cm /Im Do Q"};
  spec.content = "/Pattern cs /P scn 0 0 64 64 re f q 32 0 0 32 0 0 cm /Im Do Q";
  const RenderedPage renders = RenderPage(spec, 1, true);
  ASSERT_FALSE(renders.error);
  EXPECT_EQ(renders.image_tally.loaded, 1);
  EXPECT_EQ(renders.image_tally.reused, 1);
  EXPECT_EQ(renders.image_tally.streamed, 0);
  // The cell's image: black on the left half, white on the right, above the page's copy.
  const auto red = [&](int x, int y) { return renders.At(x, y).r; };
  EXPECT_EQ(red(16, 8), 0);
  EXPECT_EQ(red(48, 8), 255);
}

TEST(SmallImageCacheTest, StaysWithinItsBound) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    SmallImageCache cache(ctx);
    const size_t size = kSmallImageBytes;
    const auto fill = [](CachedImageSamples& samples) { samples.Bytes().Data()[0] = 7; };
    const int64_t images = static_cast<int64_t>(2 * kSmallImageCacheBytes / size);
    for (int32_t n = 1; n <= images; ++n) {
      const CountedHandle<CachedImageSamples> samples =
          cache.LookupSmallImage(PdfReference{n, 0}, size, fill);
      ASSERT_EQ(samples->Bytes().Data()[0], 7);
      EXPECT_LE(cache.Count() * size, kSmallImageCacheBytes) << n;
    }
    EXPECT_EQ(cache.Tally().loaded, images);
    // The newest entry survived the fresh start.
    cache.LookupSmallImage(PdfReference{static_cast<int32_t>(images), 0}, size, fill);
    EXPECT_EQ(cache.Tally().reused, 1);
  });
}

}  // namespace
}  // namespace scryva
