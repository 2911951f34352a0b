// scryva-tool pages FILE [--password P] [--round-trip]: one line per page, "INDEX NUM GEN x0 y0
// x1 y1 ROTATE": the page's reference, its visible box and its rotation, each page found by
// its index as the viewer finds it. With --round-trip each page's index is also found again
// from its reference; a different index is an error.

#include <cstdio>
#include <string>

#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kPagesUsage[] = "pages FILE [--password P] [--round-trip]";

}  // namespace

int RunPages(EngineContext& ctx, const Arguments& arguments) {
  Arguments rest = arguments;
  const bool round_trip = TakeFlag(rest, "--round-trip");
  const auto parsed = ParseDocumentArguments(rest);
  if (!parsed) return 2;
  if (parsed->positional.size() != 1) return UsageError(kPagesUsage);
  const std::string& path = parsed->positional[0];
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    step = "counting the pages";
    const int32_t count = document->PageCount();
    for (int32_t index = 0; index < count; ++index) {
      step = "finding page " + std::to_string(index);
      const ObjectRef reference = PageRefByIndex(*document, index);
      const PdfObject page = document->GetObject(reference).AsDictionary();
      step = "reading the boxes of page " + std::to_string(index);
      FixedRect box;
      int32_t rotation = 0;
      ReadPageBoxes(ctx, page, box, rotation);
      if (round_trip) {
        step = "finding the index of page " + std::to_string(index);
        const int32_t found = PageIndexFromRef(*document, reference);
        if (found != index) {
          step += " (found " + std::to_string(found) + ")";
          ThrowRuntimeError(ctx, kMalformed);
        }
      }
      std::printf("%d %d %d %s %s %s %s %d\n", index, reference.number, reference.generation,
                  WriteFixed(box.x0).c_str(), WriteFixed(box.y0).c_str(),
                  WriteFixed(box.x1).c_str(), WriteFixed(box.y1).c_str(), rotation);
    }
  });
  if (error) {
    std::fflush(stdout);
    return opener.Fail(*error, step + " of " + path);
  }
  return 0;
}

}  // namespace scryva::tool
