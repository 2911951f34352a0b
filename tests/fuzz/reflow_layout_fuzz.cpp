// Fuzzes the reflow layout: the input is a string of choices that makes the placement (column
// width, screen height) and an element stream of glyphs, spaces, new pieces and block figures
// (widths, ascents, descents and baseline offsets zero, negative or huge; every break flag),
// with links on Annots [link, widget, link]. The stream is laid out by the line builder,
// paginated and finished. Crashes, hangs, sanitizer reports and engine errors are findings, as
// is any broken promise of the layout (tests/document/reflow/layout_stream.h lists them).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "runtime/error_record.h"
#include "runtime/try_frame.h"
#include "tests/document/reflow/layout_stream.h"
#include "tests/fuzz/fuzz_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scryva;
  EngineContext& ctx = fuzz::FuzzContext();
  std::string failures;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    testing::ChoiceReader choices(data, size);
    testing::LayoutStream stream(ctx, choices);
    failures = stream.Run();
  });
  if (!failures.empty()) {
    std::fprintf(stderr, "%s", failures.c_str());
    __builtin_trap();
  }
  // Memory running short is the one error a layout may meet.
  if (error && !error->IsRuntime(kOutOfMemory)) {
    std::fprintf(stderr, "error %s %d\n", error->domain, error->code);
    __builtin_trap();
  }
  return 0;
}
