#include "raster/stage_assembly.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "raster/blend_formulas.h"
#include "raster/constant_sources.h"
#include "raster/coverage_mask.h"
#include "raster/coverage_source.h"
#include "raster/packed_path.h"
#include "raster/pixel_layout.h"
#include "raster/span_painter.h"
#include "tests/support/device_color_doubles.h"
#include "tests/support/engine_scope.h"
#include "tests/support/path_builder.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

class StageAssemblyTest : public ::testing::Test {
 protected:
  EngineContext& ctx() { return engine.Context(); }
  Arena& arena() { return ctx().CurrentTask().TransientArena(); }

  // A one-pixel-high BGRA buffer source (4 columns) holding alpha and three colour bytes
  // per column.
  PaintSource* Pixels(const std::vector<std::array<uint8_t, 4>>& pixels, PixelBuffer** out) {
    const IntRect rect{0, 0, static_cast<int32_t>(pixels.size()), 1};
    auto* buffer = arena().New<PixelBuffer>(ctx(), arena(), rect, PixelLayout::InitColorOnly(3),
                                            true);
    for (size_t x = 0; x < pixels.size(); ++x) {
      uint8_t* p = PlanePixelAddress(*buffer->StoredColor(), static_cast<int32_t>(x), 0);
      p[3] = pixels[x][0];  // alpha
      p[2] = pixels[x][1];  // component 0
      p[1] = pixels[x][2];
      p[0] = pixels[x][3];
    }
    if (out != nullptr) *out = buffer;
    return CreatePlanarSource(ctx(), extent, nullptr, buffer->AlphaPlane(),
                              buffer->ColorPlane());
  }

  // Runs a source over row 0 into a fresh BGRA buffer; answers alpha, c0 of each column.
  std::vector<std::array<int, 2>> Drain(PaintSource& source, int32_t width) {
    auto* target = arena().New<PixelBuffer>(ctx(), arena(), IntRect{0, 0, width, 1},
                                            PixelLayout::InitColorOnly(3), true);
    const PlaneTriple cursors{nullptr, MakePlaneCursor(ctx(), target->StoredAlpha()),
                              MakePlaneCursor(ctx(), target->StoredColor())};
    CompositeOverExtent(ctx(), MakePaintExtent({0, 0, width, 1}), source, cursors);
    std::vector<std::array<int, 2>> result;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = PlanePixelAddress(*target->StoredColor(), x, 0);
      result.push_back({p[3], p[2]});
    }
    return result;
  }

  // One image row (alpha and colour planes over `rect`) composed over `under` twice: into a
  // plain 4-byte destination and into one with a shape plane, which takes the plain stage.
  // Each result holds four bytes a pixel as the page stores them.
  std::array<std::vector<uint8_t>, 2> ComposeImageRowBothWays(
      const std::vector<std::array<uint8_t, 4>>& under, const IntRect& rect,
      const PlaneDescriptor& alpha, const PlaneDescriptor& colour) {
    const PaintExtent row = MakePaintExtent(rect);
    std::array<std::vector<uint8_t>, 2> results;
    for (size_t shaped = 0; shaped < 2; ++shaped) {
      PaintSource* backdrop = Pixels(under, nullptr);
      backdrop->bounds = rect;
      PaintSource* paint = CreatePlanarSource(ctx(), row, &alpha, &alpha, &colour);
      const PixelLayout destination = shaped ? PixelLayout(3, 2, 3, true, false, false)
                                             : PixelLayout::InitColorOnly(3);
      PaintSource* over = CreateNormalCompositeStage(
          ctx(), row, CreateArenaPixelBuffer(ctx(), destination, row), *backdrop, *paint);
      auto* target =
          arena().New<PixelBuffer>(ctx(), arena(), rect, PixelLayout::InitColorOnly(3), true);
      const PlaneTriple cursors{nullptr, MakePlaneCursor(ctx(), target->StoredAlpha()),
                                MakePlaneCursor(ctx(), target->StoredColor())};
      CompositeOverExtent(ctx(), row, *over, cursors);
      for (int32_t x = 0; x < rect.x1; ++x) {
        const uint8_t* p = PlanePixelAddress(*target->StoredColor(), x, 0);
        results[shaped].insert(results[shaped].end(), p, p + 4);
      }
    }
    return results;
  }

  PlaneTriple RowBuffer() {
    return CreateArenaPixelBuffer(ctx(), PixelLayout::InitColorOnly(3), extent);
  }

  testing::TestEngine engine;
  const PaintExtent extent = MakePaintExtent({0, 0, 4, 1});
};

TEST_F(StageAssemblyTest, GroupKindsOverTheWhitePage) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    // Over white paper (alpha 0, colour 255): a paint of alpha 100 and colour 50 reads 205
    // on the page; removal gives 50 back. Colour below the uncovered share gives 0, above
    // the combined alpha gives that alpha.
    PaintSource* paper = Pixels({{0, 255, 255, 255}, {0, 255, 0, 0}, {0, 255, 0, 0}, {60, 0, 0, 0}}, nullptr);
    PaintSource* page = Pixels({{100, 205, 0, 0}, {100, 100, 0, 0}, {100, 220, 0, 0}, {100, 90, 0, 0}}, nullptr);
    PaintSource* removal = CreatePairStage(ctx(), StageKind::kBackdropRemoval, extent,
                                           RowBuffer(), *paper, *page);
    const auto out = Drain(*removal, 4);
    EXPECT_EQ(out[0][0], 100);
    EXPECT_EQ(out[0][1], 50);
    EXPECT_EQ(out[1][1], 0);    // 100 < D(155 x 255) = 155
    EXPECT_EQ(out[2][1], 65);   // 220 - 155
    EXPECT_EQ(out[3][0], 136);  // U(60, 100)
    EXPECT_EQ(out[3][1], 90);
  });
}

TEST_F(StageAssemblyTest, NormalStageAndItsOpaqueShortcut) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    PaintSource* backdrop = Pixels({{255, 10, 0, 0}, {0, 255, 0, 0}, {128, 40, 0, 0}, {0, 0, 0, 0}}, nullptr);
    PaintSource* paint = Pixels({{255, 200, 0, 0}, {128, 64, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, nullptr);
    PaintSource* over = CreateNormalCompositeStage(ctx(), extent, RowBuffer(), *backdrop, *paint);
    ASSERT_NE(over, paint);
    const auto out = Drain(*over, 4);
    EXPECT_EQ(out[0][0], 255);
    EXPECT_EQ(out[0][1], 200);
    EXPECT_EQ(out[1][0], 128);
    EXPECT_EQ(out[1][1], 191);  // D(64 x 255 + 127 x 255)
    EXPECT_EQ(out[2][0], 128);
    EXPECT_EQ(out[2][1], 40);
    const uint8_t red[3] = {255, 0, 0};
    PaintSource* opaque = CreateByteColorSource(ctx(), extent, red);
    EXPECT_EQ(CreateNormalCompositeStage(ctx(), extent, RowBuffer(), *backdrop, *opaque), opaque);
  });
}

// An image's row (three colour components of their own, one coverage byte per pixel) over
// 4-byte pixels takes a stage of its own into a 4-byte row; it must give the bytes of the
// plain stage that a destination with a shape plane takes, for every alpha, including
// colours above their alpha.
TEST_F(StageAssemblyTest, NormalOfAnImageRowEqualsThePlainStage) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    const uint8_t alphas[] = {0, 1, 2, 64, 127, 128, 200, 254, 255};
    const uint8_t colours[] = {0, 1, 100, 128, 255};
    std::vector<std::array<uint8_t, 4>> under;
    std::vector<uint8_t> alpha_bytes, colour_bytes;
    uint32_t seed = 7;
    const auto next = [&] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<uint8_t>(seed >> 16);
    };
    for (const uint8_t a : alphas) {
      for (const uint8_t c : colours) {
        alpha_bytes.push_back(a);
        colour_bytes.insert(colour_bytes.end(), {c, next(), static_cast<uint8_t>(255 - c)});
        const uint8_t ab = next();
        under.push_back({ab, static_cast<uint8_t>(next() % (ab + 1)), next(), next()});
      }
    }
    const int32_t width = static_cast<int32_t>(alpha_bytes.size());
    const IntRect rect{0, 0, width, 1};
    static constexpr PlaneSteps kColour{3, 0, 1, 3, 0, true};
    static constexpr PlaneSteps kAlpha{-1, 0, 0, 1, 0, true};
    const PlaneDescriptor colour{colour_bytes.data(), &rect, &kColour};
    const PlaneDescriptor alpha{alpha_bytes.data(), &rect, &kAlpha};
    const auto results = ComposeImageRowBothWays(under, rect, alpha, colour);
    EXPECT_EQ(results[0], results[1]);
    // An opaque pixel is its own colour, whatever lies under it.
    const size_t opaque = (std::size(alphas) - 1) * std::size(colours);
    EXPECT_EQ(results[0][4 * opaque + 2], 0);
    EXPECT_EQ(results[0][4 * opaque + 3], 255);
  });
}

// Blends over the page's 4-byte pixels take their own loops: every byte must be the blend
// function's, for backdrops of every alpha and colour (soft light keeps square roots; darken,
// lighten, difference, exclusion, overlay and hard light under one paint colour run four pixels
// at a time).
TEST_F(StageAssemblyTest, FourBytePixelBlendsEqualTheirFunctions) {
  testing::RunInEngine(ctx(), [&] {
    const int32_t width = 256 * 8;
    const IntRect rect{0, 0, width, 1};
    const PaintExtent row = MakePaintExtent(rect);
    const PixelLayout page = PixelLayout::InitColorOnly(3);
    uint32_t seed = 11;
    const auto next = [&] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<uint8_t>(seed >> 16);
    };
    for (const int32_t mode : {kBlendSoftLight, kBlendOverlay, kBlendHardLight, kBlendColorDodge,
                               kBlendDarken, kBlendLighten, kBlendDifference, kBlendExclusion}) {
      for (const bool constant_paint : {false, true}) {
        ArenaCheckpoint checkpoint(arena());
        auto* under = arena().New<PixelBuffer>(ctx(), arena(), rect, page, true);
        auto* over = arena().New<PixelBuffer>(ctx(), arena(), rect, page, true);
        for (int32_t x = 0; x < width; ++x) {
          uint8_t* b = PlanePixelAddress(*under->StoredColor(), x, 0);
          uint8_t* p = PlanePixelAddress(*over->StoredColor(), x, 0);
          b[3] = static_cast<uint8_t>(x / 8);
          for (int k = 0; k < 3; ++k) {
            b[k] = static_cast<uint8_t>(next() % (b[3] + 1));
            p[k] = next();
          }
          p[3] = next();
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] % (p[3] + 1));
        }
        const uint8_t constant[3] = {90, 30, 200};
        PaintSource* backdrop =
            CreatePlanarSource(ctx(), row, nullptr, under->AlphaPlane(), under->ColorPlane());
        PaintSource* paint =
            constant_paint
                ? CreateByteColorSource(ctx(), row, constant)
                : CreatePlanarSource(ctx(), row, nullptr, over->AlphaPlane(), over->ColorPlane());
        PaintSource* stage = CreateBlendStage(ctx(), row, mode, false,
                                              CreateArenaPixelBuffer(ctx(), page, row),
                                              *backdrop, *paint);
        auto* target = arena().New<PixelBuffer>(ctx(), arena(), rect, page, true);
        CompositeOverExtent(ctx(), row, *stage,
                            {nullptr, MakePlaneCursor(ctx(), target->StoredAlpha()),
                             MakePlaneCursor(ctx(), target->StoredColor())});
        const BlendFunction f = BlendFunctionFor(mode, false);
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t* b = PlanePixelAddress(*under->StoredColor(), x, 0);
          const uint8_t* p = PlanePixelAddress(*over->StoredColor(), x, 0);
          const uint8_t s[4] = {constant_paint ? constant[2] : p[0],
                                constant_paint ? constant[1] : p[1],
                                constant_paint ? constant[0] : p[2],
                                constant_paint ? uint8_t{255} : p[3]};
          const uint8_t* out = PlanePixelAddress(*target->StoredColor(), x, 0);
          for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(out[k], f(b[3], b[k], s[3], s[k])) << mode << " at " << x << " " << k;
          }
          ASSERT_EQ(out[3], s[3]) << mode << " at " << x;
        }
      }
    }
  });
}

// A subtractive blending space takes the complement's stage: Multiply is additive Screen.
TEST_F(StageAssemblyTest, BlendStagesFollowTheFormOfTheSpace) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    const std::vector<std::array<uint8_t, 4>> b = {{255, 128, 0, 0}, {200, 50, 0, 0}, {90, 90, 0, 0}, {0, 0, 0, 0}};
    const std::vector<std::array<uint8_t, 4>> s = {{255, 128, 0, 0}, {180, 100, 0, 0}, {255, 3, 0, 0}, {77, 70, 0, 0}};
    for (const bool subtractive : {false, true}) {
      for (int32_t mode = 1; mode <= 11; ++mode) {
        PaintSource* stage = CreateBlendStage(ctx(), extent, mode, subtractive, RowBuffer(),
                                              *Pixels(b, nullptr), *Pixels(s, nullptr));
        ASSERT_NE(stage, nullptr);
        const auto out = Drain(*stage, 4);
        const BlendFunction f = BlendFunctionFor(mode, subtractive);
        for (size_t x = 0; x < 4; ++x) {
          EXPECT_EQ(out[x][0], s[x][0]) << mode;
          EXPECT_EQ(out[x][1], f(b[x][0], b[x][1], s[x][0], s[x][1])) << mode << " " << x;
        }
      }
    }
    EXPECT_EQ(BlendFunctionFor(kBlendMultiply, true), &blend::Screen);
    EXPECT_EQ(BlendFunctionFor(kBlendDarken, true), &blend::Lighten);
    EXPECT_EQ(CreateBlendStage(ctx(), extent, 0, false, RowBuffer(), *Pixels(b, nullptr),
                               *Pixels(s, nullptr)),
              nullptr);
    EXPECT_EQ(CreateBlendStage(ctx(), extent, 12, true, RowBuffer(), *Pixels(b, nullptr),
                               *Pixels(s, nullptr)),
              nullptr);
  });
}

// Runs of a masked paint end exactly where the coverage's runs end, and take the kind of the
// handler used: empty coverage the zero planes, full the paint itself, partial the product.
TEST_F(StageAssemblyTest, MaskedPaintRunsSplitAtCoverageBoundaries) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    const PaintExtent wide = MakePaintExtent({0, 0, 40, 4});
    PackedPath path(arena(), 16);
    testing::PathBuilder(path).Rect(3.5, 0, 10.25, 4).Rect(20, 0, 30.5, 4);
    auto coverage_runs = [&] {
      std::vector<std::pair<int32_t, int32_t>> runs;
      PaintSource* coverage = CreatePathCoverage(ctx(), wide, path.begin(), path.end(),
                                                 kIdentityMatrix, nullptr, false);
      coverage->SetRow(1);
      for (int32_t x = 0; x < 40;) {
        x = coverage->Run(x, 40);
        runs.push_back({x, coverage->run_kind});
      }
      return runs;
    };
    const auto expected = coverage_runs();
    ASSERT_GE(expected.size(), 5u);
    const uint8_t grey[3] = {100, 100, 100};
    PaintSource* paint = CreateByteColorSource(ctx(), wide, grey);
    PaintSource* coverage = CreatePathCoverage(ctx(), wide, path.begin(), path.end(),
                                               kIdentityMatrix, nullptr, false);
    PaintSource* masked = CreateMaskedPaintStage(
        ctx(), wide, CreateArenaPixelBuffer(ctx(), PixelLayout::InitColorOnly(3), wide),
        *coverage, *paint);
    coverage->SetRow(1);
    size_t i = 0;
    for (int32_t x = 0; x < 40; ++i) {
      x = masked->Run(x, 40);
      ASSERT_LT(i, expected.size());
      EXPECT_EQ(x, expected[i].first);
      const PlaneTriple& entry = masked->entries[masked->run_kind];
      switch (expected[i].second) {
        case kRunEmpty: EXPECT_TRUE(ReadsZeroPlane(entry.alpha)); break;
        case kRunFull: EXPECT_TRUE(ReadsOpaquePlane(entry.alpha)); break;
        default: EXPECT_FALSE(ReadsOpaquePlane(entry.alpha) || ReadsZeroPlane(entry.alpha));
      }
    }
    EXPECT_EQ(i, expected.size());
  });
}

TEST_F(StageAssemblyTest, ConstantMasksLerpOrPassTheComposite) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    PaintSource* under = Pixels({{255, 0, 0, 0}, {0, 255, 0, 0}, {255, 200, 0, 0}, {0, 0, 0, 0}}, nullptr);
    PaintSource* over = Pixels({{255, 255, 0, 0}, {255, 0, 0, 0}, {255, 200, 0, 0}, {0, 0, 0, 0}}, nullptr);
    PaintSource* half = CreateConstantByteSource(ctx(), extent, kFixedHalf);
    PaintSource* lerp = WrapSourceUnlessConstant(ctx(), extent, RowBuffer(), *half, *under, *over);
    const auto out = Drain(*lerp, 4);
    EXPECT_EQ(out[0][1], 127);
    EXPECT_EQ(out[1][0], 127);
    EXPECT_EQ(out[1][1], 128);
    EXPECT_EQ(out[2][1], 200);
    PaintSource* full = CreateOpaqueSource(ctx(), extent);
    EXPECT_EQ(WrapSourceUnlessConstant(ctx(), extent, RowBuffer(), *full, *under, *over), over);
  });
}

TEST_F(StageAssemblyTest, PainterChoicesByLayout) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    // A constant opaque colour fills words with alpha 255.
    const uint8_t colour[3] = {1, 2, 3};
    const auto out = Drain(*CreateByteColorSource(ctx(), extent, colour), 4);
    EXPECT_EQ(out[2][0], 255);
    EXPECT_EQ(out[2][1], 1);
    // A source that already writes into the destination's planes copies nothing.
    PixelBuffer* buffer = nullptr;
    PaintSource* own = Pixels({{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}}, &buffer);
    const PlaneTriple cursors{nullptr, own->entries[0].alpha, own->entries[0].color};
    EXPECT_TRUE(SameTriplePlanes(cursors, own->entries[0]));
    EXPECT_TRUE(IsBgraDestination(cursors));
    // A BGRA source into a destination with a shape plane gives its alpha as shape.
    const PixelLayout shaped(3, 2, 3, true, false, false);
    auto* target = arena().New<PixelBuffer>(ctx(), arena(), IntRect{0, 0, 4, 1}, shaped, true);
    const PlaneTriple dest{MakePlaneCursor(ctx(), target->StoredShape()),
                           MakePlaneCursor(ctx(), target->StoredAlpha()),
                           MakePlaneCursor(ctx(), target->StoredColor())};
    CompositeOverExtent(ctx(), extent, *own, dest);
    EXPECT_EQ(*(PlanePixelAddress(*target->StoredShape(), 2, 0) +
                target->StoredShape()->steps->first_offset),
              3);
  });
}

// A colour plane of 4-byte pixels under one alpha byte for the whole source (a group's start
// from its parent) is copied four pixels at a time and then pixel by pixel: every run start
// and length gives each pixel's own colour bytes and that alpha.
TEST_F(StageAssemblyTest, ColourUnderConstantAlphaCopiesEveryPixel) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    constexpr int32_t kWidth = 11;
    const PaintExtent row = MakePaintExtent({0, 0, kWidth, 1});
    auto* colours = arena().New<PixelBuffer>(ctx(), arena(), row.rect,
                                             PixelLayout::InitColorOnly(3), true);
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = PlanePixelAddress(*colours->StoredColor(), x, 0);
      for (int32_t k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(17 * x + 60 * k + 1);
    }
    const PlaneDescriptor zero = ZeroPlane();
    const PlaneCursor& half = *CreateConstantByteSource(ctx(), row, kFixedHalf)->entries[0].alpha;
    const PlaneDescriptor half_plane{half.data, half.origin, half.steps};
    for (const PlaneDescriptor* alpha : {&zero, &half_plane}) {
      const uint8_t expected_alpha = alpha == &zero ? 0 : FixedToByte(kFixedHalf);
      for (int32_t x0 = 0; x0 < 3; ++x0) {
        for (int32_t x1 = x0; x1 <= kWidth; ++x1) {
          const PaintExtent part = MakePaintExtent({x0, 0, x1, 1});
          auto* target = arena().New<PixelBuffer>(ctx(), arena(), row.rect,
                                                  PixelLayout::InitColorOnly(3), true);
          std::memset(PlanePixelAddress(*target->StoredColor(), 0, 0), 0xEE, 4 * kWidth);
          const PlaneTriple cursors{nullptr, MakePlaneCursor(ctx(), target->StoredAlpha()),
                                    MakePlaneCursor(ctx(), target->StoredColor())};
          PaintSource* source =
              CreatePlanarSource(ctx(), part, nullptr, alpha, colours->ColorPlane());
          CompositeOverExtent(ctx(), part, *source, cursors);
          for (int32_t x = 0; x < kWidth; ++x) {
            const uint8_t* in = PlanePixelAddress(*colours->StoredColor(), x, 0);
            const uint8_t* out = PlanePixelAddress(*target->StoredColor(), x, 0);
            const bool inside = x >= x0 && x < x1;
            for (int32_t k = 0; k < 3; ++k) {
              EXPECT_EQ(out[k], inside ? in[k] : 0xEE) << x0 << " " << x1 << " " << x;
            }
            EXPECT_EQ(out[3], inside ? expected_alpha : 0xEE) << x0 << " " << x1 << " " << x;
          }
        }
      }
    }
  });
}

// A clip's mask holds, byte for byte, the coverage its path hands out run by run: empty runs
// as 0, full runs as 255, values as they are.
TEST_F(StageAssemblyTest, CoverageMaskBytesAreTheCoverageRuns) {
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    const PaintExtent area = MakePaintExtent({0, 0, 40, 12});
    PackedPath path(arena(), 32);
    testing::PathBuilder(path).Rect(3.5, 0.25, 10.25, 11.5).Rect(20, 2.75, 37.5, 9).Rect(
        0, 0, 40, 12);
    // Nonzero fills the whole area; even-odd leaves holes with partial edges.
    int32_t values = 0;
    for (const bool even_odd : {false, true}) {
      PaintSource* coverage = CreatePathCoverage(ctx(), area, path.begin(), path.end(),
                                                 kIdentityMatrix, nullptr, even_odd);
      PaintSource* mask = CreateCoverageMask(ctx(), area, *coverage, nullptr);
      PaintSource* again = CreatePathCoverage(ctx(), area, path.begin(), path.end(),
                                              kIdentityMatrix, nullptr, even_odd);
      const PlaneCursor& m = *mask->entries[0].alpha;
      const PlaneDescriptor bytes{m.data, m.origin, m.steps};
      for (int32_t y = 0; y < 12; ++y) {
        again->SetRow(y);
        for (int32_t x = 0; x < 40;) {
          const int32_t end = again->Run(x, 40);
          const PlaneTriple& entry = again->entries[again->run_kind];
          for (int32_t i = x; i < end; ++i) {
            int32_t want = 0;
            if (again->run_kind == kRunFull) {
              want = 255;
            } else if (again->run_kind == kRunValues) {
              const PlaneCursor& v = entry.shape != nullptr ? *entry.shape : *entry.alpha;
              want = CursorColumnAddress(v, i)[v.steps->first_offset];
              ++values;
            }
            EXPECT_EQ(PlanePixelAddress(bytes, i, y)[m.steps->first_offset], want)
                << even_odd << " " << i << " " << y;
          }
          x = end;
        }
      }
    }
    EXPECT_GT(values, 0);
  });
}

// One space object passes the source through; another converts its colour per run and keeps
// its shape and alpha.
TEST_F(StageAssemblyTest, SourcesConvertBetweenColourSpaces) {
  auto rgb = MakeCounted<testing::DeviceColorSpaceDouble>(ctx(), ctx(), testing::DeviceFamily::kRgb);
  auto gray =
      MakeCounted<testing::DeviceColorSpaceDouble>(ctx(), ctx(), testing::DeviceFamily::kGray);
  testing::RunInEngine(ctx(), [&] {
    ArenaCheckpoint checkpoint(arena());
    const uint8_t colour[3] = {30, 60, 90};
    PaintSource* source = CreateByteColorSource(ctx(), extent, colour);
    EXPECT_EQ(ConvertSourceColorSpace(ctx(), extent, *source, *rgb, *rgb), source);
    PaintSource* converted = ConvertSourceColorSpace(ctx(), extent, *source, *rgb, *gray);
    ASSERT_NE(converted, source);
    EXPECT_EQ(converted->Run(1, 3), 3);
    const PlaneTriple& entry = converted->entries[converted->run_kind];
    EXPECT_TRUE(ReadsOpaquePlane(entry.alpha));
    const PlaneSteps& steps = *entry.color->steps;
    EXPECT_EQ(steps.channel_count, 1);
    EXPECT_EQ(CursorColumnAddress(*entry.color, 2)[steps.first_offset], 60);
  });
}

}  // namespace
}  // namespace scryva

namespace scryva {
namespace {

// Opaque runs of an image row are copied and clear ones leave what lies under them: runs of
// every length from one pixel to past two 16-byte blocks, between translucent pixels, clear
// runs with a pixel whose colour is not 0 inside, and a row with one alpha for every pixel, in
// the packed RGB order of an image row and in reverse; every byte must equal the plain
// stage's (a destination with a shape plane).
TEST_F(StageAssemblyTest, OpaqueAndClearRunsOfAnImageRowEqualThePlainStage) {
  struct Layout {
    const char* name;
    PlaneSteps colour;
    PlaneSteps alpha;
  };
  const Layout layouts[] = {
      {"RGB", {3, 0, 1, 3, 0, true}, {-1, 0, 0, 1, 0, true}},
      {"BGR", {3, 2, -1, 3, 0, true}, {-1, 0, 0, 1, 0, true}},
      {"RGB in 4 bytes", {3, 0, 1, 4, 0, true}, {-1, 0, 0, 1, 0, true}},
      {"RGB, one opaque alpha", {3, 0, 1, 3, 0, true}, {-1, 0, 0, 0, 0, true}},
      {"RGB, one translucent alpha", {3, 0, 1, 3, 0, true}, {-1, 1, 0, 0, 0, true}},
  };
  uint32_t seed = 5;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  std::vector<uint8_t> alpha_bytes;
  for (int32_t run = 1; run <= 40; ++run) {
    alpha_bytes.insert(alpha_bytes.end(), static_cast<size_t>(run), 255);
    alpha_bytes.push_back(run % 3 == 0 ? 0 : static_cast<uint8_t>(run * 6));
  }
  // Clear runs whose colour is 0 (as a premultiplied paint has it), one pixel in every
  // fifth run keeping a colour.
  std::vector<int32_t> colourless;
  for (int32_t run = 1; run <= 40; ++run) {
    for (int32_t k = 0; k < run; ++k) {
      if (run % 5 != 0 || k != run / 2) {
        colourless.push_back(static_cast<int32_t>(alpha_bytes.size()));
      }
      alpha_bytes.push_back(0);
    }
    alpha_bytes.push_back(static_cast<uint8_t>(run % 2 == 0 ? 255 : run * 6));
  }
  alpha_bytes.insert(alpha_bytes.begin(), {255, 0});
  for (int32_t& x : colourless) x += 2;
  const int32_t width = static_cast<int32_t>(alpha_bytes.size());
  std::vector<uint8_t> random_colour(static_cast<size_t>(width) * 4 + 4);
  for (uint8_t& b : random_colour) b = next();
  std::vector<std::array<uint8_t, 4>> under;
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t ab = next();
    under.push_back({ab, static_cast<uint8_t>(next() % (ab + 1)), next(), next()});
  }
  // A one-alpha row's byte: opaque at offset 0, translucent at offset 1.
  const uint8_t one_alpha[2] = {255, 128};
  const IntRect rect{0, 0, width, 1};
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    std::vector<uint8_t> colour_bytes = random_colour;
    for (const int32_t x : colourless) {
      for (int32_t k = 0; k < 3; ++k) {
        colour_bytes[static_cast<size_t>(x * layout.colour.pixel_step +
                                         layout.colour.first_offset +
                                         k * layout.colour.component_step)] = 0;
      }
    }
    testing::RunInEngine(ctx(), [&] {
      ArenaCheckpoint checkpoint(arena());
      uint8_t* alpha_data = layout.alpha.pixel_step == 0
                                ? const_cast<uint8_t*>(one_alpha)
                                : alpha_bytes.data();
      const PlaneDescriptor colour{colour_bytes.data(), &rect, &layout.colour};
      const PlaneDescriptor alpha{alpha_data, &rect, &layout.alpha};
      const auto results = ComposeImageRowBothWays(under, rect, alpha, colour);
      EXPECT_EQ(results[0], results[1]);
    });
  }
}

}  // namespace
}  // namespace scryva
