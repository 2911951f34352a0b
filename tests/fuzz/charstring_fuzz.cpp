// Fuzzes the charstring interpreter in both formats through a program that holds its
// charstrings in memory. The first byte chooses the format (bit 0: Type 1), whether the
// program has blend weights (bit 1) and the interpreter matrix (bits 2-3); the rest is split
// at every "\xFF\xFF\xFF" into the glyph's charstring and its subroutines (both local and
// global). Glyphs 1 and 2 are "A" and "acute", so accented characters find their parts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/programs/charstring_interpreter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fonts/programs/memory_charstring_program.h"
#include "tests/fonts/programs/outline_recorder.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::vector<std::vector<uint8_t>> pieces(1);
  for (size_t i = 1; i < size; ++i) {
    if (i + 2 < size && data[i] == 0xFF && data[i + 1] == 0xFF && data[i + 2] == 0xFF) {
      pieces.emplace_back();
      i += 2;
      continue;
    }
    pieces.back().push_back(data[i]);
  }
  std::vector<std::vector<uint8_t>> glyphs = {pieces[0], pieces.size() > 1 ? pieces[1] : pieces[0],
                                              pieces.size() > 2 ? pieces[2] : pieces[0]};
  std::vector<std::vector<uint8_t>> subrs(pieces.begin() + 1, pieces.end());
  const Fixed weights[4] = {0x4000, 0x4000, 0x4000, 0x4000};
  const FixedMatrix matrices[] = {{10 << 16, 0, 0, 10 << 16, 0, 0},
                                  {1 << 16, 0, 3 << 16, 1 << 16, 0, 0},
                                  {0x100, 0, 0, 0x200, 0, 0},
                                  {kFixedMax, 0, 0, kFixedMax, 0, 0}};
  const auto error = TryRun(ctx, [&] {
    auto program = MakeCounted<testing::MemoryCharstringProgram>(
        ctx, ctx, (flags & 1) ? 1 : 2, glyphs, std::vector<std::string>{".notdef", "A", "acute"},
        subrs, subrs);
    if (flags & 2) program->SetBlend(weights, 0);
    program->Dict().blue_values.count = 4;
    program->Dict().blue_values.values[0] = -15 << 16;
    program->Dict().blue_values.values[2] = 500 << 16;
    program->Dict().blue_values.values[3] = 515 << 16;
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    testing::OutlineRecorder recorder;
    Fixed width = 0;
    RunCharstring(*program, nullptr, recorder, program->CharstringRange(nullptr, 0), program->Dict(),
                  matrices[(flags >> 2) & 3], false, 0, 0, &width);
    // Curves come in threes.
    size_t run = 0;
    for (const testing::RecordedPoint& p : recorder.points) {
      if (p.kind == kOutlineCurve) {
        ++run;
      } else {
        Check(run % 3 == 0);
        run = 0;
      }
    }
    Check(run % 3 == 0);
  });
  if (error) {
    Check(error->IsRuntime(kMalformed) || error->IsRuntime(kStackExhausted) ||
          error->IsRuntime(kOutOfMemory));
  }
  return 0;
}
