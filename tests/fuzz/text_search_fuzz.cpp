// Fuzzes the search queue: the input is a character stream (line starts, word gaps, shows that
// end in a dash, controls, CJK, marked-content boundaries, page ends) and a pattern (with soft
// hyphens, a wildcard, whole words). The page passes over it must report exactly the matches
// that a brute-force matcher finds, and agree with it at every page end on whether a match is
// pending.

#include <cstddef>
#include <cstdint>

#include "runtime/arena.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tests/document/search/search_stream_model.h"
#include "tests/fuzz/fuzz_context.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool SamePosition(const TextPosition& a, const TextPosition& b) {
  return !SixPartKeyLess(a, b) && !SixPartKeyGreater(a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  const testing::SearchStream stream = testing::DecodeSearchStream(data, size);
  const auto error = TryRun(ctx, [&] {
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    const SearchPattern pattern =
        BuildSearchPattern(arena, stream.pattern, false, stream.whole_word, stream.wildcard);
    if (pattern.IsEmpty()) return;
    const testing::StreamOutcome engine =
        testing::RunStreamThroughQueue(ctx, arena, stream, pattern);
    const testing::StreamOutcome model = testing::RunStreamModel(ctx, arena, stream, pattern);
    Check(engine.matches.size() == model.matches.size());
    for (size_t i = 0; i < model.matches.size(); ++i) {
      Check(SamePosition(engine.matches[i].first, model.matches[i].first));
      Check(SamePosition(engine.matches[i].second, model.matches[i].second));
    }
    Check(engine.pending == model.pending);
  });
  Check(!error);
  return 0;
}
