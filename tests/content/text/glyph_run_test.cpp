// The arithmetic of glyph runs: TJ adjustments and sub-pixel phases with their carries.

#include <gtest/gtest.h>

#include "content/text/glyph_run.h"
#include "fonts/scaled_font.h"

namespace scryva {
namespace {

TEST(GlyphRunTest, ArrayAdjustmentsAreThousandthsWithoutOverflow) {
  struct Case {
    int32_t n;
    Fixed d;
  };
  // 1000 gives 65535, one short of an em, by the constant; -1000 and larger numbers, whose
  // product overflowed 32 bits before, come out of a 64-bit product.
  const Case cases[] = {{0, 0},         {250, 16383},      {1000, 65535},   {-1000, -65536},
                        {-501, -32834}, {30000, 1966054},  {-30000, -1966055}};
  for (const Case& c : cases) EXPECT_EQ(TextAdjustment(c.n * kFixedOne), c.d) << c.n;
}

TEST(GlyphRunTest, SubPixelPhaseRoundsAndCarries) {
  struct Case {
    Fixed fraction;
    int32_t factor;
    uint32_t phase;
    int32_t carry;
  };
  const Case cases[] = {
      {0xFFBE, 4, 0, 1},  // x = 10.999 at 4 phases: phase 0, drawn at 11
      {0x4000, 4, 1, 0},  // a quarter
      {0x6000, 4, 2, 0},  // 0.375 rounds to half
      {0x7FFF, 1, 0, 0},  // one phase: below a half stays
      {0x8000, 1, 0, 1},  // and a half moves to the next pixel
      {0xC000, 2, 0, 1},
  };
  for (const Case& c : cases) {
    const PhaseAndCarry r = SubPixelPhase(c.fraction, c.factor);
    EXPECT_EQ(r.phase, c.phase) << c.fraction;
    EXPECT_EQ(r.carry, c.carry) << c.fraction;
  }
}

}  // namespace
}  // namespace scryva
