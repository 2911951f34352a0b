// Fuzzes the TrueType bytecode machine over a small fixed glyph: the input supplies the
// "maxp" limits, the CVT in font units and the font, CVT and glyph programs, run at several
// sizes with square and non-square pixels. Every outcome must be a status code: no crash, no
// hang (the work budget bounds each run) and no access outside a table or a zone.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "fonts/hinting/truetype_interpreter.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The arrays of one zone, owned here.
struct ZoneArrays {
  std::vector<int32_t> coordinates;
  std::vector<uint8_t> flags;
  std::vector<uint16_t> contours;
  GlyphZone zone;

  ZoneArrays(uint32_t points, std::span<const uint16_t> ends) {
    coordinates.assign(size_t{points} * 6, 0);
    flags.assign(size_t{points} * 2, 0);
    contours.assign(ends.size() * 2 + 1, 0);
    int32_t* c = coordinates.data();
    zone = GlyphZone{c, c + points, c + 2 * points, c + 3 * points, c + 4 * points, c + 5 * points,
                     flags.data(), flags.data() + points, contours.data(), contours.data() + ends.size(),
                     points, static_cast<uint32_t>(ends.size()), 0, static_cast<uint32_t>(ends.size()), 0};
    uint16_t start = 0;
    for (size_t i = 0; i < ends.size(); ++i) {
      zone.contour_start[i] = start;
      zone.contour_end[i] = ends[i];
      start = static_cast<uint16_t>(ends[i] + 1);
    }
  }
};

// A glyph of two contours (an outer square and an inner triangle) in font units at 1000
// units per em, then the eight phantom points.
constexpr int16_t kGlyphX[] = {50, 550, 550, 50, 200, 400, 300, 0, 600, 0, 0, 0, 50, 0, 0};
constexpr int16_t kGlyphY[] = {0, 0, 700, 700, 200, 200, 500, 0, 0, 800, -200, 0, 0, 800, 700};
constexpr uint32_t kGlyphPoints = 7;
constexpr uint16_t kGlyphEnds[] = {3, 6};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  HintingLimits limits;
  limits.max_stack = data[0];
  limits.max_storage = data[1];
  limits.max_function_defs = data[2];
  limits.max_instruction_defs = data[3] & 15;
  limits.cvt_count = data[4] & 63;
  const uint32_t twilight_points = 1 + (data[5] & 15);
  // The CVT's font-unit values come first; the rest splits into three programs at the two
  // cut points the input names.
  std::span<const uint8_t> rest(data + 10, size - 10);
  std::vector<int16_t> cvt_units(limits.cvt_count, 0);
  for (uint32_t i = 0; i < limits.cvt_count && 2 * i + 1 < rest.size(); ++i) {
    cvt_units[i] = static_cast<int16_t>(rest[2 * i] << 8 | rest[2 * i + 1]);
  }
  rest = rest.subspan(std::min<size_t>(rest.size(), size_t{limits.cvt_count} * 2));
  const size_t first = rest.empty() ? 0 : data[6] * rest.size() / 256;
  const size_t second = first + (rest.size() - first) * data[7] / 256;
  const std::span<const uint8_t> fpgm = rest.subspan(0, first);
  const std::span<const uint8_t> prep = rest.subspan(first, second - first);
  const std::span<const uint8_t> glyph = rest.subspan(second);

  HintingState state(limits);
  const uint16_t twilight_end = static_cast<uint16_t>(twilight_points - 1);
  ZoneArrays twilight(twilight_points, std::span<const uint16_t>(&twilight_end, 1));
  state.twilight = &twilight.zone;
  state.x_scaler = state.y_scaler = state.larger_scaler = MakeScaler(12 << 16, 1000 << 16);
  const HintingRun font = RunHintingProgram(state, fpgm, kFontProgramKind);
  Check(font.stack_depth <= limits.max_stack);
  if (font.code != kHintingOk) return 0;
  struct Size {
    int32_t x_ppem, y_ppem;
  };
  for (const Size s : {Size{9, 9}, Size{12, 12}, Size{10, 20}, Size{16, 8}, Size{2048, 2048}}) {
    const int32_t larger = std::max(s.x_ppem, s.y_ppem);
    state.ppem = static_cast<uint16_t>(larger);
    state.x_scaler = MakeScaler(s.x_ppem << 16, 1000 << 16);
    state.y_scaler = MakeScaler(s.y_ppem << 16, 1000 << 16);
    state.larger_scaler = s.x_ppem >= s.y_ppem ? state.x_scaler : state.y_scaler;
    state.square_pixels = s.x_ppem == s.y_ppem;
    state.x_ratio = s.x_ppem >= s.y_ppem ? 0x10000 : (s.x_ppem << 16) / larger;
    state.y_ratio = s.y_ppem >= s.x_ppem ? 0x10000 : (s.y_ppem << 16) / larger;
    state.stretched = !state.square_pixels || (data[8] & 1) != 0;
    state.rotated = (data[8] & 2) != 0;
    for (uint32_t i = 0; i < limits.cvt_count; ++i) state.cvt[i] = ScaleValue(state.larger_scaler, cvt_units[i]);
    std::memset(twilight.coordinates.data(), 0, twilight.coordinates.size() * sizeof(int32_t));
    state.defaults = GraphicsStateBlock{};
    const HintingRun cvt = RunHintingProgram(state, prep, kCvtProgramKind);
    Check(cvt.instructions <= kHintingInstructionBudget + 1);
    if (cvt.code != kHintingOk) continue;
    if ((state.live.instruction_control & 2) == 0) state.defaults = state.live;
    // The glyph's zone: its points, the phantom points, and room to the zone's bound.
    ZoneArrays points(kGlyphPoints + 8 + (data[9] & 7), kGlyphEnds);
    GlyphZone& z = points.zone;
    for (uint32_t i = 0; i < kGlyphPoints + 8; ++i) {
      z.unscaled_x[i] = kGlyphX[i];
      z.unscaled_y[i] = kGlyphY[i];
      z.scaled_x[i] = z.current_x[i] = ScaleValue(state.x_scaler, kGlyphX[i]);
      z.scaled_y[i] = z.current_y[i] = ScaleValue(state.y_scaler, kGlyphY[i]);
      z.on_curve[i] = i != 6;
    }
    z.point_count = kGlyphPoints;
    state.glyph_zone = z;
    state.measure_scaled = (data[9] & 8) != 0;
    const HintingRun run = RunHintingProgram(state, glyph, kGlyphProgramKind);
    Check(run.stack_depth <= limits.max_stack);
    Check(run.instructions <= kHintingInstructionBudget + 1);
  }
  return 0;
}
