#include "document/reflow/reflow_build.h"

#include "content/display_list/display_list.h"
#include "document/page_tree.h"
#include "document/reflow/reflow_layout_sink.h"
#include "document/reflow/reflow_page.h"
#include "document/reflow/reflow_pagination.h"
#include "document/reflow/reflow_text_job.h"
#include "pdf/objects/linearization_hints.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// What an analysis costs beyond its arena.
constexpr uint64_t kAnalysisEntryCost = 156;

// Failures that are not the page's: they pass on and nothing is cached. Running out of memory
// is the page's: the accountant has purged the caches before it fails a request, and a page
// drawn as in the file needs far less than its analysis and layout (a run's glyph records
// whole, where the renderer draws it in pieces).
bool PassesOn(const ErrorRecord& error) {
  return error.IsRuntime(kCancelled) || error.Is(kDataIoDomain, 0);
}

// The page as the view must show it unreflowed: no groups, no height, the flag set.
ReflowedPageHandle WholePage(EngineContext& ctx, const ReflowPlacement& placement) {
  ReflowedPageHandle page =
      MakeCounted<ReflowedPage>(ctx, ctx, placement, std::span<const std::optional<FixedRect>>());
  page->whole_page = true;
  return page;
}

size_t LeafCount(const BlockTreeNode& node) {
  if (node.IsLeaf()) return 1;
  size_t count = 0;
  for (const BlockTreeNode* child : node.children) count += LeafCount(*child);
  return count;
}

}  // namespace

ReflowScratchHandle FindOrLoadReflowScratch(const ReflowSources& sources, int32_t page) {
  return sources.analyses.FindOrLoad(page, [&] {
    EngineContext& ctx = sources.analyses.Context();
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    TextPageContext context(ctx, sources.document, ctx.CurrentTask().TransientArena(),
                            sources.pages);
    ReflowScratchHandle scratch = ReflowPage(context, page);
    const uint64_t cost = scratch->TotalBytes() + kAnalysisEntryCost;
    return CacheLoad<ReflowScratch>{std::move(scratch), cost};
  });
}

ReflowedPageHandle LayOutReflowedPage(TextPageContext& context, DisplayList& content,
                                      const ReflowPlacement& placement,
                                      const ReflowScratch& analysis) {
  EngineContext& ctx = context.Context();
  const PdfObject dictionary = GetPageByIndex(context.Document(), placement.page);
  ReflowedPageHandle page = CreateReflowedPage(ctx, placement, dictionary);
  const BlockTreeNode* tree = analysis.SelectedTree();
  {
    ReflowLayoutSink sink(*page);
    ReflowJobContext job(context, content, placement.page, sink);
    if (tree != nullptr) job.Run(*tree);
    sink.Flush();
    page->replays = job.TasksMade();
  }
  page->leaves = tree != nullptr ? static_cast<uint32_t>(LeafCount(*tree)) : 0;
  FinishReflowLayout(*page);
  page->whole_page = analysis.whole_page_flag;
  return page;
}

ReflowedPageHandle MakeReflowedPage(const ReflowSources& sources,
                                    const ReflowPlacement& placement) {
  EngineContext& ctx = sources.analyses.Context();
  ReflowedPageHandle page;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    RequestPageData(sources.document, placement.page);
    const ReflowScratchHandle analysis = FindOrLoadReflowScratch(sources, placement.page);
    const BlockTreeNode* tree = analysis->SelectedTree();
    // A whole page is shown as it is: there is nothing to lay out.
    if (analysis->whole_page_flag || tree == nullptr || tree->IsLeaf()) return;
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    TextPageContext context(ctx, sources.document, arena, sources.pages);
    DisplayList& content = sources.pages.LookupPageCache(placement.page);
    page = LayOutReflowedPage(context, content, placement, *analysis);
  });
  if (error && PassesOn(*error)) ThrowError(ctx, *error);
  // Every run hidden leaves no height: the page would vanish from the view.
  if (!page || page->height <= 0 || page->whole_page) {
    const uint32_t leaves = page ? page->leaves : 0;
    const uint32_t replays = page ? page->replays : 0;
    page = WholePage(ctx, placement);
    page->leaves = leaves;
    page->replays = replays;
  }
  return page;
}

int32_t ReflowRotation(int32_t page_rotation, int32_t orientation) {
  int32_t a = page_rotation % 360;
  if (a < 0) a += 360;
  int32_t r = (a + (360 - orientation % 360) % 360) % 360;
  if (r < 0) r += 360;
  return r;
}

}  // namespace scryva
