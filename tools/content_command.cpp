// scryva-tool content FILE [PAGE] [--password P] [--count]: records the content of a page
// (1-based, default 1) into a display list and prints each recorded operator on a line, in
// content syntax, a repeat code marked "% repeat N". A recording that ended with an error
// prints it last: "stored error: DOMAIN CODE at byte N near TEXT", the bytes of the content
// where the operator that failed begins. With --count only "operators: N" and the error are
// printed.

#include <cstdio>
#include <string>

#include "content/display_list/display_list.h"
#include "content/display_list/display_list_text.h"
#include "document/page_tree.h"
#include "pdf/io/input_stream.h"
#include "pdf/io/decoded_stream.h"
#include "pdf/objects/content_scope.h"
#include "runtime/engine_error.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kContentUsage[] = "content FILE [PAGE] [--password P] [--count]";
// How much of the content after a failed operator's start is shown.
constexpr size_t kNearBytes = 40;

// The content's bytes at `position`, printable, on one line.
std::string ContentNear(EngineContext& ctx, const ContentScope& scope, uint64_t position) {
  std::string text;
  TryRun(ctx, [&] {
    DecodedStream stream(scope.OpenContents());
    stream.Advance(position);
    while (text.size() < kNearBytes && stream.EnsureData(false)) {
      const uint8_t byte = stream.ReadByte();
      text += byte >= 32 && byte < 127 ? static_cast<char>(byte) : ' ';
    }
  });
  return text;
}

}  // namespace

int RunContent(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParsePageArguments(arguments, "--count", kContentUsage);
  if (!parsed) return 2;
  const std::string& path = parsed->file;
  const bool count_only = parsed->switch_given;
  const int32_t page_number = parsed->page > 0 ? parsed->page : 1;
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    step = "finding page " + std::to_string(page_number);
    const PdfObject page = PageByNumber(ctx, *document, page_number);
    step = "opening the content of page " + std::to_string(page_number);
    const ContentScopeHandle scope = MakeCounted<PageContentScope>(ctx, page);
    DisplayList list(ctx, scope);
    step = "recording the content of page " + std::to_string(page_number);
    list.RecordAll();
    DisplayListText text(list);
    std::string line;
    size_t operators = 0;
    while (text.Next(line)) {
      ++operators;
      if (!count_only) std::printf("%s\n", line.c_str());
    }
    if (count_only) std::printf("operators: %zu\n", operators);
    if (const auto& stored = list.StoredError()) {
      std::printf("stored error: %s %d at byte %llu near %s\n", stored->domain, stored->code,
                  static_cast<unsigned long long>(list.StoredErrorPosition()),
                  ContentNear(ctx, *scope, list.StoredErrorPosition()).c_str());
    }
  });
  if (error) {
    std::fflush(stdout);
    return opener.Fail(*error, step + " of " + path);
  }
  return 0;
}

}  // namespace scryva::tool
