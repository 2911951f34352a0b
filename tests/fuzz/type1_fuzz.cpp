// Fuzzes the Type 1 program: construction from the bytes (tokens, eexec and charstring
// decryption, the Private values, Subrs, CharStrings, encoding), names and encoding, and every
// glyph drawn at two matrices. Failures must be the engine's own errors: malformed data
// (code 2), a short stack (code 4) or memory (code 0).

#include <cstddef>
#include <cstdint>

#include "fonts/programs/type1_font_program.h"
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

constexpr uint32_t kMaxGlyphs = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  const DataSourceHandle source = MakeCounted<MemoryDataSource>(ctx, ctx, data, size);
  CountedHandle<Type1FontProgram> program;
  const auto error = TryRun(ctx, [&] { program = MakeCounted<Type1FontProgram>(ctx, ctx, source); });
  if (error) {
    Check(Acceptable(*error));
    return 0;
  }
  Arena& arena = ctx.CurrentTask().TransientArena();
  const auto names = TryRun(ctx, [&] {
    ArenaCheckpoint checkpoint(arena);
    const char* const* glyph_names = program->GlyphNames(arena);
    for (uint32_t g = 0; g < program->GlyphCount(); ++g) Check(glyph_names[g] != nullptr);
    program->BuiltInEncoding(arena);
  });
  if (names) Check(Acceptable(*names));
  fuzz::DrawGlyphs(ctx, arena, *program,
                   {{12 << 16, 0, 0, -12 << 16, 0, 0}, {9 << 16, 4 << 16, -4 << 16, 9 << 16, 0, 0}},
                   kMaxGlyphs, Acceptable);
  return 0;
}
