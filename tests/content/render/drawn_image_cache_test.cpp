// Images drawn more than once in a render: a draw seen twice keeps its samples, later draws
// of the same at the same resolution read them, anything else decodes, a purge empties the
// cache, and a page drawn through shared samples has the pixels of one that decodes every draw.

#include "content/render/drawn_image_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

using testing::RenderedPage;

ImageDrawPlan Plan(int32_t level) {
  ImageDrawPlan plan;
  plan.empty = false;
  plan.width = 64;
  plan.height = 8;
  plan.level = level;
  plan.source = {0, 0, 64, 8};
  return plan;
}

TEST(DrawnImageCacheTest, SecondDrawKeepsSamplesForLaterOnesUntilPurged) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    DrawnImageCache cache(ctx);
    Arena& arena = ctx.CurrentTask().TransientArena();
    int decodes = 0;
    // Each decode makes other bytes, so a kept copy shows which decode it came from.
    auto decode = [&] {
      ++decodes;
      auto* bytes = static_cast<uint8_t*>(arena.Allocate(8));
      for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(decodes * 10 + i);
      return ImageSamples{{bytes, 8}, 8, 8, 1, 1};
    };
    const DrawnImageId id{{7, 0}, DrawnImageRole::kSoftMask};
    auto draw = [&](const DrawnImageId& which, int32_t level) {
      CountedHandle<DrawnImageSamples> hold;
      const ImageSamples s = cache.Samples(which, Plan(level), nullptr, nullptr, 0, decode, hold);
      return std::vector<uint8_t>(s.data.begin(), s.data.end());
    };
    draw(id, 2);
    const std::vector<uint8_t> second = draw(id, 2);
    EXPECT_EQ(decodes, 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(draw(id, 2), second);
    EXPECT_EQ(decodes, 2);
    EXPECT_EQ(cache.Tally().reused, 5);
    // Another resolution, another role, another object: decoded.
    draw(id, 3);
    draw({{7, 0}, DrawnImageRole::kImage}, 2);
    draw({{8, 0}, DrawnImageRole::kSoftMask}, 2);
    EXPECT_EQ(decodes, 5);
    // Kept samples held by a draw survive a purge; the cache itself is emptied.
    CountedHandle<DrawnImageSamples> hold;
    const ImageSamples held = cache.Samples(id, Plan(2), nullptr, nullptr, 0, decode, hold);
    EXPECT_EQ(decodes, 5);
    ctx.Caches().PurgeCachesBy(std::numeric_limits<uint64_t>::max() / 2, false);
    EXPECT_EQ(std::vector<uint8_t>(held.data.begin(), held.data.end()), second);
    hold = {};
    ctx.Caches().PurgeCachesBy(std::numeric_limits<uint64_t>::max() / 2, false);
    draw(id, 2);
    draw(id, 2);
    draw(id, 2);
    EXPECT_EQ(decodes, 7);
  });
}

// A 2 x 2 RGB image under a 640 x 48 one-bit soft mask, drawn 60 x 6 pixels five times: once
// through one form (the draws share samples) and once through five copies of the objects
// (each draw decodes its own).
testing::PageSpec MaskedImagePage(bool shared) {
  std::string bits;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 80; ++x) bits.push_back(static_cast<char>((x * 37 + y * 11) % 256));
  }
  const std::string colour("\xC8\x1E\x1E\x1E\xC8\x1E\x1E\x1E\xC8\xC8\xC8\x1E", 12);
  testing::PageSpec spec;
  std::string resources = "<< /XObject << ";
  for (int k = 0; k < 5; ++k) {
    const std::string image = std::to_string(10 + k), mask = std::to_string(20 + k);
    spec.streams[10 + k] = {"<< /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                            "/BitsPerComponent 8 /SMask " + mask + " 0 R >>",
                            colour};
    spec.streams[20 + k] = {"<< /Subtype /Image /Width 640 /Height 48 /ColorSpace /DeviceGray "
                            "/BitsPerComponent 1 >>",
                            bits};
    resources += "/Im" + std::to_string(k) + " " + image + " 0 R ";
  }
  spec.streams[6] = {"<< /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /Im0 10 "
                     "0 R >> >> >>",
                     "q 60 0 0 6 0 0 cm /Im0 Do Q"};
  spec.resources = resources + "/Fm 6 0 R >> >>";
  for (int k = 0; k < 5; ++k) {
    spec.content += "q 1 0 0 1 " + std::to_string(5 + k * 3) + ".3 " +
                    std::to_string(4 + k * 18) + " cm ";
    spec.content += shared ? "/Fm Do Q\n"
                           : "q 60 0 0 6 0 0 cm /Im" + std::to_string(k) + " Do Q Q\n";
  }
  return spec;
}

TEST(DrawnImageCacheTest, SharedSamplesDrawTheSamePixelsAsDecodingEveryDraw) {
  testing::TestEngine engine;
  const RenderedPage shared(engine.Context(), MaskedImagePage(true));
  const RenderedPage copies(engine.Context(), MaskedImagePage(false));
  ASSERT_FALSE(shared.error);
  ASSERT_FALSE(copies.error);
  EXPECT_FALSE(shared.AllWhite());
  EXPECT_EQ(shared.pixels, copies.pixels);
}

}  // namespace
}  // namespace scryva
