#include "raster/masked_paint_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "runtime/arena.h"
#include "runtime/counted_handle.h"
#include "runtime/task.h"
#include "raster/blend_formulas.h"
#include "raster/byte_math.h"
#include "raster/constant_sources.h"
#include "raster/coverage_mask.h"
#include "raster/coverage_source.h"
#include "raster/group_painter.h"
#include "raster/packed_path.h"
#include "raster/pixel_layout.h"
#include "raster/registered_plane_cursor.h"
#include "raster/span_painter.h"
#include "raster/stage_assembly.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class MaskedPaintOpsTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  // A one-row BGRA buffer holding {alpha, c0, c1, c2} per column, and a source over it.
  PaintSource* Pixels(const std::vector<std::array<uint8_t, 4>>& pixels) {
    const int32_t width = static_cast<int32_t>(pixels.size());
    auto* buffer = arena().New<PixelBuffer>(ctx(), arena(), IntRect{0, 0, width, 1},
                                            PixelLayout::InitColorOnly(3), true);
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = PlanePixelAddress(*buffer->StoredColor(), x, 0);
      p[3] = pixels[x][0];
      p[2] = pixels[x][1];
      p[1] = pixels[x][2];
      p[0] = pixels[x][3];
    }
    return CreatePlanarSource(ctx(), MakePaintExtent({0, 0, width, 1}), nullptr,
                              buffer->AlphaPlane(), buffer->ColorPlane());
  }

  // A source of one constant pixel {alpha, c0, c1, c2}.
  PaintSource* Constant(const std::array<uint8_t, 4>& pixel, const PaintExtent& extent) {
    const uint8_t colour[3] = {pixel[1], pixel[2], pixel[3]};
    const PlaneCursor& c = *CreateByteColorSource(ctx(), extent, colour)->entries[0].color;
    const Fixed alpha = pixel[0] == 255 ? kFixedOne : (Fixed{pixel[0]} << 8) + 0x80;
    const PlaneCursor& a = *CreateConstantByteSource(ctx(), extent, alpha)->entries[0].alpha;
    const PlaneDescriptor colour_plane{c.data, c.origin, c.steps};
    const PlaneDescriptor alpha_plane{a.data, a.origin, a.steps};
    return CreatePlanarSource(ctx(), extent, &alpha_plane, &alpha_plane, &colour_plane);
  }

  // Drains a source over row 0 into a fresh BGRA buffer; {alpha, c0, c1, c2} per column.
  std::vector<std::array<int, 4>> Drain(PaintSource& source, int32_t width) {
    auto* target = arena().New<PixelBuffer>(ctx(), arena(), IntRect{0, 0, width, 1},
                                            PixelLayout::InitColorOnly(3), true);
    const PlaneTriple cursors{nullptr, MakePlaneCursor(ctx(), target->StoredAlpha()),
                              MakePlaneCursor(ctx(), target->StoredColor())};
    CompositeOverExtent(ctx(), MakePaintExtent({0, 0, width, 1}), source, cursors);
    std::vector<std::array<int, 4>> result;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = PlanePixelAddress(*target->StoredColor(), x, 0);
      result.push_back({p[3], p[2], p[1], p[0]});
    }
    return result;
  }

  testing::TestEngine engine;
};

// The 4-byte Normal loops (a constant paint and a paint of pixels, premultiplied or not) give
// the bytes of the Normal formula over any bytes, invalid premultiplication included:
// colour D(cs x 255 + (255 - as) cb) kept to its low byte, alpha U(ab, as).
TEST_F(MaskedPaintOpsTest, NormalOverFourBytePixelsKeepsTheFormulaBytes) {
  testing::RunInEngine(ctx(), [&] {
    std::mt19937 random(5);
    const auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
    constexpr int32_t kWidth = 64;
    for (int round = 0; round < 40; ++round) {
      ArenaCheckpoint checkpoint(arena());
      const PaintExtent extent = MakePaintExtent({0, 0, kWidth, 1});
      std::vector<std::array<uint8_t, 4>> under(kWidth), over(kWidth);
      for (auto& p : under) p = {byte(), byte(), byte(), byte()};
      for (auto& p : over) p = {byte(), byte(), byte(), byte()};
      // Every other paint of pixels validly premultiplied, which the paths four pixels at a
      // time take.
      if (round % 4 == 1) {
        for (auto& p : over) {
          for (int k = 1; k < 4; ++k) p[k] = static_cast<uint8_t>(p[k] % (p[0] + 1));
        }
      }
      over[0][0] = 255;  // an opaque pixel among the others
      std::array<uint8_t, 4> single = {byte(), byte(), byte(), byte()};
      const bool constant = round % 2 == 0;
      // Every other constant pixel validly premultiplied (colour at most alpha).
      if (round % 4 == 0) {
        for (int k = 1; k < 4; ++k) single[k] = static_cast<uint8_t>(single[k] % (single[0] + 1));
      }
      PaintSource* paint = constant ? Constant(single, extent) : Pixels(over);
      const PlaneTriple row = CreateArenaPixelBuffer(ctx(), PixelLayout::InitColorOnly(3), extent);
      PaintSource* stage = CreateNormalCompositeStage(ctx(), extent, row, *Pixels(under), *paint);
      const auto out = Drain(*stage, kWidth);
      for (int32_t x = 0; x < kWidth; ++x) {
        const std::array<uint8_t, 4>& s = constant ? single : over[x];
        EXPECT_EQ(out[x][0], Union255(under[x][0], s[0])) << round << " " << x;
        for (int k = 1; k < 4; ++k) {
          EXPECT_EQ(out[x][k], LowByte(Div255(s[k] * 255 + (255 - s[0]) * under[x][k])))
              << round << " " << x << " " << k;
        }
      }
    }
  });
}

// Backdrop removal over a constant backdrop (the white page, or any pixel) and each blend
// function with a constant paint, over 4-byte rows of any bytes: the formula bytes, in
// whole groups of four pixels and in the columns left over.
TEST_F(MaskedPaintOpsTest, ConstantInputStagesKeepTheFormulaBytes) {
  testing::RunInEngine(ctx(), [&] {
    std::mt19937 random(9);
    const auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
    constexpr int32_t kWidth = 37;
    const PaintExtent extent = MakePaintExtent({0, 0, kWidth, 1});
    for (int round = 0; round < 24; ++round) {
      ArenaCheckpoint checkpoint(arena());
      std::vector<std::array<uint8_t, 4>> row(kWidth);
      for (auto& p : row) p = {byte(), byte(), byte(), byte()};
      std::array<uint8_t, 4> single = {byte(), byte(), byte(), byte()};
      if (round == 0) single = {0, 255, 255, 255};  // the white page
      const auto fresh = [&] {
        return CreateArenaPixelBuffer(ctx(), PixelLayout::InitColorOnly(3), extent);
      };
      PaintSource* removal = CreatePairStage(ctx(), StageKind::kBackdropRemoval, extent,
                                             fresh(), *Constant(single, extent), *Pixels(row));
      const auto removed = Drain(*removal, kWidth);
      for (int32_t x = 0; x < kWidth; ++x) {
        const int united = Union255(single[0], row[x][0]);
        EXPECT_EQ(removed[x][0], united);
        for (int k = 1; k < 4; ++k) {
          const int taken = Div255((255 - united) * single[k]);
          const int expected = row[x][k] >= taken ? std::min(united, row[x][k] - taken) : 0;
          EXPECT_EQ(removed[x][k], expected) << round << " " << x << " " << k;
        }
      }
      const int32_t mode = 1 + round % 11;
      const bool subtractive = round % 2 == 1;
      PaintSource* blend = CreateBlendStage(ctx(), extent, mode, subtractive, fresh(),
                                            *Pixels(row), *Constant(single, extent));
      const auto blended = Drain(*blend, kWidth);
      const BlendFunction f = BlendFunctionFor(mode, subtractive);
      for (int32_t x = 0; x < kWidth; ++x) {
        EXPECT_EQ(blended[x][0], single[0]);
        for (int k = 1; k < 4; ++k) {
          EXPECT_EQ(blended[x][k], f(row[x][0], row[x][k], single[0], single[k]))
              << mode << " " << x << " " << k;
        }
      }
    }
  });
}

// A fill drawn through a clip mask (a triangle's coverage held in a mask buffer) onto the
// page: every pixel is the paint times the mask byte, then over the white page; outside the
// triangle the page stays white and transparent.
TEST_F(MaskedPaintOpsTest, FillUnderAClipMaskIsThePaintTimesTheMask) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    constexpr int32_t kSize = 24;
    const PaintExtent extent = MakePaintExtent({0, 0, kSize, kSize});
    PackedPath triangle(arena(), 8);
    testing::PathBuilder(triangle).Move(2.3, 1.5).Line(21.7, 6.25).Line(5.5, 22.8).Close();
    // The expected mask bytes, read from the coverage itself row by row.
    std::vector<int> mask(kSize * kSize, 0);
    CoverageSource* coverage = CreatePathCoverage(ctx(), extent, triangle.begin(),
                                                  triangle.end(), kIdentityMatrix, nullptr,
                                                  false);
    coverage->SetRow(0);
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize;) {
        const int32_t end = coverage->Run(x, kSize);
        for (int32_t c = x; c < end; ++c) {
          mask[y * kSize + c] = coverage->run_kind == kRunEmpty  ? 0
                                : coverage->run_kind == kRunFull ? 255
                                                                 : coverage->RowByte(c);
        }
        x = end;
      }
      coverage->NextRow();
    }
    PaintSource* clip = CreateCoverageMask(
        ctx(), extent,
        *CreatePathCoverage(ctx(), extent, triangle.begin(), triangle.end(), kIdentityMatrix,
                            nullptr, false),
        nullptr);
    const std::array<uint8_t, 4> paint = {128, 100, 20, 128};  // premultiplied
    CountedHandle<testing::DeviceColorSpaceDouble> space =
        MakeCounted<testing::DeviceColorSpaceDouble>(ctx(), ctx(), testing::DeviceFamily::kRgb);
    GroupPainter* page = CreatePageGroupPainter(ctx(), extent, *space);
    PaintSource* masked = CreateMaskedPaintStage(
        ctx(), extent, CreateArenaPixelBuffer(ctx(), PixelLayout::InitColorOnly(3), extent),
        *clip, *Constant(paint, extent));
    CompositePaintInto(ctx(), *page, extent, *masked, 0);
    int partial = 0;
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        const int m = mask[y * kSize + x];
        partial += m != 0 && m != 255;
        const uint8_t* p = PlanePixelAddress(*page->Buffer().StoredColor(), x, y);
        const int alpha = Div255(m * paint[0]);
        ASSERT_EQ(p[3], alpha) << x << " " << y;
        for (int k = 1; k < 4; ++k) {
          const int colour = Div255(m * paint[k]);
          ASSERT_EQ(p[3 - k], Div255(colour * 255 + (255 - alpha) * 255)) << x << " " << y;
        }
      }
    }
    EXPECT_GT(partial, 20);  // the edges went through the per-pixel path
  });
}

// Masks multiplied into each other: the second mask is the first times the new coverage.
TEST_F(MaskedPaintOpsTest, SecondClipMaskIsTheProductOfBoth) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    constexpr int32_t kSize = 16;
    const PaintExtent extent = MakePaintExtent({0, 0, kSize, kSize});
    PackedPath first(arena(), 8);
    testing::PathBuilder(first).Rect(1.25, 0.5, 13.6, 15.3);
    PackedPath second(arena(), 8);
    testing::PathBuilder(second).Move(0, 0).Line(16, 3.3).Line(2.7, 16).Close();
    const auto coverage = [&](PackedPath& path) {
      return CreatePathCoverage(ctx(), extent, path.begin(), path.end(), kIdentityMatrix,
                                nullptr, false);
    };
    PaintSource* a = CreateCoverageMask(ctx(), extent, *coverage(first), nullptr);
    PaintSource* b = CreateCoverageMask(ctx(), extent, *coverage(second), nullptr);
    PaintSource* both = CreateCoverageMask(ctx(), extent, *coverage(second), a);
    const auto byte_at = [](PaintSource* mask, int32_t x, int32_t y) {
      const PlaneCursor& c = *mask->entries[0].shape;
      return PlanePixelAddress({c.data, c.origin, c.steps}, x, y)[c.steps->first_offset];
    };
    for (int32_t y = 0; y < kSize; ++y) {
      for (int32_t x = 0; x < kSize; ++x) {
        ASSERT_EQ(byte_at(both, x, y), Div255(byte_at(a, x, y) * byte_at(b, x, y)))
            << x << " " << y;
      }
    }
  });
}

// The row buffer of a mask or masked paint is one row read at every y, in the asked layout.
TEST_F(MaskedPaintOpsTest, MaskRowBufferIsOneRowInTheAskedLayout) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    const PaintExtent extent = MakePaintExtent({3, 10, 11, 30});
    const PlaneTriple mask = CreateMaskRowBuffer(ctx(), 2, 2, false, 0, extent);
    ASSERT_NE(mask.shape, nullptr);
    EXPECT_EQ(mask.color, nullptr);
    EXPECT_EQ(mask.shape->steps->pixel_step, 1);
    EXPECT_EQ(mask.shape->steps->row_stride, 0);
    EXPECT_EQ(CursorRowAddress(*mask.shape, 10), CursorRowAddress(*mask.shape, 29));
    const PlaneTriple paint = CreateMaskRowBuffer(ctx(), 0, 3, true, 3, extent);
    EXPECT_EQ(paint.shape, nullptr);
    ASSERT_NE(paint.alpha, nullptr);
    ASSERT_NE(paint.color, nullptr);
    EXPECT_TRUE(IsBgraDestination(paint));
    EXPECT_EQ(paint.color->steps->row_stride, 0);
    // Columns 3 to 10 are all addressable in the one row.
    EXPECT_EQ(CursorColumnAddress(*paint.color, 10) - CursorColumnAddress(*paint.color, 3), 28);
  });
}

// Only cursors over planes that move with the row join the loop's collector.
TEST_F(MaskedPaintOpsTest, RegisteredCursorsJoinOnlyWhenTheirPlaneMoves) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    auto* buffer = arena().New<PixelBuffer>(ctx(), arena(), IntRect{0, 0, 8, 8},
                                            PixelLayout::InitColorOnly(3), true);
    const PlaneDescriptor opaque = OpaquePlane();
    InputCollector collector(ctx());
    EXPECT_EQ(MakeRegisteredPlaneCursor(ctx(), collector,
                                        static_cast<const PlaneDescriptor*>(nullptr)),
              nullptr);
    EXPECT_NE(MakeRegisteredPlaneCursor(ctx(), collector, &opaque), nullptr);
    EXPECT_EQ(collector.CursorCount(), 0u);
    PlaneCursor* moving = MakeRegisteredPlaneCursor(ctx(), collector, buffer->StoredColor());
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(collector.CursorCount(), 1u);
    collector.SetRow(5);
    EXPECT_EQ(moving->row, CursorRowAddress(*moving, 5));
  });
}

}  // namespace
}  // namespace scryva
