#include "viewer/search/text_match_display.h"

#include "document/selection/selection_path.h"
#include "raster/packed_path.h"
#include "runtime/accounted_memory.h"
#include "viewer/document/viewer_document.h"
#include "viewer/document/viewer_text_source.h"
#include "viewer/pages/view_state.h"
#include "viewer/paint/highlight_overlay.h"
#include "viewer/view/page_navigation.h"
#include "viewer/view/view_command_posting.h"
#include "viewer/view/view_scrolling.h"

namespace scryva {
namespace {

constexpr int32_t kMatchMargin = 5;

// The bounds of the outline's first quad (the points up to the next subpath), or of the
// whole outline when it has no quad.
FixedRect FirstFigureBounds(const SelectionPath& path, const FixedRect& whole) {
  if (!path.HasQuads()) return whole;
  PackedPath::Iterator end = path.quads_begin;
  ++end;
  while (end != path.quads_end && !IsMovePoint(*end)) ++end;
  return PackedPathBounds(path.quads_begin, end);
}

void ShowMatchCall(RenderedDocumentView& view, int32_t policy) {
  const std::optional<TextRange> highlight = view.State().Document().Highlight();
  if (highlight) ShowTextMatch(view.State(), *highlight, policy);
}

}  // namespace

void ShowTextMatch(ViewState& state, const TextRange& match, int32_t policy) {
  ViewerDocument& document = state.Document();
  if (document.Pdf() == nullptr) return;
  const int32_t page = match.start.PageIndex();
  if (page < 0 || page >= document.PageCount()) return;
  EnsurePageInLayout(state, page, true);
  EngineContext& ctx = state.Context();
  AccountedPtr<SelectionPath> path = MakeAccounted<SelectionPath>(ctx, ctx);
  const ReflowedPageHandle reflowed = GetPageReflowLayout(state, page);
  CaptureRangeOutline(document, page, match, ReflowPositions(reflowed), path);
  if (path->points.IsEmpty()) return;
  const FixedRect whole = PackedPathBounds(path->points.begin(), path->points.end());
  ShowPageRect(state, page, whole, policy, kMatchMargin);
  ShowPageRect(state, page, FirstFigureBounds(*path, whole), kShowMinimal, kMatchMargin);
}

void PostShowMatch(RenderedDocumentView& view, int32_t policy) {
  RunOrPostViewCommand(&ShowMatchCall, view, policy);
}

}  // namespace scryva
