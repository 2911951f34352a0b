// scryva-tool object FILE NUM [GEN] [--password P]: one object in PDF syntax.

#include <cstdio>

#include "runtime/try_frame.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

int RunObject(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParseDocumentArguments(arguments);
  if (!parsed) return 2;
  const std::vector<std::string>& positional = parsed->positional;
  if (positional.size() < 2 || positional.size() > 3) {
    return UsageError("object FILE NUM [GEN] [--password P]");
  }
  const std::optional<int32_t> number = ParseObjectNumber(positional[1]);
  const std::optional<int32_t> generation =
      positional.size() == 3 ? ParseObjectNumber(positional[2]) : std::optional<int32_t>(0);
  if (!number || !generation) return UsageError("NUM and GEN are numbers from 0 to 2147483647");
  const std::string what = "object " + positional[1] + " of " + positional[0];
  std::string text;
  std::string refusal;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document =
        OpenDocument(ctx, positional[0], parsed->password, refusal);
    const PdfReference reference{*number, *generation};
    // Without GEN the object is shown whatever generation it was stored with.
    const PdfObject object = positional.size() == 3 ? document->GetObject(reference)
                                                    : document->FetchObject(ctx, reference);
    text = WriteValueSyntax(object.Value());
  });
  if (error) return Fail(*error, WithRefusal(what, refusal));
  std::printf("%s\n", text.c_str());
  return 0;
}

}  // namespace scryva::tool
