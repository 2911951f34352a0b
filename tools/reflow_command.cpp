// scryva-tool reflow FILE [PAGE] --blocks [--password P]: the reflow's analysis of one page
// (1-based, default 1). It prints "orientation: N" (where most of the text reads: 0, 90, 180
// or 270), "whole-page: yes|no" (the page could not be broken up) and for a whole page a line
// "fallback: CAUSE" (nothing found, more than 60 blocks, more than 10000 shows), then each block of the tree
// the layout would use, in order: a line "block N", and per leaf a line
//   KIND FIRST LAST RECT links: L...
// where KIND is text, figure or page, FIRST and LAST are the leaf's first and last content
// positions as OP.RUN.GLYPH.CHAR (both included), RECT is "x0 y0 x1 y1" in default user space
// or "-" for text, and L the indices of the links in Annots it touches ("none"). The leaf's
// text follows, as the search sees it, one "    | " line per line of text.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "document/reflow/reflow_page.h"
#include "document/text/recorded_text_page_source.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/page_text_printer.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"

namespace scryva::tool {

namespace {

constexpr char kUsage[] = "reflow FILE [PAGE] --blocks [--password P]";

std::string PositionText(const TextPosition& at) {
  return std::to_string(at.OperatorIndex()) + "." + std::to_string(at.RunIndex()) + "." +
         std::to_string(at.GlyphIndex()) + "." + std::to_string(at.CharIndex());
}

const char* KindName(const BlockKindRecord& kind) {
  if (kind.level == kLevelWholePage) return "page";
  return kind.kind == kKindTextPiece ? "text" : "figure";
}

const char* CauseText(WholePageCause cause) {
  switch (cause) {
    case WholePageCause::kNothingFound: return "nothing found";
    case WholePageCause::kTooManyBlocks: return "more than 60 blocks";
    case WholePageCause::kTooManyShows: return "more than 10000 shows";
    case WholePageCause::kNone: break;
  }
  return "none";
}

std::string RectText(const BlockKindRecord& kind) {
  if (!kind.rect) return "-";
  const FixedRect& r = *kind.rect;
  return WriteFixed(r.x0) + " " + WriteFixed(r.y0) + " " + WriteFixed(r.x1) + " " +
         WriteFixed(r.y1);
}

std::string LinksText(const CaptureRecord& record) {
  std::vector<int32_t> links;
  for (const LinkPair& pair : record.links) links.push_back(pair.link_index);
  std::sort(links.begin(), links.end());
  links.erase(std::unique(links.begin(), links.end()), links.end());
  if (links.empty()) return "none";
  std::string text;
  for (const int32_t link : links) text += (text.empty() ? "" : " ") + std::to_string(link);
  return text;
}

// The text of the leaf's range: every glyph from its first position to its last included.
std::string LeafText(TextPageContext& context, DisplayList& content, int32_t page_index,
                     const TextRange& leaf) {
  TextRange range = leaf;
  range.start.at.byte = 0;
  range.start.at.flag = false;
  // The last glyph is included: the range ends before the glyph after it.
  range.end.at.byte = 0;
  range.end.at.flag = false;
  if (range.end.at.second_counter != UINT32_MAX) {
    ++range.end.at.second_counter;
  } else {
    range.end.at.flag = true;
  }
  std::string text;
  ArenaCheckpoint checkpoint(context.CaptureArena());
  PageTextPrinter printer(context, &content.Scope(), page_index, false, &range, text);
  RunContentForTextExtract(printer, content);
  return text;
}

void PrintLeaf(TextPageContext& context, DisplayList& content, int32_t page_index,
               const BlockTreeNode& leaf) {
  std::printf("  %s %s %s %s links: %s\n", KindName(leaf.kind),
              PositionText(leaf.record.range.start).c_str(),
              PositionText(leaf.record.range.end).c_str(), RectText(leaf.kind).c_str(),
              LinksText(leaf.record).c_str());
  const std::string text = LeafText(context, content, page_index, leaf.record.range);
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    std::printf("    | %s\n", text.substr(from, to - from).c_str());
    from = to + 1;
  }
}

}  // namespace

int RunReflow(EngineContext& ctx, const Arguments& arguments) {
  const auto parsed = ParsePageArguments(arguments, "--blocks", kUsage);
  if (!parsed) return 2;
  if (!parsed->switch_given) return UsageError(kUsage);
  const int32_t page_index = (parsed->page > 0 ? parsed->page : 1) - 1;
  std::string step = "opening the file";
  std::string refusal;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = OpenDocument(ctx, parsed->file, parsed->password, refusal);
    step = "analysing page " + std::to_string(page_index + 1);
    FontResources resources;
    resources.cid_font_folder = CidFontFolderBesideTool();
    // The page is recorded once, for the analysis and for the leaves' text.
    RecordedTextPageSource source(ctx, *document, std::move(resources), true);
    TextPageContext context(ctx, *document, ctx.CurrentTask().TransientArena(), source);
    const ReflowScratchHandle scratch = ReflowPage(context, page_index);
    std::printf("orientation: %d\n", scratch->orientation.value_or(0));
    std::printf("whole-page: %s\n", scratch->whole_page_flag ? "yes" : "no");
    if (scratch->whole_page_flag) std::printf("fallback: %s\n", CauseText(scratch->whole_page_cause));
    DisplayList& content = source.LookupPageCache(page_index);
    const BlockTreeNode* root = scratch->SelectedTree();
    int block_number = 0;
    for (const BlockTreeNode* block : root->children) {
      std::printf("block %d\n", ++block_number);
      // The whole-page tree's one child is itself the leaf.
      if (block->IsLeaf()) {
        PrintLeaf(context, content, page_index, *block);
        continue;
      }
      for (const BlockTreeNode* leaf : block->children) {
        PrintLeaf(context, content, page_index, *leaf);
      }
    }
  });
  std::fflush(stdout);
  if (error) return Fail(*error, WithRefusal(step + " of " + parsed->file, refusal));
  return 0;
}

}  // namespace scryva::tool
