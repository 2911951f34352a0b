// Fuzzes the CFF program: format detection, construction, names and encoding, and every
// glyph drawn at two matrices (upright with a flip, and rotated). Failures must be the
// engine's own errors: malformed data (code 2), a short stack (code 4) or memory (code 0).

#include <cstddef>
#include <cstdint>

#include "fonts/programs/font_format.h"
#include "fonts/programs/font_program_loader.h"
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
  return error.IsRuntime(kMalformed) || error.IsRuntime(kStackExhausted) ||
         error.IsRuntime(kOutOfMemory);
}

// Enough glyphs to reach every structure; a fuzzed CharStrings count may be 65535.
constexpr uint32_t kMaxGlyphs = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  const DataSourceHandle source = MakeCounted<MemoryDataSource>(ctx, ctx, data, size);
  FontProgramHandle program;
  const auto error = TryRun(ctx, [&] {
    const FontFormat format = DetectFontFormat(ctx, source);
    CreateFontProgram(program, format == kFontFormatUnknown ? kFontFormatCff : format, ctx, source, false);
  });
  if (error) {
    Check(Acceptable(*error));
    return 0;
  }
  if (!program) return 0;
  Arena& arena = ctx.CurrentTask().TransientArena();
  const auto names = TryRun(ctx, [&] {
    ArenaCheckpoint checkpoint(arena);
    program->GlyphNames(arena);
    program->BuiltInEncoding(arena);
  });
  if (names) Check(Acceptable(*names));
  fuzz::DrawGlyphs(ctx, arena, *program,
                   {{12 << 16, 0, 0, -12 << 16, 0, 0}, {9 << 16, 4 << 16, -4 << 16, 9 << 16, 0, 0}},
                   kMaxGlyphs, Acceptable);
  return 0;
}
