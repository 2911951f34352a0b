// The instructions that measure and move points, over a small glyph zone: one table of
// {program, state} -> {points or stack, or error}.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/hinting/truetype_arithmetic.h"
#include "fonts/hinting/truetype_interpreter.h"

namespace scryva {
namespace {

enum : uint8_t {
  SVTCA_Y = 0x00, SVTCA_X = 0x01, SPVTL = 0x06, SPVTL_ROTATED = 0x07, GPV = 0x0C, ISECT = 0x0F,
  SRP0 = 0x10, SRP1 = 0x11, SRP2 = 0x12, SZP2 = 0x15, SLOOP = 0x17, SMD = 0x1A, ALIGNPTS = 0x27,
  UTP = 0x29, MDAP = 0x2E, MDAP_ROUND = 0x2F, IUP_Y = 0x30, IUP_X = 0x31, SHP_RP2 = 0x32,
  SHC_RP2 = 0x34, SHZ_RP2 = 0x36, SHPIX = 0x38, IP = 0x39, MSIRP = 0x3A, ALIGNRP = 0x3C,
  MIAP = 0x3E, MIAP_ROUND = 0x3F, RCVT = 0x45, GC_CURRENT = 0x46, GC_ORIGINAL = 0x47, SCFS = 0x48,
  MD_CURRENT = 0x49, MD_ORIGINAL = 0x4A, MPPEM = 0x4B, FLIPOFF = 0x4E, DELTAP1 = 0x5D,
  DELTAC1 = 0x73, FLIPPT = 0x80, FLIPRGOFF = 0x82, PUSHB1 = 0xB0, PUSHB2 = 0xB1, PUSHB3 = 0xB2,
  PUSHB5 = 0xB4, PUSHW1 = 0xB8,
  // MDRP and MIRP with bits: 16 sets rp0, 8 keeps the minimum distance, 4 rounds.
  MDRP = 0xC0, MIRP = 0xE0, kSetRp0 = 16, kMinimum = 8, kRound = 4,
};

using Bytes = std::vector<uint8_t>;

// Contour 0: a square 0..4 with a point on its top edge; contour 1: points 5 and 6. The
// font units equal the 26.6 coordinates, so original distances read the same either way.
struct PointZone {
  static constexpr uint32_t kCapacity = 16;
  std::vector<int32_t> x{0, 100, 100, 50, 0, 50, 200}, y{0, 0, 100, 100, 100, 30, 250};
  std::vector<int32_t> cx, cy, sx, sy, ux, uy;
  std::vector<uint8_t> on, touched;
  std::vector<uint16_t> starts{0, 5}, ends{4, 6};
  GlyphZone zone;

  PointZone() {
    x.resize(kCapacity, 0);
    y.resize(kCapacity, 0);
    cx = sx = ux = x;
    cy = sy = uy = y;
    on.assign(kCapacity, 1);
    touched.assign(kCapacity, 0);
    zone = GlyphZone{cx.data(), cy.data(), sx.data(), sy.data(), ux.data(), uy.data(), on.data(),
                     touched.data(), starts.data(), ends.data(), kCapacity, 2, 7, 2, 0};
  }
};

HintingLimits Limits() {
  HintingLimits limits;
  limits.max_stack = 32;
  limits.max_storage = 4;
  limits.max_function_defs = 4;
  limits.max_instruction_defs = 1;
  limits.cvt_count = 8;
  return limits;
}

// 12 pixels per em, and scalers that take a font unit to one 26.6 unit.
void SetSquareSize(HintingState& state) {
  state.ppem = 12;
  state.x_scaler = state.y_scaler = state.larger_scaler = MakeScaler(kFixedOne, 64 * kFixedOne);
}

struct PointExpectation {
  uint32_t point;
  int32_t x, y;
};

struct PointCase {
  std::string name;
  Bytes code;
  uint32_t code_expected = kHintingOk;
  std::vector<PointExpectation> points = {};
  std::vector<int32_t> stack = {};  // checked when points are empty
};

void RunCases(const std::vector<PointCase>& cases, bool square) {
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    HintingState state(Limits());
    SetSquareSize(state);
    if (!square) {
      // 10 by 20 pixels per em: x measures half of y.
      state.square_pixels = false;
      state.ppem = 20;
      state.x_ratio = kFixedOne / 2;
    }
    state.cvt[1] = 100;
    state.cvt[2] = -40;
    state.cvt[3] = 100;
    PointZone points;
    state.glyph_zone = points.zone;
    const HintingRun run = RunHintingProgram(state, c.code, kGlyphProgramKind);
    EXPECT_EQ(run.code, c.code_expected);
    if (c.code_expected != kHintingOk) continue;
    for (const PointExpectation& p : c.points) {
      EXPECT_EQ(points.cx[p.point], p.x) << "x of point " << p.point;
      EXPECT_EQ(points.cy[p.point], p.y) << "y of point " << p.point;
    }
    if (c.points.empty()) {
      EXPECT_EQ(std::vector<int32_t>(state.stack.begin(), state.stack.begin() + run.stack_depth), c.stack);
    }
  }
}

TEST(TrueTypePointInstructions, SquarePixelTable) {
  const std::vector<PointCase> cases = {
      {"mdap rounds along x", {PUSHB1, 5, MDAP_ROUND}, 0, {{5, 64, 30}}},
      {"mdap rounds along y", {SVTCA_Y, PUSHB1, 5, MDAP_ROUND}, 0, {{5, 50, 0}}},
      {"mdap without rounding stays", {PUSHB1, 5, MDAP}, 0, {{5, 50, 30}}},
      {"miap within the cut-in takes the cvt", {PUSHB2, 5, 1, MIAP_ROUND}, 0, {{5, 128, 30}}},
      {"miap unrounded", {PUSHB2, 5, 1, MIAP}, 0, {{5, 100, 30}}},
      {"miap past the cut-in keeps the outline", {PUSHB1, 10, 0x1D, PUSHB2, 5, 1, MIAP_ROUND}, 0, {{5, 64, 30}}},
      {"miap cvt index at the font's count", {PUSHB2, 5, 8, MIAP}, kHintingBadCvtIndex, {}},
      {"mdrp rounds the distance", {PUSHB2, 5, 0, SRP0, MDRP | kRound}, 0, {{5, 64, 30}}},
      {"mdrp to the left", {PUSHB2, 5, 1, SRP0, MDRP | kRound}, 0, {{5, 36, 30}}},
      {"mdrp keeps the minimum distance",
       {PUSHB1, 128, SMD, PUSHB2, 5, 0, SRP0, MDRP | kRound | kMinimum}, 0, {{5, 128, 30}}},
      {"mdrp sets rp0", {PUSHB3, 6, 5, 0, SRP0, MDRP | kSetRp0, MDRP}, 0, {{5, 50, 30}, {6, 200, 250}}},
      {"mirp flips the cvt to the outline's side", {PUSHB1, 0, SRP0, PUSHB2, 5, 2, MIRP}, 0, {{5, 40, 30}}},
      {"mirp without auto-flip", {FLIPOFF, PUSHB1, 0, SRP0, PUSHB2, 5, 2, MIRP}, 0, {{5, -40, 30}}},
      {"mirp rounds", {PUSHB1, 0, SRP0, PUSHB2, 5, 2, MIRP | kRound}, 0, {{5, 64, 30}}},
      {"mirp cvt index past the count", {PUSHB1, 0, SRP0, PUSHB2, 5, 9, MIRP}, kHintingBadCvtIndex, {}},
      {"msirp", {PUSHB1, 1, SRP0, PUSHB2, 5, 10, MSIRP}, 0, {{5, 110, 30}}},
      {"shp follows rp2", {PUSHB1, 1, MDAP_ROUND, PUSHB1, 1, SRP2, PUSHB1, 5, SHP_RP2}, 0, {{5, 78, 30}}},
      {"shc moves a contour", {PUSHB1, 1, MDAP_ROUND, PUSHB1, 1, SRP2, PUSHB1, 1, SHC_RP2}, 0,
       {{5, 78, 30}, {6, 228, 250}, {0, 0, 0}}},
      {"shc skips the reference", {PUSHB1, 1, MDAP_ROUND, PUSHB1, 1, SRP2, PUSHB1, 0, SHC_RP2}, 0,
       {{0, 28, 0}, {1, 128, 0}, {2, 128, 100}}},
      {"shc of a contour past the count", {PUSHB1, 2, SHC_RP2}, kHintingBadContour, {}},
      {"shz moves the zone", {PUSHB1, 1, MDAP_ROUND, PUSHB1, 1, SRP2, PUSHB1, 1, SHZ_RP2}, 0,
       {{0, 28, 0}, {1, 128, 0}, {6, 228, 250}}},
      {"shz of zone 2", {PUSHB1, 2, SHZ_RP2}, kHintingBadZone, {}},
      {"shpix", {PUSHB2, 5, 64, SHPIX}, 0, {{5, 114, 30}}},
      {"ip scales the offset", {PUSHB2, 1, 200, SCFS, PUSHB3, 5, 0, 1, SRP2, SRP1, IP}, 0, {{5, 100, 30}}},
      {"iup with one touched point shifts the contour", {PUSHB2, 1, 200, SCFS, IUP_X}, 0,
       {{0, 100, 0}, {2, 200, 100}, {4, 100, 100}, {5, 50, 30}}},
      {"iup interpolates between touched points",
       {PUSHB2, 1, 200, SCFS, PUSHB2, 0, 20, SCFS, IUP_X}, 0,
       {{2, 200, 100}, {3, 110, 100}, {4, 20, 100}}},
      {"iup along y leaves x alone", {PUSHB2, 1, 200, SCFS, IUP_Y}, 0, {{0, 0, 0}, {1, 200, 0}}},
      {"alignpts splits an odd distance", {PUSHB2, 6, 47, SCFS, PUSHB2, 5, 6, ALIGNPTS}, 0,
       {{5, 48, 30}, {6, 48, 250}}},
      {"alignrp with a loop", {PUSHB3, 5, 6, 0, SRP0, PUSHB1, 2, SLOOP, ALIGNRP}, 0,
       {{5, 0, 30}, {6, 0, 250}}},
      {"alignrp with a loop of 0 moves nothing", {PUSHB2, 5, 0, SRP0, PUSHB1, 0, SLOOP, ALIGNRP}, 0,
       {{5, 50, 30}}},
      {"isect of a horizontal and a vertical line", {PUSHB5, 5, 0, 1, 1, 2, ISECT}, 0, {{5, 100, 0}}},
      {"isect of diagonals", {PUSHB5, 5, 0, 2, 1, 4, ISECT}, 0, {{5, 50, 50}}},
      {"isect of parallel lines takes the middle", {PUSHB5, 5, 0, 1, 3, 2, ISECT}, 0, {{5, 62, 50}}},
      {"deltap at the size", {PUSHB3, 0x38, 5, 1, DELTAP1}, 0, {{5, 58, 30}}},
      {"deltap pairs in ascending order", {PUSHB5, 0x38, 5, 0x3F, 6, 2, DELTAP1}, 0,
       {{5, 58, 30}, {6, 264, 250}}},
      {"deltap pairs in descending order stop early", {PUSHB5, 0x48, 5, 0x38, 6, 2, DELTAP1}, 0,
       {{5, 50, 30}, {6, 200, 250}}},
      {"deltap of another size", {PUSHB3, 0x48, 5, 1, DELTAP1}, 0, {{5, 50, 30}}},
      {"deltap of a bad point", {PUSHB3, 0x38, 16, 1, DELTAP1}, kHintingBadPoint, {}},
      {"deltap short of pairs", {PUSHB2, 0x38, 2, DELTAP1}, kHintingStackUnderflow, {}},
      {"deltac", {PUSHB3, 0x3F, 3, 1, DELTAC1, PUSHB1, 3, RCVT}, 0, {}, {164}},
      {"deltac past the cvt", {PUSHB3, 0x3F, 8, 1, DELTAC1}, kHintingBadCvtIndex, {}},
      {"md in current and original coordinates",
       {PUSHB2, 1, 200, SCFS, PUSHB2, 1, 0, MD_CURRENT, PUSHB2, 1, 0, MD_ORIGINAL}, 0, {}, {200, 100}},
      {"gc", {PUSHB2, 1, 200, SCFS, PUSHB1, 1, GC_CURRENT, PUSHB1, 1, GC_ORIGINAL}, 0, {}, {200, 100}},
      {"spvtl normalises", {PUSHB2, 0, 2, SPVTL, GPV}, 0, {}, {-11585, -11585}},
      {"spvtl rotated", {PUSHB2, 0, 2, SPVTL_ROTATED, GPV}, 0, {}, {11585, -11585}},
      {"negative point", {PUSHW1, 0xFF, 0xFF, MDAP}, kHintingBadPoint, {}},
      {"point at the zone's size", {PUSHB1, 16, MDAP}, kHintingBadPoint, {}},
      {"reference point out of range", {PUSHB2, 5, 99, SRP0, MDRP}, kHintingBadPoint, {}},
      {"loop stops at the first bad point", {PUSHB3, 5, 99, 2, SLOOP, SHPIX}, kHintingStackUnderflow, {}},
      {"flip and unflip", {PUSHB1, 5, FLIPPT, PUSHB2, 0, 2, FLIPRGOFF, PUSHB1, 5, UTP}, 0, {{5, 50, 30}}},
      {"twilight zone without points", {PUSHB1, 0, SZP2, PUSHB1, 0, GC_CURRENT}, kHintingBadPoint, {}},
  };
  RunCases(cases, true);
}

TEST(TrueTypePointInstructions, NonSquarePixelTable) {
  const std::vector<PointCase> cases = {
      {"shpix along x is scaled by the ratio", {PUSHB2, 5, 64, SHPIX}, 0, {{5, 82, 30}}},
      {"shpix along y keeps its length", {SVTCA_Y, PUSHB2, 5, 64, SHPIX}, 0, {{5, 50, 94}}},
      {"cvt read along x", {PUSHB1, 1, RCVT}, 0, {}, {50}},
      {"cvt read along y", {SVTCA_Y, PUSHB1, 1, RCVT}, 0, {}, {100}},
      {"mppem along each axis", {MPPEM, SVTCA_Y, MPPEM}, 0, {}, {10, 20}},
      // Along x the size is 10 pixels per em: the pair for 9 + 1 applies.
      {"deltap at the projected size", {PUSHB5, 0x18, 5, 0x38, 6, 2, DELTAP1}, 0,
       {{5, 58, 30}, {6, 200, 250}}},
      {"deltap at the integer size applies not", {PUSHB3, 0xB8, 5, 1, DELTAP1}, 0, {{5, 50, 30}}},
  };
  RunCases(cases, false);
}

TEST(TrueTypePointInstructions, GlyphZoneOnlyInstructions) {
  HintingState state(Limits());
  SetSquareSize(state);
  for (const Bytes& code : {Bytes{IUP_X}, Bytes{PUSHB1, 0, SHC_RP2}, Bytes{PUSHB1, 1, SHZ_RP2}}) {
    EXPECT_EQ(RunHintingProgram(state, code, kFontProgramKind).code, kHintingNoGlyphZone);
  }
}

TEST(TrueTypePointInstructions, Arithmetic) {
  EXPECT_EQ(MulDivRound(3, 5, 2), 8);
  EXPECT_EQ(MulDivRound(-3, 5, 2), -8);
  EXPECT_EQ(MulDivRound(INT32_MAX, INT32_MAX, 1), INT32_MAX);
  EXPECT_EQ(MulDivRound(INT32_MIN, 1, -1), INT32_MAX);
  EXPECT_EQ(MulDivRound(5, 7, 0), INT32_MAX);
  EXPECT_EQ(MulDivRound(-5, 7, 0), INT32_MIN);
  EXPECT_EQ(Sqrt2Dot30(1 << 30), 1 << 30);
  EXPECT_EQ(Sqrt2Dot30(1 << 28), 1 << 29);
  EXPECT_EQ(Sqrt2Dot30(-1), INT32_MIN);
  EXPECT_EQ(Mul2Dot30(1 << 30, 12345), 12345);
  EXPECT_EQ(Log2Exact(64), 6);
  EXPECT_EQ(Log2Exact(65), -1);
  EXPECT_EQ(Log2Exact(0), -1);
  EXPECT_EQ(NormaliseVector(0, 0), (Vector2Dot14{0x4000, 0}));
  EXPECT_EQ(NormaliseVector(3, 4), (Vector2Dot14{9830, 13107}));
  EXPECT_EQ(NormaliseVector(-INT64_C(1) << 40, 1), (Vector2Dot14{-0x4000, 0}));
}

}  // namespace
}  // namespace scryva
