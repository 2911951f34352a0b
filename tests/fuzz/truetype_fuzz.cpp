// Fuzzes the TrueType program: construction, the code-to-glyph table for every encoding kind
// and both symbolic flags, names, and every glyph drawn at two matrices (upright with a flip,
// and rotated). Failures must be the engine's own errors: malformed data (code 2) or memory
// (code 0).

#include <cstddef>
#include <cstdint>

#include "fonts/programs/truetype_font_program.h"
#include "pdf/io/memory_data_source.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/font_program_fuzz.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;
using fuzz::Check;

bool Acceptable(const ErrorRecord& error) {
  return error.IsRuntime(kMalformed) || error.IsRuntime(kOutOfMemory);
}

// Enough glyphs to reach every structure; a fuzzed numGlyphs may be 65535.
constexpr uint32_t kMaxGlyphs = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  const DataSourceHandle source = MakeCounted<MemoryDataSource>(ctx, ctx, data, size);
  CountedHandle<TrueTypeFontProgram> program;
  const auto error = TryRun(ctx, [&] { program = MakeCounted<TrueTypeFontProgram>(ctx, ctx, source); });
  if (error) {
    Check(Acceptable(*error));
    return 0;
  }
  Arena& arena = ctx.CurrentTask().TransientArena();
  for (int32_t kind = 0; kind < 4; ++kind) {
    for (bool symbolic : {false, true}) {
      const auto mapped = TryRun(ctx, [&] {
        ArenaCheckpoint checkpoint(arena);
        program->CharToGlyph(arena, kind, symbolic);
      });
      if (mapped) Check(Acceptable(*mapped));
    }
  }
  const auto names = TryRun(ctx, [&] {
    ArenaCheckpoint checkpoint(arena);
    program->GlyphNames(arena);
  });
  if (names) Check(Acceptable(*names));
  const FixedMatrix font_matrix = program->FontMatrix();
  fuzz::DrawGlyphs(ctx, arena, *program,
                   {ConcatMatrix(font_matrix, {12 << 16, 0, 0, -12 << 16, 0, 0}),
                    ConcatMatrix(font_matrix, {90 << 16, 40 << 16, -40 << 16, 90 << 16, 0, 0})},
                   kMaxGlyphs, Acceptable);
  return 0;
}
