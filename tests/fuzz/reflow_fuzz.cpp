// Fuzzes the reflow's page analysis: the input is the content of a page whose resources are
// fixed: F0 Helvetica with a ToUnicode map (a ligature among its values), Im0 a 1 x 1 image,
// Mk0 an image mask, Fm0 a form that shows text and draws Im0, and Annots of three links (one
// given by its corners the wrong way round) and a widget. The analysis must end with a tree
// whose leaves lie on the page, each range's first position at or before its last, a block's
// text pieces and its figures each in content order, at most 61 blocks, and a whole page as
// one leaf. The page is then laid out at two widths (the narrow one cut into screens) and
// drawn through its layout: a layout has a height (none only for a page shown as it is) and
// groups in content order, each first position at or before its last. Errors are fine;
// crashes, hangs and sanitizer reports are not.

#include <cstddef>
#include <cstdint>
#include <string>

#include "colour/icc/builtin_profiles.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "document/reflow/reflow_build.h"
#include "document/reflow/reflow_page.h"
#include "raster/group_painter.h"
#include "raster/paint_extent.h"
#include "document/text/recorded_text_page_source.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/content_fuzz_page.h"
#include "tests/fuzz/fuzz_context.h"
#include "tests/fuzz/text_page_fuzz.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

using fuzz::StreamObject;

std::string AssembleFile(const std::string& content) {
  const std::string stream = fuzz::HexContentStream(content);
  const std::string cmap =
      StreamObject("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 "
                   "begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <61> <FB03> "
                   "endbfchar 1 beginbfrange <20> <7A> <0020> endbfrange endcmap end end");
  const std::string image = StreamObject(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8", std::string(1, '\x80'));
  const std::string mask = StreamObject(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true /BitsPerComponent 1",
      std::string(1, '\x80'));
  const std::string form = StreamObject(
      "/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /Font << /F0 6 0 R >> "
      "/XObject << /Im0 8 0 R >> >>",
      "BT /F0 10 Tf 10 150 Td (form) Tj ET q 40 0 0 20 10 100 cm /Im0 Do Q");
  const char* const objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << "
      "/Font << /F0 6 0 R >> /XObject << /Im0 8 0 R /Mk0 9 0 R /Fm0 10 0 R >> >> "
      "/Annots [11 0 R 12 0 R 13 0 R 14 0 R] >>",
      stream.c_str(),
      cmap.c_str(),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 5 0 R >>",
      "<< >>",
      image.c_str(),
      mask.c_str(),
      form.c_str(),
      "<< /Type /Annot /Subtype /Link /Rect [0 0 100 100] >>",
      "<< /Type /Annot /Subtype /Widget /Rect [0 0 200 200] >>",
      "<< /Type /Annot /Subtype /Link /Rect [200 200 50 120] >>",
      "<< /Type /Annot /Subtype /Link /Rect [-1e5 -1e5 1e5 1e5] >>",
  };
  return fuzz::AssemblePdfFile(objects);
}

void CheckInOrder(const BlockTreeNode* previous, const BlockTreeNode& leaf) {
  if (previous != nullptr) {
    Check(!SixPartKeyGreater(previous->record.range.end, leaf.record.range.start));
  }
}

void CheckLeaf(const BlockTreeNode& leaf, int32_t level) {
  Check(leaf.IsLeaf());
  Check(leaf.kind.level == level);
  const TextRange& range = leaf.record.range;
  Check(range.start.PageIndex() == 0 && range.end.PageIndex() == 0);
  Check(!SixPartKeyGreater(range.start, range.end));
  Check(leaf.kind.kind == kKindTextPiece || leaf.kind.kind == kKindFigure);
  Check(leaf.kind.kind == kKindTextPiece ? leaf.kind.extents.has_value()
                                         : leaf.kind.rect.has_value());
  for (const LinkPair& pair : leaf.record.links) {
    Check(pair.link_index >= 0 && pair.link_index < 4 && pair.link_index != 1);
  }
}

void CheckTree(const ReflowScratch& scratch) {
  const BlockTreeNode* root = scratch.SelectedTree();
  Check(root != nullptr);
  Check(scratch.orientation.has_value());
  if (scratch.whole_page_flag) {
    Check(root->children.Size() == 1);
    CheckLeaf(*root->children[0], kLevelWholePage);
    return;
  }
  Check(root->children.Size() >= 1 && root->children.Size() <= 61);
  for (const BlockTreeNode* block : root->children) {
    Check(block->kind.level == kLevelBlock && !block->IsLeaf());
    // Text pieces first, then figures, each in content order.
    const BlockTreeNode* previous_text = nullptr;
    const BlockTreeNode* previous_figure = nullptr;
    bool figures = false;
    for (const BlockTreeNode* leaf : block->children) {
      CheckLeaf(*leaf, kLevelLeaf);
      const bool trailing_figure = leaf->kind.kind == kKindFigure && leaf->kind.word == 0;
      if (trailing_figure) {
        CheckInOrder(previous_figure, *leaf);
        previous_figure = leaf;
        figures = true;
      } else {
        Check(!figures);
        CheckInOrder(previous_text, *leaf);
        previous_text = leaf;
      }
    }
  }
}

class QuietNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t, int32_t) override {}
};

void CheckLayout(const ReflowedPage& page) {
  Check(page.height >= 0);
  Check(page.whole_page || page.height > 0);
  const ContentRange* previous = nullptr;
  for (const ContentRange& group : page.groups) {
    Check(!PositionLess(group.high, group.low));
    if (previous != nullptr) Check(!PositionLess(group.low, previous->low));
    previous = &group;
  }
}

// Draws the page's layout into a small picture; what the content cannot draw is fine.
void DrawLayout(EngineContext& ctx, RecordedTextPageSource& source, const ReflowedPage& page) {
  static_cast<void>(TryRun(ctx, [&] {
    ArenaCheckpoint checkpoint(ctx.CurrentTask().TransientArena());
    DocumentColorContext& colors = source.ListParameter();
    CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
    GroupPainter* painter = CreatePageGroupPainter(ctx, MakePaintExtent({0, 0, 64, 64}), *output);
    const FixedMatrix column{kFixedOne / 4, 0, 0, -kFixedOne / 4, 0, 0};
    QuietNotifier notifier;
    RenderPageContent(ctx, *painter, column, source.LookupPageCache(0), &source.Fonts(), colors,
                      2, notifier, nullptr, &page.groups, nullptr, 0, nullptr,
                      &source.UnicodeMaps(), 0);
  }));
}

void LayOutAndDraw(EngineContext& ctx, TextPageContext& page, RecordedTextPageSource& source,
                   const ReflowScratchHandle& scratch) {
  ReflowAnalysisCache analyses(ctx);
  analyses.Insert(0, scratch, scratch->TotalBytes());
  const ReflowSources sources{page.Document(), source, analyses};
  const int32_t widths[][2] = {{400, 0}, {90, 60}};
  for (const auto& [width, screen] : widths) {
    ReflowPlacement placement;
    placement.reflow_width = width * kFixedOne;
    placement.reflow_height = screen * kFixedOne;
    ReflowedPageHandle reflowed;
    const auto error = TryRun(ctx, [&] { reflowed = MakeReflowedPage(sources, placement); });
    // Only memory and data still to come pass a build; every other failure is a whole page.
    if (error) {
      Check(error->IsRuntime(kOutOfMemory) || error->Is(kDataIoDomain, 0));
      continue;
    }
    CheckLayout(*reflowed);
    if (!reflowed->whole_page) DrawLayout(ctx, source, *reflowed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineContext& ctx = fuzz::FuzzContext();
  const std::string file = AssembleFile(std::string(reinterpret_cast<const char*>(data), size));
  fuzz::RunOnTextPages(ctx, file, [&](TextPageContext& page, RecordedTextPageSource& source) {
    ReflowScratchHandle scratch;
    // Damaged content ends the analysis with an error record: allowed.
    static_cast<void>(TryRun(ctx, [&] { scratch = ReflowPage(page, 0); }));
    if (!scratch) return;
    CheckTree(*scratch);
    LayOutAndDraw(ctx, page, source, scratch);
  });
  return 0;
}
