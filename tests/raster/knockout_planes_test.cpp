#include "raster/knockout_planes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "raster/pixel_layout.h"
#include "raster/plane_records.h"
#include "tests/support/engine_scope.h"
#include "tests/support/test_engine.h"

namespace scryva {
namespace {

// The 4-byte pixel (x, y) of a buffer of one alpha and three colour bytes.
uint8_t* At(const PixelBuffer& buffer, int32_t x, int32_t y) {
  return PlanePixelAddress(*buffer.StoredColor(), x, y);
}

// One pixel's bytes of a knocked-out element, each on its own: the element's result plus what
// lay there before, less the initial backdrop, scaled by the share the shape leaves uncovered.
uint8_t KnockedOut(int32_t out, int32_t start, int32_t prior, int32_t shape) {
  const int32_t keep = 255 - shape;
  const int32_t difference = prior - start;
  const int32_t scaled = (difference * keep + (difference < 0 ? -127 : 127)) / 255;
  return static_cast<uint8_t>(std::clamp(out + scaled, 0, 255));
}

// A layer's pixels after an element, what lay there before and the initial backdrop, with
// equal and different pixels mixed, a shape that covers part of the rectangle with every kind
// of byte, and an element rectangle that overhangs both: each byte as the formula gives it.
TEST(KnockoutPlanesTest, KnockedOutPixelsFollowThePerByteFormula) {
  testing::TestEngine engine;
  EngineContext& ctx = engine.Context();
  testing::RunInEngine(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const IntRect rect{0, 0, 13, 7};
    const PixelLayout layout = PixelLayout::InitColorOnly(3);
    uint32_t seed = 3;
    const auto next = [&] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<uint8_t>(seed >> 16);
    };
    const auto fill = [&](PixelBuffer& buffer) {
      for (int32_t y = 0; y < rect.y1; ++y) {
        uint8_t* p = At(buffer, 0, y);
        for (int32_t i = 0; i < 4 * rect.x1; ++i) p[i] = next();
      }
    };
    auto* initial_pixels = arena.New<PixelBuffer>(ctx, arena, rect, layout, true);
    auto* prior_pixels = arena.New<PixelBuffer>(ctx, arena, rect, layout, true);
    auto* layer = arena.New<PixelBuffer>(ctx, arena, rect, layout, true);
    fill(*initial_pixels);
    fill(*prior_pixels);
    fill(*layer);
    // Every third pixel held only the initial backdrop before the element.
    for (int32_t y = 0; y < rect.y1; ++y) {
      for (int32_t x = 0; x < rect.x1; x += 3) {
        std::copy_n(At(*initial_pixels, x, y), 4, At(*prior_pixels, x, y));
      }
    }
    const PixelSnapshot initial(ctx, *initial_pixels, rect);
    const PixelSnapshot before(ctx, *prior_pixels, rect);
    ShapeMap shape(ctx, IntRect{2, 1, 11, 6});
    const uint8_t shape_bytes[] = {0, 255, 1, 128, 254, 77};
    int32_t i = 0;
    for (int32_t y = 1; y < 6; ++y) {
      for (int32_t x = 2; x < 11; ++x) shape.Row(y)[x - 2] = shape_bytes[i++ % 6];
    }
    std::vector<uint8_t> expected;
    const IntRect element{1, 0, 12, 7};
    for (int32_t y = 0; y < rect.y1; ++y) {
      for (int32_t x = 0; x < rect.x1; ++x) {
        const bool inside = x >= element.x0 && x < element.x1;
        for (int32_t k = 0; k < 4; ++k) {
          const uint8_t out = At(*layer, x, y)[k];
          expected.push_back(inside ? KnockedOut(out, initial.Row(y)[4 * x + k],
                                                 before.Row(y)[4 * x + k], shape.At(x, y))
                                    : out);
        }
      }
    }
    KnockOutElement(*layer, element, initial, before, shape);
    std::vector<uint8_t> result;
    for (int32_t y = 0; y < rect.y1; ++y) {
      const uint8_t* p = At(*layer, 0, y);
      result.insert(result.end(), p, p + 4 * rect.x1);
    }
    EXPECT_EQ(result, expected);
  });
}

}  // namespace
}  // namespace scryva
