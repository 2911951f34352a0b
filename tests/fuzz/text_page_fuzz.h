#pragma once
// What the text fuzz targets share: the assembled file opened as a document whose pages are
// recorded for text, handed to the target's checks inside one try frame.

#include <string>

#include "document/text/recorded_text_page_source.h"
#include "document/text/text_page_context.h"
#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva::fuzz {

// Runs `body(page, source)` over the file's text pages. Damaged files are fine as long as they
// fail cleanly: running out of memory is the only error that may leave the body.
template <class Body>
void RunOnTextPages(EngineContext& ctx, const std::string& file, Body body) {
  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    RecordedTextPageSource source(ctx, document, FontResources{});
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    TextPageContext page(ctx, document, arena, source);
    body(page, source);
  });
  if (error && !error->IsRuntime(kOutOfMemory)) __builtin_trap();
}

}  // namespace scryva::fuzz
