#include "raster/blend_lanes.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/blend_formulas.h"

namespace scryva {
namespace {

// The lanes give the scalar functions' bytes for every backdrop alpha and colour byte (colour
// above alpha included, as group buffers hold it), under paints of every alpha class, both in
// place and into another row, over flat runs as well (a term may reuse the result of four equal
// pixels), and leave the row's last n % 4 pixels to the caller.
TEST(BlendLanesTest, ConstantPaintRowsEqualTheScalarFunctions) {
  struct Case {
    BlendLaneTerm term;
    BlendFunction function;
  };
  const Case cases[] = {{BlendLaneTerm::kDarken, blend::Darken},
                        {BlendLaneTerm::kLighten, blend::Lighten},
                        {BlendLaneTerm::kDifference, blend::Difference},
                        {BlendLaneTerm::kExclusion, blend::Exclusion},
                        {BlendLaneTerm::kOverlay, blend::Overlay},
                        {BlendLaneTerm::kHardLight, blend::HardLight},
                        {BlendLaneTerm::kSoftLight, blend::SoftLight}};
  const int32_t paints[][4] = {{90, 30, 200, 255}, {0, 255, 128, 127}, {255, 255, 255, 0},
                               {200, 17, 3, 64},   {255, 0, 77, 1},    {0, 0, 0, 255},
                               // Each side of hard light's 2 cs = as, and colours past alpha.
                               {64, 65, 63, 129},  {100, 101, 99, 200}, {250, 128, 127, 255},
                               {255, 200, 90, 128}};
  // Every (alpha, colour) pair of the backdrop, with the three colour bytes differing.
  const int32_t pixels = 256 * 256 + 3;
  std::vector<uint8_t> pairs(static_cast<size_t>(pixels) * 4);
  for (int32_t p = 0; p < pixels; ++p) {
    const int32_t alpha = (p / 256) & 0xFF;
    const int32_t colour = p & 0xFF;
    uint8_t* b = &pairs[static_cast<size_t>(p) * 4];
    b[0] = static_cast<uint8_t>(colour);
    b[1] = static_cast<uint8_t>(255 - colour);
    b[2] = static_cast<uint8_t>(colour * 7);
    b[3] = static_cast<uint8_t>(alpha);
  }
  // Flat runs of 1 to 13 pixels, so that groups of four repeat, differ in one pixel, or
  // straddle a change.
  std::vector<uint8_t> runs(pairs.size());
  uint32_t seed = 5;
  for (int32_t p = 0; p < pixels;) {
    seed = seed * 1103515245u + 12345u;
    const int32_t length = 1 + static_cast<int32_t>((seed >> 16) % 13);
    for (int32_t k = 0; k < length && p < pixels; ++k, ++p) {
      for (int32_t byte = 0; byte < 4; ++byte) {
        runs[static_cast<size_t>(p) * 4 + static_cast<size_t>(byte)] =
            static_cast<uint8_t>(seed >> (byte * 8));
      }
    }
  }
  for (const std::vector<uint8_t>* backdrop : {&pairs, &runs}) {
    const std::vector<uint8_t>& under = *backdrop;
    for (const Case& c : cases) {
      for (const auto& paint : paints) {
        for (const bool in_place : {false, true}) {
          std::vector<uint8_t> out = in_place ? under : std::vector<uint8_t>(under.size(), 0xAB);
          const int32_t done = BlendConstantPaintFourPixels(
              c.term, out.data(), in_place ? out.data() : under.data(), pixels, paint);
#if defined(__SSE2__)
          ASSERT_EQ(done, pixels - pixels % 4);
#endif
          for (int32_t p = 0; p < done; ++p) {
            const uint8_t* b = &under[static_cast<size_t>(p) * 4];
            const uint8_t* o = &out[static_cast<size_t>(p) * 4];
            for (int k = 0; k < 3; ++k) {
              ASSERT_EQ(o[k], c.function(b[3], b[k], paint[3], paint[k]) & 0xFF)
                  << "pixel " << p << " channel " << k << " paint alpha " << paint[3];
            }
            ASSERT_EQ(o[3], paint[3]);
          }
          for (int32_t p = done; p < pixels; ++p) {
            for (int k = 0; k < 4; ++k) {
              const size_t at = static_cast<size_t>(p) * 4 + static_cast<size_t>(k);
              ASSERT_EQ(out[at], in_place ? under[at] : 0xAB);
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace scryva
