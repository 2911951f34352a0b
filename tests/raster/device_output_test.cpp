#include "raster/device_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/arena.h"
#include "runtime/span_region.h"
#include "runtime/task.h"
#include "raster/constant_sources.h"
#include "raster/memory_bitmap.h"
#include "raster/pixel_layout.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class DeviceOutputTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  PlanarSource* Grey(uint8_t level, const PaintExtent& where) {
    const uint8_t bytes[3] = {level, level, level};
    return CreateByteColorSource(ctx(), where, bytes);
  }

  static uint16_t Halfword(MemoryBitmap& bitmap, int32_t x, int32_t y) {
    const uint8_t* p = bitmap.PixelAt(x, y);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
  }

  testing::TestEngine engine;
  const PaintExtent extent = MakePaintExtent({0, 0, 4, 4});
};

TEST_F(DeviceOutputTest, Rgb565DitherAtTheFourPositions) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    MemoryBitmap bitmap(kRasterRgb565, 4, 4);
    DrawBufferToTarget(bitmap.Target(), ctx(), {}, extent, nullptr, {}, *Grey(128, extent), 0);
    const int32_t red[4] = {15, 16, 16, 15};
    const int32_t green[4] = {31, 32, 32, 31};
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        const int32_t d = (y & 1) * 2 + (x & 1);
        const uint16_t v = Halfword(bitmap, x, y);
        EXPECT_EQ(v >> 11, red[d]) << x << "," << y;
        EXPECT_EQ((v >> 5) & 63, green[d]) << x << "," << y;
        EXPECT_EQ(v & 31, red[d]) << x << "," << y;
      }
    }
    EXPECT_EQ(bitmap.LockCount(), 0);
    for (int32_t d = 0; d < 4; ++d) {
      EXPECT_EQ(Rgb565Value(255, 255, 255, d), 0xFFFF);
      EXPECT_EQ(Rgb565Value(0, 0, 0, d), 0);
    }
    // The swapped kind stores the same halfwords with their bytes exchanged.
    MemoryBitmap swapped(kRasterRgb565Swapped, 4, 4);
    DrawBufferToTarget(swapped.Target(), ctx(), {}, extent, nullptr, {}, *Grey(128, extent), 0);
    for (int32_t x = 0; x < 2; ++x) {
      EXPECT_EQ(swapped.PixelAt(x, 1)[0], bitmap.PixelAt(x, 1)[1]);
      EXPECT_EQ(swapped.PixelAt(x, 1)[1], bitmap.PixelAt(x, 1)[0]);
    }
  });
}

TEST_F(DeviceOutputTest, TrueColourKindsPlaceTheComponentsAndKeepTheUnusedByte) {
  const struct {
    int32_t kind;
    int32_t r, g, b;  // byte positions
    int32_t kept;     // -1: none
  } cases[] = {{kRasterBgr24, 2, 1, 0, -1}, {kRasterBgrx32, 2, 1, 0, 3}, {kRasterXrgb32, 1, 2, 3, 0}};
  for (const auto& c : cases) {
    testing::RunInEngine(ctx(), [&] {
      ArenaCheckpoint checkpoint(arena());
      MemoryBitmap bitmap(c.kind, 4, 4);
      for (int32_t y = 0; y < 4; ++y) std::memset(bitmap.PixelAt(0, y), 0xAB, 4 * static_cast<size_t>(bitmap.BytesPerPixel()));
      const uint8_t bytes[3] = {10, 20, 30};
      PlanarSource* colour = CreateByteColorSource(ctx(), extent, bytes);
      DrawBufferToTarget(bitmap.Target(), ctx(), {1, 1}, MakePaintExtent({0, 0, 2, 2}), nullptr,
                         {1, 1}, *colour, 0);
      const uint8_t* p = bitmap.PixelAt(2, 2);
      EXPECT_EQ(p[c.r], 10) << c.kind;
      EXPECT_EQ(p[c.g], 20) << c.kind;
      EXPECT_EQ(p[c.b], 30) << c.kind;
      if (c.kept >= 0) {
        EXPECT_EQ(p[c.kept], 0xAB) << c.kind;
      }
      // Outside the moved extent nothing is written.
      EXPECT_EQ(bitmap.PixelAt(0, 0)[0], 0xAB) << c.kind;
      EXPECT_EQ(bitmap.PixelAt(3, 3)[0], 0xAB) << c.kind;
    });
  }
}

TEST_F(DeviceOutputTest, XorTwiceRestoresAndTheZeroPlaneChangesNothing) {
  for (const int32_t kind : {kRasterRgb565, kRasterRgb565Swapped, kRasterBgr24, kRasterBgrx32,
                             kRasterXrgb32}) {
    testing::RunInEngine(ctx(), [&] {
      ArenaCheckpoint checkpoint(arena());
      MemoryBitmap bitmap(kind, 4, 4);
      for (int32_t y = 0; y < 4; ++y) {
        for (int32_t i = 0; i < 4 * bitmap.BytesPerPixel(); ++i) {
          bitmap.PixelAt(0, y)[i] = static_cast<uint8_t>(y * 31 + i * 7);
        }
      }
      const size_t bytes = static_cast<size_t>(bitmap.Pixels()->stride) * 4;
      const std::vector<uint8_t> before(bitmap.PixelAt(0, 0), bitmap.PixelAt(0, 0) + bytes);
      PlanarSource* overlay = Grey(77, extent);
      DrawSourceToTarget(bitmap.Target(), ctx(), {}, extent, nullptr, {}, *overlay, 0);
      EXPECT_NE(std::memcmp(before.data(), bitmap.PixelAt(0, 0), before.size()), 0);
      DrawSourceToTarget(bitmap.Target(), ctx(), {}, extent, nullptr, {}, *overlay, 0);
      EXPECT_EQ(std::memcmp(before.data(), bitmap.PixelAt(0, 0), before.size()), 0) << kind;
      DrawSourceToTarget(bitmap.Target(), ctx(), {}, extent, nullptr, {},
                         *CreateEmptySource(ctx(), extent), 0);
      EXPECT_EQ(std::memcmp(before.data(), bitmap.PixelAt(0, 0), before.size()), 0) << kind;
    });
  }
}

TEST_F(DeviceOutputTest, OnlyFlaggedSpansOfTheRegionAreWritten) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    MemoryBitmap bitmap(kRasterBgrx32, 8, 4);
    SpanRegion region(ctx());
    const RegionSpan spans[] = {{1, 3, 1}, {3, 5, 0}, {6, 7, 1}};
    region.AppendBand(1, 3, spans, 3);
    const PaintExtent wide = MakePaintExtent({0, 0, 8, 4});
    DrawBufferToTarget(bitmap.Target(), ctx(), {}, wide, &region, {}, *Grey(200, wide), 0);
    const char* expected[4] = {"........", ".##...#.", ".##...#.", "........"};
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(bitmap.PixelAt(x, y)[0] == 200, expected[y][x] == '#') << x << "," << y;
      }
    }
  });
}

// Components beyond [0, 1.0] are clamped, not wrapped (1.5 once gave 127).
TEST_F(DeviceOutputTest, FillTargetRectClampsComponents) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    MemoryBitmap bitmap(kRasterBgr24, 4, 4);
    FillTargetRect(ctx(), {}, nullptr, {}, {1, 1, 3, 3}, kFixedOne + kFixedHalf, -kFixedOne,
                   kFixedHalf, bitmap.Target());
    const uint8_t* p = bitmap.PixelAt(2, 2);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[0], 127);
    EXPECT_EQ(bitmap.PixelAt(0, 0)[2], 0);
  });
}

// Three components are read per pixel: a one-channel source would be read past its end.
TEST_F(DeviceOutputTest, SourcesWithFewerThanThreeComponentsAreRefused) {
  ArenaCheckpoint checkpoint(arena());
  MemoryBitmap bitmap(kRasterBgrx32, 4, 4);
  const uint8_t one[1] = {9};
  PlanarSource* grey = CreateByteColorSource(ctx(), extent, one);
  const auto error = testing::CaptureError(ctx(), [&] {
    DrawBufferToTarget(bitmap.Target(), ctx(), {}, extent, nullptr, {}, *grey, 0);
  });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, kOutOfRange);
  EXPECT_EQ(bitmap.LockCount(), 0);
  EXPECT_EQ(grey->collector, nullptr);
}

// Memory running out during a write is code 0, and the bitmap is unlocked again.
TEST_F(DeviceOutputTest, ExhaustedMemoryLeavesTheBitmapUnlocked) {
  ArenaCheckpoint checkpoint(arena());
  MemoryBitmap bitmap(kRasterBgrx32, 4, 4);
  auto* page = arena().New<PixelBuffer>(ctx(), arena(), IntRect{0, 0, 4, 4},
                                        PixelLayout::InitColorOnly(3), true);
  PlanarSource* source =
      CreatePlanarSource(ctx(), extent, nullptr, page->AlphaPlane(), page->ColorPlane());
  engine.heap.FailAlways(true);
  const auto error = testing::CaptureError(ctx(), [&] {
    DrawBufferToTarget(bitmap.Target(), ctx(), {}, extent, nullptr, {}, *source, 0);
  });
  engine.heap.FailAlways(false);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->code, kOutOfMemory);
  EXPECT_EQ(bitmap.LockCount(), 0);
  EXPECT_EQ(source->collector, nullptr);
}

// The page buffer's layout takes the wide loops: every width and starting column crosses
// their tails, and each pixel must be the one-pixel formula's (Rgb565Value at its dither
// position, or the three colour bytes with the raster's fourth byte kept), stored or XORed.
TEST_F(DeviceOutputTest, PageRowsMatchThePixelFormulaAtEveryWidthAndPhase) {
  std::mt19937 random(9);
  for (const int32_t kind : {kRasterRgb565, kRasterRgb565Swapped, kRasterBgrx32}) {
    for (const bool xor_mode : {false, true}) {
      for (int32_t width = 1; width <= 19; ++width) {
        for (const int32_t x0 : {0, 1}) {
          ArenaCheckpoint checkpoint(arena());
          const IntRect rect{x0, 0, x0 + width, 2};
          auto* page = arena().New<PixelBuffer>(ctx(), arena(), rect,
                                                PixelLayout::InitColorOnly(3), true);
          for (int32_t y = 0; y < 2; ++y) {
            uint8_t* row = PlanePixelAddress(*page->ColorPlane(), x0, y);
            for (int32_t i = 0; i < 4 * width; ++i) row[i] = static_cast<uint8_t>(random());
          }
          MemoryBitmap bitmap(kind, x0 + width + 1, 2);
          for (int32_t y = 0; y < 2; ++y) {
            for (int32_t i = 0; i < (x0 + width + 1) * bitmap.BytesPerPixel(); ++i) {
              bitmap.PixelAt(0, y)[i] = static_cast<uint8_t>(random());
            }
          }
          MemoryBitmap before(kind, x0 + width + 1, 2);
          std::memcpy(before.PixelAt(0, 0), bitmap.PixelAt(0, 0),
                      static_cast<size_t>(bitmap.Pixels()->stride) * 2);
          PlanarSource* source = CreatePlanarSource(ctx(), MakePaintExtent(rect), nullptr,
                                                    page->AlphaPlane(), page->ColorPlane());
          if (xor_mode) {
            DrawSourceToTarget(bitmap.Target(), ctx(), {}, MakePaintExtent(rect), nullptr, {},
                               *source, 0);
          } else {
            DrawBufferToTarget(bitmap.Target(), ctx(), {}, MakePaintExtent(rect), nullptr, {},
                               *source, 0);
          }
          for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < x0 + width + 1; ++x) {
              const uint8_t* old = before.PixelAt(x, y);
              const uint8_t* got = bitmap.PixelAt(x, y);
              std::vector<uint8_t> want(old, old + bitmap.BytesPerPixel());
              if (x >= x0 && x < x0 + width) {
                const uint8_t* p = PlanePixelAddress(*page->ColorPlane(), x, y);
                if (kind == kRasterBgrx32) {
                  for (int k = 0; k < 3; ++k) want[k] = xor_mode ? want[k] ^ p[k] : p[k];
                } else {
                  uint16_t h = Rgb565Value(p[2], p[1], p[0], (y & 1) * 2 + (x & 1));
                  if (kind == kRasterRgb565Swapped) {
                    h = static_cast<uint16_t>(h >> 8 | h << 8);
                  }
                  const uint8_t bytes[2] = {static_cast<uint8_t>(h),
                                            static_cast<uint8_t>(h >> 8)};
                  for (int k = 0; k < 2; ++k) {
                    want[k] = xor_mode ? want[k] ^ bytes[k] : bytes[k];
                  }
                }
              }
              ASSERT_EQ(std::vector<uint8_t>(got, got + bitmap.BytesPerPixel()), want)
                  << "kind " << kind << " xor " << xor_mode << " width " << width << " from "
                  << x0 << " at " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST_F(DeviceOutputTest, UnknownKindsWriteNothing) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    MemoryBitmap bitmap(9, 2, 2);
    DrawBufferToTarget(bitmap.Target(), ctx(), {}, extent, nullptr, {}, *Grey(5, extent), 0);
    EXPECT_EQ(bitmap.PixelAt(1, 1)[0], 0);
  });
}

}  // namespace
}  // namespace scryva
