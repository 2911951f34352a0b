// The AVX2 form of the four-input kernel against the plain one: the same 16.16 values for every
// output count, at the cell's edges and corners, and where the lerps wrap.

#include "colour/icc/clut_multilinear4.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "raster/cpu_features.h"

namespace scryva {
namespace {

TEST(Multilinear4Test, Avx2FormGivesThePlainValues) {
  if (!Multilinear4HasAvx2Form() || !CpuHasAvx2()) GTEST_SKIP() << "no AVX2";
  std::mt19937 random(70);
  // Fractions at the cell's edges (0, 1.0 and just inside), beyond them (extrapolation at the
  // grid's ends), the saturated extremes, and anything.
  const std::vector<Fixed> edges = {0, 1, kFixedOne / 2, kFixedOne - 1, kFixedOne, kFixedOne + 1,
                                    -1, -kFixedOne, 3 * kFixedOne, kFixedMax, kFixedMin};
  for (int32_t outputs = 1; outputs <= 4; ++outputs) {
    // A 3^4 grid, so that cells start inside the table as well as at its origin. Samples in
    // [0, 1.0], then anything 32 bits hold (the lerps must wrap alike).
    for (const bool wild : {false, true}) {
      std::vector<Fixed> table(81 * static_cast<size_t>(outputs));
      for (Fixed& v : table) {
        v = wild ? static_cast<Fixed>(random()) : static_cast<Fixed>(random() % (kFixedOne + 1));
      }
      const uint32_t stride[4] = {27u * static_cast<uint32_t>(outputs), 9u * static_cast<uint32_t>(outputs),
                                  3u * static_cast<uint32_t>(outputs), static_cast<uint32_t>(outputs)};
      uint32_t corner_offset[16];
      for (uint32_t c = 0; c < 16; ++c) {
        corner_offset[c] = ((c & 8) ? stride[0] : 0) + ((c & 4) ? stride[1] : 0) +
                           ((c & 2) ? stride[2] : 0) + ((c & 1) ? stride[3] : 0);
      }
      for (int trial = 0; trial < 20000; ++trial) {
        uint32_t base = 0;
        for (int j = 0; j < 4; ++j) base += static_cast<uint32_t>(random() % 2) * stride[j];
        // The last cell ends at the table's end: the AVX2 loads must stop at the outputs.
        if (trial % 7 == 0) base = stride[0] + stride[1] + stride[2] + stride[3];
        Fixed fraction[4];
        for (Fixed& f : fraction) {
          f = trial % 3 == 0 ? static_cast<Fixed>(random())
                             : trial % 3 == 1 ? edges[random() % edges.size()]
                                              : static_cast<Fixed>(random() % (kFixedOne + 1));
        }
        Fixed plain[4] = {}, wide[4] = {};
        Multilinear4Plain(table.data() + base, corner_offset, fraction, outputs, plain);
        Multilinear4Avx2(table.data() + base, corner_offset, fraction, outputs, wide);
        for (int32_t o = 0; o < outputs; ++o) {
          ASSERT_EQ(wide[o], plain[o]) << outputs << " outputs, output " << o << ", trial " << trial;
        }
      }
    }
  }
}

}  // namespace
}  // namespace scryva
