// scryva-tool info FILE [--password P]: the page count, the version and whether the file is
// encrypted.

#include <cstdio>

#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

int RunInfo(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParseDocumentArguments(arguments);
  if (!parsed) return 2;
  if (parsed->positional.size() != 1) return UsageError("info FILE [--password P]");
  const std::string& path = parsed->positional[0];
  int32_t pages = 0;
  int32_t major = -1;
  int32_t minor = -1;
  bool encrypted = false;
  const char* step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    major = document->HeaderMajorVersion();
    minor = document->HeaderMinorVersion();
    step = "reading the trailer";
    encrypted = document->IsEncrypted();
    step = "counting the pages";
    pages = document->PageCount();
  });
  if (error) return opener.Fail(*error, std::string(step) + " of " + path);
  std::printf("pages: %d\n", pages);
  if (major < 0) {
    std::printf("version: unknown\n");
  } else {
    std::printf("version: %d.%d\n", major, minor);
  }
  std::printf("encrypted: %s\n", encrypted ? "yes" : "no");
  return 0;
}

}  // namespace scryva::tool
