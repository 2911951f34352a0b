// scryva-tool object FILE NUM [GEN] [--password P]: one object in PDF syntax.

#include <cstdio>

#include "runtime/try_frame.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

int RunObject(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParseObjectArguments(arguments, "object FILE NUM [GEN] [--password P]");
  if (!parsed) return 2;
  const std::string what = "object " + parsed->number_text + " of " + parsed->file;
  std::string text;
  std::string refusal;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = OpenDocument(ctx, parsed->file, parsed->password, refusal);
    text = WriteValueSyntax(LookUpObject(*document, *parsed).Value());
  });
  if (error) return Fail(*error, WithRefusal(what, refusal));
  std::printf("%s\n", text.c_str());
  return 0;
}

}  // namespace scryva::tool
