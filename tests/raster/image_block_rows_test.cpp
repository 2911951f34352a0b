#include "raster/image_block_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/image_pipeline.h"
#include "raster/image_plan.h"
#include "raster/image_samples.h"
#include "raster/image_sampling.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::vector<uint8_t> data(size);
  for (uint8_t& byte : data) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return data;
}

TEST(ImageBlockRowsTest, LanesAddDownAsTheScalarTwin) {
  // Every length around the lane width, from unaligned starts, up to 32 rows of 255 (the
  // deepest block) on top of noise.
  for (int64_t bytes = 0; bytes < 70; ++bytes) {
    for (int64_t offset = 0; offset < 3; ++offset) {
      const std::vector<uint8_t> rows = Noise(static_cast<size_t>(bytes + offset) * 33, 9);
      std::vector<uint16_t> lanes(static_cast<size_t>(bytes + 1), 7), scalar = lanes;
      for (int32_t r = 0; r < 33; ++r) {
        const uint8_t* row = rows.data() + offset + r * bytes;
        std::vector<uint8_t> full(static_cast<size_t>(bytes), 255);
        const uint8_t* source = r % 2 == 0 ? full.data() : row;
        AddRowDown(source, bytes, lanes.data());
        AddRowDownScalar(source, bytes, scalar.data());
      }
      ASSERT_EQ(lanes, scalar) << bytes << " bytes from " << offset;
      EXPECT_EQ(lanes.back(), 7) << "past the row";
    }
  }
}

TEST(ImageBlockRowsTest, ColumnsAddAcrossWholeAndPartialBlocks) {
  // 7 pixels of 3 channels in blocks of 2 and 4 (the last partial), and 5 channels.
  struct Case {
    int64_t width;
    int32_t channels, level;
  };
  for (const Case c : {Case{7, 3, 1}, Case{7, 3, 2}, Case{9, 3, 3}, Case{7, 1, 2},
                       Case{5, 4, 1}, Case{6, 5, 2}}) {
    std::vector<uint16_t> columns(static_cast<size_t>(c.width * c.channels));
    for (size_t i = 0; i < columns.size(); ++i) columns[i] = static_cast<uint16_t>(1000 + 37 * i);
    const int64_t block = int64_t{1} << c.level;
    const int64_t out_width = (c.width + block - 1) / block;
    std::vector<uint32_t> expected(static_cast<size_t>(out_width * c.channels), 5);
    for (int64_t x = 0; x < c.width; ++x) {
      for (int32_t k = 0; k < c.channels; ++k) {
        expected[static_cast<size_t>((x / block) * c.channels + k)] +=
            columns[static_cast<size_t>(x * c.channels + k)];
      }
    }
    std::vector<uint32_t> blocks(expected.size(), 5);
    AddColumnsAcross(columns.data(), c.width, c.channels, c.level, blocks.data());
    EXPECT_EQ(blocks, expected) << c.width << " x " << c.channels << " by " << block;
    EXPECT_EQ(columns, std::vector<uint16_t>(columns.size(), 0)) << "cleared";
  }
}

// The pipeline's averages against the plain box reduction of the same unpacked samples.
TEST(ImageBlockRowsTest, PipelineAveragesEqualThePlainBoxReduction) {
  struct Case {
    int32_t width, height, bits, components;
    double scale;  // 0.5 averages by 2, 1/32 by 32
  };
  const Case cases[] = {
      {37, 29, 8, 3, 0.5},     {37, 29, 8, 3, 0.25},  {70, 45, 8, 3, 0.125},
      {65, 70, 8, 1, 1.0 / 16}, {99, 67, 8, 4, 1.0 / 32}, {23, 17, 8, 5, 0.25},
      {31, 9, 8, 2, 0.5},      {19, 21, 16, 3, 0.25}, {45, 33, 16, 1, 0.125},
  };
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " x " << c.components
                                    << " at " << c.scale << ", " << c.bits << " bits");
    ImageRecord image;
    image.width = c.width;
    image.height = c.height;
    image.bits_per_component = c.bits;
    image.components = c.components;
    const int64_t row_bytes = ImagePackedRowBytes(c.width, c.bits, c.components);
    const std::vector<uint8_t> packed =
        Noise(static_cast<size_t>(row_bytes * c.height), uint32_t(c.width * 31 + c.height));
    // Each row kept apart from the next by a copy, so the samples are never read in place.
    auto run = [&](double scale, std::vector<uint8_t>& out, int32_t& level) {
      testing::RunInEngine(ctx, [&] {
        ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
        const Fixed w = static_cast<Fixed>(std::lround(c.width * scale * 65536));
        const Fixed h = static_cast<Fixed>(std::lround(c.height * scale * 65536));
        const ImageDrawPlan plan = PlanImageDraw(image, nullptr, {0, 0, 4000, 4000},
                                                 {w, 0, 0, h, 0, 0});
        ASSERT_FALSE(plan.empty);
        level = plan.level;
        MemoryRowReader rows(packed, row_bytes);
        const ImageSamples samples = RunImagePipeline(ctx, image, rows, plan, nullptr, 0);
        for (int32_t y = 0; y < samples.height; ++y) {
          const uint8_t* row = samples.data.data() + y * samples.row_bytes;
          out.insert(out.end(), row, row + int64_t{samples.width} * samples.channels);
        }
      });
    };
    std::vector<uint8_t> whole, averaged;
    int32_t whole_level = -1, level = -1;
    run(1.0, whole, whole_level);
    run(c.scale, averaged, level);
    ASSERT_EQ(whole_level, 0);
    ASSERT_GT(level, 0);
    const ImageSamples unpacked{whole, int64_t{c.width} * c.components, c.width, c.height,
                                c.components};
    std::vector<uint8_t> expected(static_cast<size_t>(ReducedImageSize(c.width, level)) *
                                  static_cast<size_t>(ReducedImageSize(c.height, level)) *
                                  static_cast<size_t>(c.components));
    ASSERT_TRUE(BoxReduceImage(unpacked, level, expected));
    EXPECT_EQ(averaged, expected);
  }
}

}  // namespace
}  // namespace scryva
