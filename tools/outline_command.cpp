// scryva-tool outline FILE [--password P] [--round-trip] [--timing]: runs the outline task as
// the viewer does, with a headless bookmark tree, and prints that tree: one line per entry,
// one tab per level of depth, the title as shown (UTF-8), a tab and "open" or "closed".
// Entries the task did not reach show as "...". An error that ended the task follows the
// listing as the error line. With --round-trip every entry's dictionary is found again by
// its position and must have the entry's title; --timing prints "items: N first-pass-ms: F
// total-ms: T" on standard error (from the start of the task).

#include <cstdio>
#include <string>

#include "document/outline_item_dictionary.h"
#include "document/outline_sync.h"
#include "document/outline_task.h"
#include "document/outline_tree_recorder.h"
#include "runtime/drive_loops.h"
#include "runtime/engine_error.h"
#include "runtime/task_handle.h"
#include "runtime/try_frame.h"
#include "runtime/utf16_text.h"
#include "tools/document_opener.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kOutlineUsage[] = "outline FILE [--password P] [--round-trip] [--timing]";

double MillisecondsSince(EngineContext& ctx, uint64_t start) {
  return static_cast<double>(ctx.Clock().Now() - start) * 1000.0 /
         static_cast<double>(ctx.Clock().Frequency());
}

// Finds every loaded entry's dictionary by its position; runtime code 2 when its title is
// not the entry's. `step` names the entry being checked.
void CheckPositions(PdfDocument& document, const OutlineTreeRecorder& tree, std::string& step) {
  for (size_t i = 0; i < tree.EntryCount(); ++i) {
    const OutlineTreeItem& item = tree.EntryItem(i);
    if (!item.IsLoaded()) continue;
    step = "finding \"" + OutlineTreeRecorder::TitleUtf8(&item) + "\" by its position";
    OutlineTreeItem found(document.Context(), item.index, nullptr);
    LoadOutlineTitle(found, OutlineItemDictionary(document, item));
    if (CompareUtf16(found.GetTitle(), item.GetTitle()) != 0) {
      step += " (found \"" + OutlineTreeRecorder::TitleUtf8(&found) + "\")";
      ThrowRuntimeError(document.Context(), kMalformed);
    }
  }
}

}  // namespace

int RunOutline(EngineContext& ctx, const Arguments& arguments) {
  Arguments rest = arguments;
  const bool round_trip = TakeFlag(rest, "--round-trip");
  const bool timing = TakeFlag(rest, "--timing");
  const auto parsed = ParseDocumentArguments(rest);
  if (!parsed) return 2;
  if (parsed->positional.size() != 1) return UsageError(kOutlineUsage);
  const std::string& path = parsed->positional[0];
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    OutlineTreeRecorder tree(ctx, /*has_tree=*/true, /*keep_log=*/false);
    step = "loading the outline";
    const uint64_t start = ctx.Clock().Now();
    TaskHandle task = MakeTask<OutlineTask>(ctx, *document, tree);
    auto& outline = static_cast<OutlineTask&>(*task);
    task.Start();
    RunTasksUntil(ctx, [&] { return task->IsFinished() || outline.PassesDone() >= 1; });
    const double first_pass_ms = MillisecondsSince(ctx, start);
    RunTasksUntil(ctx, [&] { return task->IsFinished(); });
    const double total_ms = MillisecondsSince(ctx, start);
    std::fputs(tree.Listing().c_str(), stdout);
    if (timing) {
      std::fprintf(stderr, "items: %zu first-pass-ms: %.3f total-ms: %.3f\n", tree.EntryCount(),
                   first_pass_ms, total_ms);
    }
    if (!task->IsFinished()) ThrowRuntimeError(ctx, kOutOfRange);
    if (outline.EndError()) ThrowError(ctx, *outline.EndError());
    if (round_trip) CheckPositions(*document, tree, step);
  });
  if (error) {
    std::fflush(stdout);
    return opener.Fail(*error, step + " of " + path);
  }
  return 0;
}

}  // namespace scryva::tool
