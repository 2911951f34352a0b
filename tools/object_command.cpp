// scryva-tool object FILE NUM [GEN] [--password P]: one object in PDF syntax.

#include <cstdio>

#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

int RunObject(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParseObjectArguments(arguments, "object FILE NUM [GEN] [--password P]");
  if (!parsed) return 2;
  const std::string what = "object " + parsed->number_text + " of " + parsed->file;
  std::string text;
  DocumentOpener opener(parsed->file, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    text = WriteValueSyntax(LookUpObject(*document, *parsed).Value());
  });
  if (error) return opener.Fail(*error, what);
  std::printf("%s\n", text.c_str());
  return 0;
}

}  // namespace scryva::tool
