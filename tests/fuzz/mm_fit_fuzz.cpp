// Fuzzes the multiple-master substitution: a random request (flags, StemV, XHeight, italic
// angle) and random requested widths, with every glyph of both built-in fonts drawn at a
// small upright size. The built-in data is sound, so nothing may fail; coordinates must stay
// finite and the blend weights must be gone after each glyph.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fonts/programs/glyph_outline_sink.h"
#include "fonts/programs/multiple_master_fit.h"
#include "fonts/programs/multiple_master_font_program.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

class CountingSink final : public GlyphOutlineSink {
 public:
  void AddPoint(Fixed, Fixed, OutlinePointKind kind) override {
    Check(kind <= kOutlineClose);
    ++points;
  }
  size_t points = 0;
};

uint16_t Read16(const uint8_t*& data, size_t& size) {
  uint16_t v = 0;
  for (int i = 0; i < 2 && size > 0; ++i, ++data, --size) v = static_cast<uint16_t>(v << 8 | *data);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  SubstitutionRequest request;
  request.flags = uint32_t{Read16(data, size)} << 16 | Read16(data, size);
  request.stem_v = Read16(data, size);
  request.x_height = Read16(data, size);
  request.italic_angle = static_cast<int16_t>(Read16(data, size));
  uint16_t widths[kMultipleMasterGlyphCount] = {};
  // The remaining bytes repeat over the widths, so short inputs still ask for every glyph.
  const size_t count = size / 2;
  for (uint32_t g = 0; g < kMultipleMasterGlyphCount && count > 0; ++g) {
    const uint8_t* p = data + 2 * (g % count);
    widths[g] = static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  // The fit alone over any octagon: limits, stems and widths from the input.
  {
    const uint8_t* p = data;
    size_t left = size;
    DesignLimits limits;
    for (int16_t& limit : limits) limit = static_cast<int16_t>(Read16(p, left));
    Fixed stems[4];
    Fixed master_widths[4];
    for (Fixed& v : stems) v = static_cast<int16_t>(Read16(p, left)) * kFixedOne;
    for (Fixed& v : master_widths) v = static_cast<int16_t>(Read16(p, left)) * kFixedOne;
    const Fixed stem = std::min<int32_t>(Read16(p, left), 16383) * kFixedOne;
    const Fixed width = std::min<int32_t>(Read16(p, left), 16383) * kFixedOne;
    const DesignFit fit = FitDesignPoint(stems, master_widths, stem, width, &limits);
    Check(fit.weights[0] + fit.weights[1] + fit.weights[2] + fit.weights[3] == kFixedOne);
  }
  for (uint32_t family_flag : {0u, kFontFlagSerif}) {
    SubstitutionRequest one = request;
    one.flags = (request.flags & ~kFontFlagSerif) | family_flag;
    const auto error = TryRun(ctx, [&] {
      auto program = MakeCounted<MultipleMasterFontProgram>(ctx, ctx, one, widths);
      Arena& arena = ctx.CurrentTask().TransientArena();
      const FixedMatrix m{12 << 16, 0, 0, -12 << 16, 0, 0};
      for (uint32_t g = 0; g < kMultipleMasterGlyphCount; ++g) {
        ArenaCheckpoint checkpoint(arena);
        CountingSink sink;
        FixedMatrix residual;
        program->DrawGlyph(sink, residual, g, m);
        Check(program->BlendWeights() == nullptr);
        Check(widths[g] != 0 || sink.points == 0);
      }
    });
    Check(!error.has_value());
  }
  return 0;
}
