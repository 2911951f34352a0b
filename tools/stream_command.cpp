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
  const auto parsed = ParseDocumentArguments(arguments);
  if (!parsed) return 2;
  const std::vector<std::string>& positional = parsed->positional;
  if (positional.size() < 2 || positional.size() > 3) {
    return UsageError("stream FILE NUM [GEN] [--password P]");
  }
  const std::optional<int32_t> number = ParseObjectNumber(positional[1]);
  const std::optional<int32_t> generation =
      positional.size() == 3 ? ParseObjectNumber(positional[2]) : std::optional<int32_t>(0);
  if (!number || !generation) return UsageError("NUM and GEN are numbers from 0 to 2147483647");
  std::string what = "the data of stream " + positional[1] + " of " + positional[0];
  bool write_failed = false;
  std::string refusal;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document =
        OpenDocument(ctx, positional[0], parsed->password, refusal);
    const PdfReference reference{*number, *generation};
    // Without GEN the stream is read whatever generation it was stored with.
    const PdfObject object = positional.size() == 3 ? document->GetObject(reference)
                                                    : document->FetchObject(ctx, reference);
    ProviderHandle provider = OpenStreamData(object);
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
