// scryva-tool stream FILE NUM [GEN] [--password P]: the decoded bytes of one stream on
// standard output, as they are decoded.

#include <cstdio>

#include "pdf/objects/stream_data.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

int RunStream(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParseObjectArguments(arguments, "stream FILE NUM [GEN] [--password P]");
  if (!parsed) return 2;
  const std::string what = "the data of stream " + parsed->number_text + " of " + parsed->file;
  bool write_failed = false;
  std::string refusal;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = OpenDocument(ctx, parsed->file, parsed->password, refusal);
    ProviderHandle provider = OpenStreamData(LookUpObject(*document, *parsed));
    for (;;) {
      const BlockHandle block = provider->NextBlock();
      if (block->IsEmpty()) break;
      if (std::fwrite(block->Data(), 1, block->Length(), stdout) != block->Length()) {
        write_failed = true;
        return;
      }
    }
  });
  if (std::fflush(stdout) != 0) write_failed = true;
  if (error) return Fail(*error, WithRefusal(what, refusal));
  if (write_failed) return Fail(RuntimeError(kOutOfRange), "writing " + what);
  return 0;
}

}  // namespace scryva::tool
