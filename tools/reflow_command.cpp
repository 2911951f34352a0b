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
//
// scryva-tool reflow FILE [PAGE] --width N [--dpi D] [--screen H] [--text] [--password P] and
// render's options: the page reflowed as the viewer's reflowed slot draws it in a window N
// pixels wide (H high, cutting the column into screens when given): a column of (N - 6) x 72
// / D points, 3 white pixels around it, turned as the view turns for the page's text. It
// prints "height: T leaves: L replays: R" (the column's height in points, the leaves laid out,
// the replays of the content they took) and writes the PNG; a page that cannot be reflowed
// prints "fallback: yes" and is drawn as render draws it. --text prints the text as placed
// instead of a picture: a line per placed line, a blank line between paragraphs.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/display_list/display_list.h"
#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "document/reflow/placed_text.h"
#include "document/reflow/reflow_build.h"
#include "document/reflow/reflow_page.h"
#include "document/text/recorded_text_page_source.h"
#include "raster/group_painter.h"
#include "raster/memory_bitmap.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/memory_limits.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"
#include "tools/document_opener.h"
#include "tools/page_picture.h"
#include "tools/page_text_printer.h"
#include "tools/png_writer.h"
#include "tools/render_options.h"
#include "tools/tool_commands.h"
#include "tools/tool_support.h"
#include "viewer/document/document_cache_set.h"
#include "viewer/document/document_text_page_source.h"
#include "viewer/paint/page_drawing.h"

namespace scryva::tool {

namespace {

constexpr char kReflowUsage[] =
    "reflow FILE [PAGE] --blocks [--password P]\n"
    "       reflow FILE [PAGE] --width N [--dpi D] [--screen H] [--text] [--password P] "
    "[--pixels bgr24|bgrx32|rgb565] [--budget BYTES] [-o OUT]";
// The white border around a reflowed slot, in pixels, on each side.
constexpr int32_t kSlotMargin = 3;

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

struct LayoutRequest {
  int32_t width = 0;
  int32_t screen = 0;
  bool text = false;
};

// Takes --width, --screen and --text out of `rest`; nothing when they are malformed.
std::optional<LayoutRequest> TakeLayoutOptions(std::vector<std::string>& rest) {
  LayoutRequest request;
  std::vector<std::string> kept;
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& a = rest[i];
    if (a == "--width" || a == "--screen") {
      if (i + 1 >= rest.size()) return std::nullopt;
      const auto n = ParseObjectNumber(rest[++i]);
      if (!n || *n < kSlotMargin * 2 + 1 || *n > 30000) return std::nullopt;
      (a == "--width" ? request.width : request.screen) = *n;
    } else if (a == "--text") {
      request.text = true;
    } else {
      kept.push_back(a);
    }
  }
  rest = std::move(kept);
  return request;
}

// The slot's pixels turned by `rotation` degrees clockwise within a picture of `width` x
// `height` (the unturned size).
FixedMatrix TurnPicture(int32_t rotation, int32_t width, int32_t height) {
  const Fixed w = width * kFixedOne;
  const Fixed h = height * kFixedOne;
  switch (rotation) {
    case 90: return {0, kFixedOne, -kFixedOne, 0, h, 0};
    case 180: return {-kFixedOne, 0, 0, -kFixedOne, w, h};
    case 270: return {0, -kFixedOne, kFixedOne, 0, 0, w};
    default: return kIdentityMatrix;
  }
}

int WritePicture(EngineContext& ctx, GroupPainter& painter, int32_t width, int32_t height,
                 int32_t kind, const std::string& out) {
  MemoryBitmap bitmap(kind, std::max(width, 1), std::max(height, 1));
  CopyPagePixels(ctx, painter, {0, 0, width, height}, bitmap.Target(), {});
  RgbPngRowWriter png(out, width, height);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const RgbColor c = bitmap.ColorAt(x, y);
      row[static_cast<size_t>(x) * 3] = c.red;
      row[static_cast<size_t>(x) * 3 + 1] = c.green;
      row[static_cast<size_t>(x) * 3 + 2] = c.blue;
    }
    png.WriteRow(row.data());
  }
  return png.Finish() ? 0 : Fail(RuntimeError(kOutOfRange), "writing " + out);
}

int RunReflowLayout(EngineContext& ctx, const RenderOptions& options,
                    const DocumentArguments& parsed, const LayoutRequest& request) {
  if (parsed.positional.empty() || parsed.positional.size() > 2) return UsageError(kReflowUsage);
  const std::string& path = parsed.positional[0];
  int32_t page_number = 1;
  if (parsed.positional.size() == 2) {
    const auto number = ParseObjectNumber(parsed.positional[1]);
    if (!number || *number < 1) return UsageError(kReflowUsage);
    page_number = *number;
  }
  ctx.Accountant().SetLimits(LimitsForHostBudget(options.budget));
  std::string step = "opening the file";
  DocumentOpener opener(path, parsed.password);
  int result = 0;
  CountingNotifier notifier;
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    const int32_t page_index = page_number - 1;
    step = "finding page " + std::to_string(page_number);
    const PdfObject page_object = PageByNumber(ctx, *document, page_number);
    step = "reflowing page " + std::to_string(page_number);
    DocumentCacheSet caches(ctx);
    DocumentTextPageSource pages(*document, caches);
    const ReflowSources sources{*document, pages, caches.reflow_analyses};
    FixedRect box;
    int32_t page_rotation = 0;
    ReadPageBoxes(ctx, page_object, box, page_rotation);
    // The reflow view keeps the layout upright: each reflowed page sets its text upright by
    // itself, and a page shown as drawn keeps its own rotation.
    const int32_t rotation = 0;
    const Fixed scale = FixedDiv(options.dpi * kFixedOne, 72 * kFixedOne);
    ReflowPlacement placement;
    placement.page = page_index;
    placement.reflow_width = FixedDiv64(int64_t{request.width - 2 * kSlotMargin} << 16, scale);
    placement.layout_rotation = rotation;
    placement.page_rotation = page_rotation;
    if (request.screen != 0) {
      placement.reflow_height =
          FixedDiv64(int64_t{request.screen - 2 * kSlotMargin} << 16, scale);
    }
    const ReflowedPageHandle page = MakeReflowedPage(sources, placement);
    if (page->whole_page) {
      std::printf("fallback: yes\n");
      std::fflush(stdout);
      if (request.text) return;
      CountingNotifier page_notifier;
      std::string render_step;
      PagePicture picture = RenderPagePicture(ctx, *document, page_number, options.dpi,
                                              options.kind, options.annotations, page_notifier,
                                              render_step);
      PrintPictureWarnings(picture, page_notifier);
      RgbPngRowWriter png(options.out, picture.width, picture.height);
      const std::vector<uint8_t> rgb = PictureRgb(picture);
      for (int32_t y = 0; y < picture.height; ++y) {
        png.WriteRow(&rgb[static_cast<size_t>(y) * static_cast<size_t>(picture.width) * 3]);
      }
      if (!png.Finish()) result = Fail(RuntimeError(kOutOfRange), "writing " + options.out);
      return;
    }
    std::printf("height: %s leaves: %u replays: %u\n", WriteFixed(page->height).c_str(),
                page->leaves, page->replays);
    std::fflush(stdout);
    DisplayList& content = pages.LookupPageCache(page_index);
    if (request.text) {
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      TextPageContext context(ctx, *document, arena, pages);
      const std::string text = PlacedText(context, content, *page);
      std::fwrite(text.data(), 1, text.size(), stdout);
      return;
    }
    // The slot as the viewer places it: the column's top at y = 0, y pointing up.
    const int64_t column = (int64_t{FixedMul(page->height, scale)} + 0xFFFF) >> 16;
    if (column + 2 * kSlotMargin > static_cast<int64_t>(kMaxPictureSide)) {
      step = "sizing the picture of page " + std::to_string(page_number);
      ThrowRuntimeError(ctx, kOutOfRange);
    }
    const int32_t width = request.width;
    const int32_t height = static_cast<int32_t>(column) + 2 * kSlotMargin;
    const FixedMatrix slot{scale, 0, 0, FixedNegate(scale), kSlotMargin * kFixedOne,
                           kSlotMargin * kFixedOne};
    const FixedMatrix matrix = ConcatMatrix(slot, TurnPicture(rotation, width, height));
    const bool sideways = rotation == 90 || rotation == 270;
    const int32_t turned_width = sideways ? height : width;
    const int32_t turned_height = sideways ? width : height;
    step = "drawing page " + std::to_string(page_number) + " reflowed";
    Arena& arena = ctx.CurrentTask().TransientArena();
    ArenaCheckpoint checkpoint(arena);
    GroupPainter* painter =
        CreateSrgbPagePainter(ctx, caches, {0, 0, turned_width, turned_height});
    const auto drawing = TryRun(ctx, [&] {
      DrawReflowedPageContent(ctx, *painter, matrix, content, caches, notifier, *page);
    });
    notifier.PrintWarnings();
    if (drawing) {
      if (drawing->IsRuntime(kOutOfMemory) || drawing->IsRuntime(kCancelled)) {
        ThrowError(ctx, *drawing);
      }
      std::fprintf(stderr, "warning: %s %d: drawing stopped; the page is drawn up to there\n",
                   drawing->domain, drawing->code);
    }
    result = WritePicture(ctx, *painter, turned_width, turned_height, options.kind, options.out);
  });
  std::fflush(stdout);
  if (error) return opener.Fail(*error, step + " of " + path);
  return result;
}

}  // namespace

int RunReflow(EngineContext& ctx, const Arguments& arguments) {
  if (std::find(arguments.begin(), arguments.end(), "--width") != arguments.end()) {
    auto options = ParseRenderOptions(arguments);
    if (!options) return UsageError(kReflowUsage);
    const auto request = TakeLayoutOptions(options->rest);
    if (!request || request->width == 0) return UsageError(kReflowUsage);
    const auto parsed = ParseDocumentArguments(options->rest);
    if (!parsed) return 2;
    return RunReflowLayout(ctx, *options, *parsed, *request);
  }
  const auto parsed = ParsePageArguments(arguments, "--blocks", kReflowUsage);
  if (!parsed) return 2;
  if (!parsed->switch_given) return UsageError(kReflowUsage);
  const int32_t page_index = (parsed->page > 0 ? parsed->page : 1) - 1;
  std::string step = "opening the file";
  DocumentOpener opener(parsed->file, parsed->password);
  const auto error = TryRun(ctx, [&] {
    AccountedPtr<PdfDocument> document = opener.Open(ctx);
    step = "finding page " + std::to_string(page_index + 1);
    PageByNumber(ctx, *document, page_index + 1);
    step = "analysing page " + std::to_string(page_index + 1);
    // The page is recorded once, for the analysis and for the leaves' text.
    RecordedTextPageSource source(ctx, *document, FontResources{}, true);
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
  if (error) return opener.Fail(*error, step + " of " + parsed->file);
  return 0;
}

}  // namespace scryva::tool
