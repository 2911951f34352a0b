#include "raster/repeating_image_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/pixel_layout.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// A cell raster of RGB and alpha, premultiplied, filled by `pixel(x, y, rgba)`.
template <typename Fill>
PixelBuffer* MakeCell(EngineContext& ctx, int32_t width, int32_t height, Fill pixel) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  auto* cell = arena.New<PixelBuffer>(ctx, arena, IntRect{0, 0, width, height},
                                      PixelLayout::InitColorOnly(3), true);
  const PlaneDescriptor& colour = *cell->StoredColor();
  const PlaneDescriptor& alpha = *cell->StoredAlpha();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t rgba[4] = {};
      pixel(x, y, rgba);
      uint8_t* c = PlanePixelAddress(colour, x, y) + colour.steps->first_offset;
      for (int k = 0; k < 3; ++k) c[k * colour.steps->component_step] = rgba[k];
      PlanePixelAddress(alpha, x, y)[alpha.steps->first_offset] = rgba[3];
    }
  }
  return cell;
}

// The source's RGBA at every pixel of `rect`, stored row by row; rows are visited in
// increasing order, or scrambled (rows kept for later rows must not depend on the order they
// are met in).
std::vector<std::vector<uint8_t>> ReadSource(PaintSource& source, const IntRect& rect,
                                             bool scrambled = false) {
  const int32_t width = rect.x1 - rect.x0;
  const int32_t height = rect.y1 - rect.y0;
  std::vector<std::vector<uint8_t>> out(static_cast<size_t>(width) * height);
  const PlaneTriple& e = source.entries[0];
  for (int32_t i = 0; i < height; ++i) {
    // 7 is prime to every height used.
    const int32_t y = rect.y0 + (scrambled ? (i * 7 + 3) % height : i);
    source.SetRow(y);
    source.Run(rect.x0, rect.x1);
    for (int32_t x = rect.x0; x < rect.x1; ++x) {
      const uint8_t* c = CursorColumnAddress(*e.color, x) + e.color->steps->first_offset;
      const int32_t step = e.color->steps->component_step;
      const uint8_t a = CursorColumnAddress(*e.alpha, x)[e.alpha->steps->first_offset];
      out[static_cast<size_t>((y - rect.y0) * width + x - rect.x0)] = {c[0], c[step],
                                                                        c[2 * step], a};
    }
  }
  return out;
}

class RepeatingImageSourceTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  testing::TestEngine engine;
};

TEST_F(RepeatingImageSourceTest, UniformCellReadsTheSameEverywhereSeamsIncluded) {
  // A filter that read past the raster's edge into nothing would darken every seam.
  const AffineMap maps[] = {
      {0.5, 0, 0, 0.5, 0, 0},
      {0.37 * std::cos(0.5), 0.37 * std::sin(0.5), -0.37 * std::sin(0.5), 0.37 * std::cos(0.5),
       3.25, -7.5},
      {3, 0, 0, -2.5, 12345.25, 40},
  };
  for (const AffineMap& m : maps) {
    testing::RunInEngine(ctx(), [&] {
      Arena& arena = ctx().CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      PixelBuffer* cell = MakeCell(ctx(), 6, 5, [](int32_t, int32_t, uint8_t* p) {
        p[0] = 64, p[1] = 32, p[2] = 100, p[3] = 128;
      });
      const IntRect area{0, 0, 40, 30};
      ImageMapping mapping;
      ASSERT_TRUE(MapRepeatingRaster(m, 6, 5, area, mapping));
      RepeatingImageSource* source =
          CreateRepeatingImageSource(ctx(), MakePaintExtent(area), *cell, mapping, true);
      ASSERT_NE(source, nullptr);
      for (const std::vector<uint8_t>& p : ReadSource(*source, area)) {
        ASSERT_NEAR(p[0], 64, 1) << m.a;
        ASSERT_NEAR(p[1], 32, 1) << m.a;
        ASSERT_NEAR(p[2], 100, 1) << m.a;
        ASSERT_NEAR(p[3], 128, 1) << m.a;
      }
    });
  }
}

TEST_F(RepeatingImageSourceTest, WholePeriodsOfTranslationChangeNothing) {
  // Nearest sampling at one raster pixel per device pixel: device (x, y) reads the cell at
  // (x - 2, y - 1) modulo its size, wherever whole periods move the cell.
  testing::RunInEngine(ctx(), [&] {
    Arena& arena = ctx().CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    PixelBuffer* cell = MakeCell(ctx(), 5, 3, [](int32_t x, int32_t y, uint8_t* p) {
      p[0] = static_cast<uint8_t>(x * 40), p[1] = static_cast<uint8_t>(y * 70), p[2] = 9;
      p[3] = 255;
    });
    const IntRect area{0, 0, 23, 11};
    for (const double periods : {0.0, 1.0, -3.0, 4000.0, -250000.0}) {
      ImageMapping mapping;
      const AffineMap m{1, 0, 0, 1, 2 + 5 * periods, 1 + 3 * periods};
      ASSERT_TRUE(MapRepeatingRaster(m, 5, 3, area, mapping));
      RepeatingImageSource* source =
          CreateRepeatingImageSource(ctx(), MakePaintExtent(area), *cell, mapping, false);
      ASSERT_NE(source, nullptr);
      const std::vector<std::vector<uint8_t>> pixels = ReadSource(*source, area);
      for (int32_t y = area.y0; y < area.y1; ++y) {
        for (int32_t x = area.x0; x < area.x1; ++x) {
          const std::vector<uint8_t>& p = pixels[static_cast<size_t>(y * 23 + x)];
          const int32_t cx = ((x - 2) % 5 + 5) % 5;
          const int32_t cy = ((y - 1) % 3 + 3) % 3;
          ASSERT_EQ(p, (std::vector<uint8_t>{static_cast<uint8_t>(cx * 40),
                                             static_cast<uint8_t>(cy * 70), 9, 255}))
              << periods << " at " << x << "," << y;
        }
      }
    }
  });
}

TEST_F(RepeatingImageSourceTest, RowsCopiedFromOnePeriodMatchRowsSampledThroughout) {
  // Upright cells a whole number of columns wide sample one period and copy it along the row;
  // a one-column extent samples its pixel itself, so each column of the wide rows must match.
  const struct {
    AffineMap map;
    bool filtered;
  } cases[] = {
      {{1, 0, 0, 1, 2, 1}, false},
      {{1, 0, 0, 1, 0.5, 0.25}, false},
      {{0.25, 0, 0, 0.25, 3.125, 7.75}, true},
      {{0.25, 0, 0, -0.25, -11.5, 40.125}, true},
      {{0.5, 0, 0, 0.5, 1.3, 0}, true},
      {{2, 0, 0, 2, 0.75, 0.5}, true},
      {{2, 0, 0, 2, 0.75, 0.5}, false},
      {{0.3, 0, 0, 0.3, 0, 0}, true},  // no whole period: sampled throughout
  };
  for (const auto& c : cases) {
    testing::RunInEngine(ctx(), [&] {
      Arena& arena = ctx().CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      PixelBuffer* cell = MakeCell(ctx(), 12, 8, [](int32_t x, int32_t y, uint8_t* p) {
        p[3] = static_cast<uint8_t>((x * 37 + y * 91) % 256);
        p[0] = static_cast<uint8_t>(p[3] * x / 12), p[1] = static_cast<uint8_t>(p[3] * y / 8);
        p[2] = static_cast<uint8_t>(p[3] / 2);
      });
      const IntRect area{-7, 3, 61, 12};
      ImageMapping mapping;
      ASSERT_TRUE(MapRepeatingRaster(c.map, 12, 8, area, mapping));
      RepeatingImageSource* wide =
          CreateRepeatingImageSource(ctx(), MakePaintExtent(area), *cell, mapping, c.filtered);
      ASSERT_NE(wide, nullptr);
      const std::vector<std::vector<uint8_t>> rows = ReadSource(*wide, area);
      const int32_t width = area.x1 - area.x0;
      for (int32_t x = area.x0; x < area.x1; ++x) {
        const IntRect column{x, area.y0, x + 1, area.y1};
        RepeatingImageSource* one = CreateRepeatingImageSource(ctx(), MakePaintExtent(column),
                                                               *cell, mapping, c.filtered);
        ASSERT_NE(one, nullptr);
        const std::vector<std::vector<uint8_t>> pixels = ReadSource(*one, column);
        for (int32_t y = area.y0; y < area.y1; ++y) {
          ASSERT_EQ(rows[static_cast<size_t>((y - area.y0) * width + x - area.x0)],
                    pixels[static_cast<size_t>(y - area.y0)])
              << c.map.a << " " << c.filtered << " at " << x << "," << y;
        }
      }
    });
  }
}

TEST_F(RepeatingImageSourceTest, WindowReadsWhatTheWholeRasterReads) {
  // The window's pixels are copied from the raster (wrapping past its far edges); read
  // through the window's mapping they must give the bytes of the whole raster, repeated.
  const struct {
    AffineMap map;
    IntRect area;
  } cases[] = {
      {{0.5, 0, 0, 0.5, 0, 0}, {3, 2, 9, 7}},                    // inside one period
      {{0.5, 0, 0, -0.5, 0, 20}, {0, 0, 6, 5}},                  // from the cell's corner: wraps
      {{0.5, 0, 0, 0.5, 4, 3}, {3, 2, 10, 6}},                   // across the raster's edge
      {{-0.25, 0, 0, 0.25, 50.5, -7}, {-30, -10, -27, 1}},       // mirrored, far off
      {{0.4, 0.1, -0.1, 0.4, 2, 3}, {0, 0, 7, 5}},               // turned
      {{0.5, 0, 0, 0.5, 0, 0}, {0, 0, 40, 3}},                   // rows of many periods
      {{0.5, 0, 0, 0.5, 1e7 + 0.25, -2e6}, {11, 5, 13, 30}},     // far away, tall
  };
  for (const auto& c : cases) {
    for (const bool filtered : {false, true}) {
      testing::RunInEngine(ctx(), [&] {
        Arena& arena = ctx().CurrentTask().TransientArena();
        ArenaCheckpoint checkpoint(arena);
        const auto pixel = [](int32_t x, int32_t y, uint8_t* p) {
          p[3] = static_cast<uint8_t>((x * 37 + y * 91) % 256);
          p[0] = static_cast<uint8_t>(p[3] * x / 40), p[1] = static_cast<uint8_t>(p[3] * y / 30);
          p[2] = static_cast<uint8_t>(p[3] / 2);
        };
        PixelBuffer* whole = MakeCell(ctx(), 40, 30, pixel);
        ImageMapping mapping;
        ASSERT_TRUE(MapRepeatingRaster(c.map, 40, 30, c.area, mapping));
        const PaintExtent extent = MakePaintExtent(c.area);
        const RepeatingRasterWindow window = WindowRepeatingRaster(mapping, extent, filtered);
        const IntRect& w = window.rect;
        ASSERT_TRUE(w.x0 >= 0 && w.y0 >= 0 && w.x1 > w.x0 && w.y1 > w.y0);
        ASSERT_TRUE(w.x1 - w.x0 <= 40 && w.y1 - w.y0 <= 30);
        PixelBuffer* part = MakeCell(ctx(), w.x1 - w.x0, w.y1 - w.y0,
                                     [&](int32_t x, int32_t y, uint8_t* p) {
                                       pixel((x + w.x0) % 40, (y + w.y0) % 30, p);
                                     });
        RepeatingImageSource* reference =
            CreateRepeatingImageSource(ctx(), extent, *whole, mapping, filtered);
        RepeatingImageSource* windowed = CreateRepeatingImageSource(
            ctx(), extent, *part, window.mapping, filtered, &window.wrap);
        ASSERT_NE(reference, nullptr);
        ASSERT_NE(windowed, nullptr);
        ASSERT_EQ(ReadSource(*windowed, c.area), ReadSource(*reference, c.area))
            << c.map.tx << " " << filtered << " window " << w.x0 << "," << w.y0 << " "
            << w.x1 << "," << w.y1;
      });
    }
  }
}

TEST(RepeatingRowPeriodTest, WholeColumnPeriodsOnly) {
  ImageMapping m;
  m.width = 160;
  m.du_dx = int64_t{4} << 32;
  EXPECT_EQ(RepeatingRowPeriod(m, 2000), 40);
  EXPECT_EQ(RepeatingRowPeriod(m, 40), 0);  // not shorter than the row: nothing to copy
  m.du_dx = (int64_t{4} << 32) + 1;
  EXPECT_EQ(RepeatingRowPeriod(m, 2000), 0);
  m.du_dx = int64_t{4} << 32;
  m.dv_dx = 1;  // turned: the row crosses raster rows
  EXPECT_EQ(RepeatingRowPeriod(m, 2000), 0);
  m.dv_dx = 0;
  m.du_dx = -(int64_t{4} << 32);  // mirrored: a period back is the same pixel as one on
  EXPECT_EQ(RepeatingRowPeriod(m, 2000), 40);
}

TEST(RepeatingColumnPeriodTest, WholeRowPeriodsOnly) {
  ImageMapping m;
  m.height = 30;
  m.dv_dy = -(int64_t{3} << 31);  // 1.5 raster rows a device row, upside down
  EXPECT_EQ(RepeatingColumnPeriod(m, 100), 20);
  EXPECT_EQ(RepeatingColumnPeriod(m, 20), 0);
  m.dv_dy = (int64_t{3} << 31) + 1;
  EXPECT_EQ(RepeatingColumnPeriod(m, 100), 0);
  m.dv_dy = int64_t{3} << 31;
  m.du_dy = 1;  // sheared: each row starts further along the raster's rows
  EXPECT_EQ(RepeatingColumnPeriod(m, 100), 0);
  m.du_dy = 0;
  m.dv_dx = int64_t{1} << 30;  // rows that slope still repeat down the page
  EXPECT_EQ(RepeatingColumnPeriod(m, 100), 20);
}

// While it lives, the source samples every pixel and reads the raster's alpha.
class PlainRepeats {
 public:
  PlainRepeats() : saved_(SetRepeatingImageShortcuts(false)) {}
  ~PlainRepeats() { SetRepeatingImageShortcuts(saved_); }
  PlainRepeats(const PlainRepeats&) = delete;
  PlainRepeats& operator=(const PlainRepeats&) = delete;

 private:
  bool saved_;
};


TEST_F(RepeatingImageSourceTest, ShortcutsReadWhatSamplingEveryPixelReads) {
  const AffineMap maps[] = {
      {1, 0, 0, 1, 2, 1},                      // one raster pixel a device pixel
      {0.5, 0, 0, -0.5, 0.25, 30},             // oversampled twice, upside down
      {-0.5, 0, 0, 0.5, 3.5, 0},               // mirrored
      {0.25, 0, 0, 0.25, 3.125, 7.75},         // oversampled four times
      {2, 0, 0, 2, 0.75, 0.5},                 // magnified
      {0.3, 0, 0, 0.3, 0, 0},                  // no whole period
      {0.5, 0, 0, 0.75, 0, 0},                 // whole columns, rows of no whole period
      {0.5, 0.1, 0, 0.5, 0, 0},                // rows slope: rows repeat, columns do not
      {0.5, 0, 0.2, 0.5, 0, 0},                // sheared the other way
      {0.4 * std::cos(0.3), 0.4 * std::sin(0.3), -0.4 * std::sin(0.3), 0.4 * std::cos(0.3),
       -5, 9},                                 // turned
      {0.5, 0, 0, 0.5, 1e8, -3e7},             // far away
  };
  for (const AffineMap& m : maps) {
    for (const bool opaque : {false, true}) {
      for (const bool filtered : {false, true}) {
        testing::RunInEngine(ctx(), [&] {
          Arena& arena = ctx().CurrentTask().TransientArena();
          ArenaCheckpoint checkpoint(arena);
          PixelBuffer* cell = MakeCell(ctx(), 12, 8, [&](int32_t x, int32_t y, uint8_t* p) {
            p[3] = opaque ? 255 : static_cast<uint8_t>((x * 37 + y * 91) % 256);
            p[0] = static_cast<uint8_t>(p[3] * x / 12), p[1] = static_cast<uint8_t>(p[3] * y / 8);
            p[2] = static_cast<uint8_t>(p[3] / 2);
          });
          const IntRect area{-7, 3, 61, 40};
          ImageMapping mapping;
          ASSERT_TRUE(MapRepeatingRaster(m, 12, 8, area, mapping));
          RepeatingImageSource* fast =
              CreateRepeatingImageSource(ctx(), MakePaintExtent(area), *cell, mapping, filtered);
          ASSERT_NE(fast, nullptr);
          EXPECT_EQ(fast->alpha_opaque, opaque);
          RepeatingImageSource* plain = nullptr;
          {
            PlainRepeats off;
            plain =
                CreateRepeatingImageSource(ctx(), MakePaintExtent(area), *cell, mapping, filtered);
          }
          ASSERT_NE(plain, nullptr);
          EXPECT_FALSE(plain->alpha_opaque);
          ASSERT_EQ(ReadSource(*fast, area, /*scrambled=*/true), ReadSource(*plain, area))
              << m.a << " " << m.b << " " << m.c << " " << m.d << " " << opaque << filtered;
        });
      }
    }
  }
}

TEST_F(RepeatingImageSourceTest, SingularOrEmptyMapsAreRefused) {
  ImageMapping mapping;
  EXPECT_FALSE(MapRepeatingRaster({0, 0, 0, 0, 1, 1}, 4, 4, {0, 0, 8, 8}, mapping));
  EXPECT_FALSE(MapRepeatingRaster({1, 2, 2, 4, 0, 0}, 4, 4, {0, 0, 8, 8}, mapping));
  EXPECT_FALSE(MapRepeatingRaster({1, 0, 0, 1, 0, 0}, 0, 4, {0, 0, 8, 8}, mapping));
  EXPECT_FALSE(MapRepeatingRaster({1e-12, 0, 0, 1e-12, 0, 0}, 4, 4, {0, 0, 8, 8}, mapping));
}

}  // namespace
}  // namespace scryva
