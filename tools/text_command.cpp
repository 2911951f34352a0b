// scryva-tool text FILE [PAGE] [--password P] [--boxes]: the text of one page (1-based) or of
// every page, as the search sees it: a line break before a run that starts a line, a space
// before a run after a word break, strings drawn twice at one place and strings off the crop
// box left out, ligatures split. Pages are separated by a form feed line. With --boxes each
// character is a line "U+XXXX X Y" instead: its code point and the origin of its glyph (in
// vertical writing the point the glyph is placed at, not the pen) in the page's default user
// space.
//
// A page whose content stops with an error keeps the text before it and gives one "warning:"
// line; only a file that cannot be read ends with the "error:" line and exit 1.

#include <cstdio>
#include <string>

#include "document/page_tree.h"
#include "document/text/recorded_text_page_source.h"
#include "document/text/text_capture_consumer.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/page_text_printer.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kTextUsage[] = "text FILE [PAGE] [--password P] [--boxes]";

}  // namespace

int RunText(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParsePageArguments(arguments, "--boxes", kTextUsage);
  if (!parsed) return 2;
  const std::string& path = parsed->file;
  const bool boxes = parsed->switch_given;
  const int32_t only_page = parsed->page;
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    step = "counting the pages";
    const int32_t count = only_page > 0 ? only_page : document->PageCount();
    const int32_t first = only_page > 0 ? only_page : 1;
    RecordedTextPageSource source(ctx, *document, FontResources{});
    Arena& arena = ctx.CurrentTask().TransientArena();
    TextPageContext page_context(ctx, *document, arena, source);
    for (int32_t number = first; number <= count; ++number) {
      step = "finding page " + std::to_string(number);
      if (only_page > 0) PageByNumber(ctx, *document, number);
      std::string text;
      const auto page_error = TryRun(ctx, [&] {
        ArenaCheckpoint checkpoint(arena);
        DisplayList& content = source.LookupPageCache(number - 1);
        PageTextPrinter printer(page_context, &content.Scope(), number - 1, boxes, nullptr, text);
        RunContentForTextExtract(printer, content);
      });
      if (number > first) std::fputs("\f\n", stdout);
      std::fputs(text.c_str(), stdout);
      if (!boxes && !text.empty()) std::fputc('\n', stdout);
      if (page_error) {
        std::fflush(stdout);
        std::fprintf(stderr, "warning: page %d: %s %d: the text stops there\n", number,
                     page_error->domain, page_error->code);
      }
    }
  });
  std::fflush(stdout);
  if (error) return opener.Fail(*error, step + " of " + path);
  return 0;
}

}  // namespace scryva::tool
