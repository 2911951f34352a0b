// Fuzzes the TrueType bytecode machine: the input supplies the "maxp" limits, the CVT and the
// font, CVT and glyph programs, run at several sizes. Every outcome must be a status code:
// no crash, no hang (the work budget bounds each run) and no access outside a table.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fonts/hinting/truetype_interpreter.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  HintingLimits limits;
  limits.max_stack = data[0];
  limits.max_storage = data[1];
  limits.max_function_defs = data[2];
  limits.max_instruction_defs = data[3] & 15;
  limits.cvt_count = data[4];
  // The rest splits into three programs at the two cut points the input names.
  const std::span<const uint8_t> rest(data + 8, size - 8);
  const size_t first = rest.empty() ? 0 : data[5] * rest.size() / 256;
  const size_t second = first + (rest.size() - first) * data[6] / 256;
  const std::span<const uint8_t> fpgm = rest.subspan(0, first);
  const std::span<const uint8_t> prep = rest.subspan(first, second - first);
  const std::span<const uint8_t> glyph = rest.subspan(second);

  HintingState state(limits);
  for (uint32_t i = 0; i < limits.cvt_count; ++i) state.cvt[i] = static_cast<int32_t>(i * 37) - 900;
  const HintingRun font = RunHintingProgram(state, fpgm, kFontProgramKind);
  Check(font.stack_depth <= limits.max_stack);
  if (font.code != kHintingOk) return 0;
  for (const uint16_t ppem : {uint16_t{9}, uint16_t{12}, uint16_t{16}, uint16_t{0x8000}}) {
    state.ppem = ppem;
    state.stretched = (data[7] & 1) != 0;
    const HintingRun cvt = RunHintingProgram(state, prep, kCvtProgramKind);
    Check(cvt.instructions <= kHintingInstructionBudget + 1);
    if (cvt.code != kHintingOk) continue;
    state.defaults = state.live;
    const HintingRun run = RunHintingProgram(state, glyph, kGlyphProgramKind);
    Check(run.stack_depth <= limits.max_stack);
    Check(run.instructions <= kHintingInstructionBudget + 1);
  }
  return 0;
}
