#include "raster/opaque_paint_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "raster/plane_records.h"

namespace scryva {
namespace {

TEST(OpaquePaintCopyTest, FastLoopMatchesTheScalarTwinAtEveryLength) {
  for (const int32_t count : {0, 1, 3, 4, 5, 8, 15, 33}) {
    std::vector<uint8_t> paint(static_cast<size_t>(count) * 4 + 4);
    for (size_t i = 0; i < paint.size(); ++i) paint[i] = static_cast<uint8_t>(i * 53 + 7);
    std::vector<uint8_t> fast(paint.size(), 9), scalar(paint.size(), 9);
    CopyOpaquePixels(fast.data(), paint.data(), count);
    CopyOpaquePixelsScalar(scalar.data(), paint.data(), count);
    EXPECT_EQ(fast, scalar) << count;
    // The pixel past the end is untouched; every copied one is opaque.
    EXPECT_EQ(fast.back(), 9) << count;
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(fast[static_cast<size_t>(i) * 4 + 3], 255);
  }
}

TEST(OpaquePaintCopyTest, OpaqueAndClearRunsEndWhereTheScalarTwinEnds) {
  // The first byte other than the run's at every place of three 16-byte blocks and past them,
  // one bit away from it among others.
  for (const uint8_t value : {uint8_t{255}, uint8_t{0}}) {
    for (const int32_t count : {0, 1, 15, 16, 17, 31, 32, 48}) {
      for (int32_t stop = 0; stop <= count; ++stop) {
        for (const int other : {value ^ 255, value ^ 1, 127}) {
          std::vector<uint8_t> bytes(static_cast<size_t>(count), value);
          if (stop < count) bytes[static_cast<size_t>(stop)] = static_cast<uint8_t>(other);
          // Bytes after the stop vary, so no run is found past it.
          for (int32_t i = stop + 1; i < count; ++i) {
            bytes[static_cast<size_t>(i)] = (i % 3) ? value : 9;
          }
          const int32_t run = value == 255 ? LeadingOpaqueBytes(bytes.data(), count)
                                           : LeadingClearBytes(bytes.data(), count);
          EXPECT_EQ(run, stop) << count << " " << stop;
          EXPECT_EQ(LeadingBytesEqualToScalar(bytes.data(), count, value), stop)
              << count << " " << stop;
        }
      }
    }
  }
}

TEST(OpaquePaintCopyTest, ThreeComponentCopiesMatchTheScalarTwin) {
  // Packed RGB (the word-swapping and four-pixel loops), reversed BGR, RGB in 4-byte pixels
  // and a sparse layout, at lengths around the loops' ends. The source holds exactly the
  // pixels read, so a read past the row would show under the address checker.
  struct Layout {
    int32_t first_offset;
    int32_t component_step;
    int32_t pixel_step;
  };
  const Layout layouts[] = {{0, 1, 3}, {2, -1, 3}, {0, 1, 4}, {4, -2, 6}};
  for (const Layout& layout : layouts) {
    for (const int32_t count : {0, 1, 2, 5, 6, 7, 9, 10, 11, 33}) {
      const size_t bytes = static_cast<size_t>(std::max(count - 1, 0) * layout.pixel_step +
                                               layout.first_offset +
                                               std::max(0, 2 * layout.component_step) + 1);
      std::vector<uint8_t> colour(bytes);
      for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<uint8_t>(i * 41 + 3);
      std::vector<uint8_t> fast(static_cast<size_t>(count) * 4 + 4, 9), scalar(fast);
      const uint8_t* first = colour.data() + layout.first_offset;
      CopyOpaqueThreeComponents(fast.data(), first, layout.component_step, layout.pixel_step,
                                count);
      CopyOpaqueThreeComponentsScalar(scalar.data(), first, layout.component_step,
                                      layout.pixel_step, count);
      EXPECT_EQ(fast, scalar) << layout.pixel_step << " " << count;
      EXPECT_EQ(fast.back(), 9);
      if (count > 0 && layout.component_step == 1 && layout.pixel_step == 3) {
        // Red lands in byte 2, blue in byte 0.
        EXPECT_EQ(fast[0], colour[2]);
        EXPECT_EQ(fast[2], colour[0]);
        EXPECT_EQ(fast[3], 255);
      }
    }
  }
}

TEST(OpaquePaintCopyTest, EveryPackedRgbLoopTheCpuHasMatchesTheScalarTwin) {
  // Lengths around the 16-pixel and 4-pixel blocks and the single last pixel; the source
  // holds exactly the row, so a read past it shows under the address checker.
  std::vector<PackedRgbCopy> loops;
  for (const PackedRgbCopy loop :
       {PackedRgbCopy::kWords, PackedRgbCopy::kSse2, PackedRgbCopy::kSsse3}) {
    if (PackedRgbCopyAvailable(loop)) loops.push_back(loop);
  }
#if defined(__x86_64__)
  // x86-64 always has SSE2; the shuffle loop is tested wherever this CPU has it.
  EXPECT_TRUE(PackedRgbCopyAvailable(PackedRgbCopy::kSse2));
  EXPECT_EQ(PackedRgbCopyAvailable(PackedRgbCopy::kSsse3), __builtin_cpu_supports("ssse3") != 0);
#endif
  for (const PackedRgbCopy loop : loops) {
    for (const int32_t count : {0, 1, 2, 5, 6, 7, 15, 16, 17, 21, 22, 23, 32, 37, 47, 100}) {
      std::vector<uint8_t> colour(static_cast<size_t>(count) * 3);
      for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<uint8_t>(i * 89 + 5);
      std::vector<uint8_t> fast(static_cast<size_t>(count) * 4 + 4, 9), scalar(fast);
      CopyOpaquePackedRgb(loop, fast.data(), colour.data(), count);
      CopyOpaqueThreeComponentsScalar(scalar.data(), colour.data(), 1, 3, count);
      EXPECT_EQ(fast, scalar) << static_cast<int>(loop) << " " << count;
    }
  }
}

TEST(OpaquePaintCopyTest, OnlyOpaquePaintsOfThePageLayoutAreCopied) {
  static constexpr PlaneSteps kBgrx{3, 2, -1, 4, 0, true};
  static constexpr PlaneSteps kRgbx{3, 0, 1, 4, 0, true};
  uint8_t row[16] = {};
  const IntRect origin{0, 0, 4, 1};
  PlaneDescriptor opaque = OpaquePlane();
  PlaneCursor opaque_cursor{opaque.data, opaque.data, opaque.origin, opaque.steps};
  PlaneCursor alpha_cursor{row, row, &origin, &kBgrx};
  PlaneCursor bgrx{row, row, &origin, &kBgrx};
  PlaneCursor rgbx{row, row, &origin, &kRgbx};
  const PlaneTriple copied{nullptr, &opaque_cursor, &bgrx};
  EXPECT_TRUE(IsOpaqueFourBytePaint(&copied));
  const PlaneTriple translucent{nullptr, &alpha_cursor, &bgrx};
  EXPECT_FALSE(IsOpaqueFourBytePaint(&translucent));
  const PlaneTriple reordered{nullptr, &opaque_cursor, &rgbx};
  EXPECT_FALSE(IsOpaqueFourBytePaint(&reordered));
  const PlaneTriple colourless{nullptr, &opaque_cursor, nullptr};
  EXPECT_FALSE(IsOpaqueFourBytePaint(&colourless));
  EXPECT_FALSE(IsOpaqueFourBytePaint(nullptr));
}

}  // namespace
}  // namespace scryva
