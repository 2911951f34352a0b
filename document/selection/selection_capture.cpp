#include "document/selection/selection_capture.h"

#include <algorithm>
#include <utility>

#include "content/display_list/display_list.h"
#include "document/selection/selection_consumer.h"
#include "document/selection/text_range_consumer.h"
#include "runtime/arena.h"

namespace scryva {

namespace {

// What the pages of a request found together.
struct RangeFindings {
  std::optional<RangeHit> first;
  std::optional<RangeHit> last;
  std::optional<NearestHit> nearest_first;
  std::optional<NearestHit> nearest_second;

  void Take(const TextRangeConsumer& page) {
    const auto& f = page.FirstHit();
    if (f && (!first || SixPartKeyGreater(first->at, f->at))) first = f;
    const auto& l = page.LastHit();
    if (l && (!last || SixPartKeyLess(last->at, l->at))) last = l;
    if (page.NearestToFirstPoint()) nearest_first = page.NearestToFirstPoint();
    if (page.NearestToSecondPoint()) nearest_second = page.NearestToSecondPoint();
  }
};

std::optional<TextRange> BetweenNearest(const RangeFindings& found,
                                        const SelectionRequest& request) {
  std::optional<NearestHit> a = found.nearest_first;
  std::optional<NearestHit> b = found.nearest_second;
  if (!a) std::swap(a, b);
  if (!a) {
    if (found.first && found.last) return TextRange{found.first->at, found.last->at};
    return std::nullopt;
  }
  if (b) {
    TextPosition start = a->at;
    TextPosition end = b->at;
    if (SixPartKeyGreater(start, end)) std::swap(start, end);
    start.at.flag = false;
    end.at.flag = true;
    return TextRange{start, end};
  }
  if (found.last && SelectionRequestHit(request, found.last->at.PageIndex(), found.last->box,
                                        kSelectBetweenPoints)) {
    return TextRange{a->at, found.last->at};
  }
  if (found.first && SelectionRequestHit(request, found.first->at.PageIndex(),
                                         found.first->box, kSelectBetweenPoints)) {
    return TextRange{a->at, found.first->at};
  }
  return std::nullopt;
}

}  // namespace

std::optional<TextRange> LocateSelectionRange(TextPageContext& page, int32_t page_count,
                                              const SelectionRequest& request, int32_t mode) {
  if (mode < kSelectTouching || mode > kSelectBetweenPoints) return std::nullopt;
  RangeFindings found;
  // Only pages of the document are visited, however far apart a hostile request's ends lie.
  const int32_t first = std::max(request.first_page, 0);
  const int32_t last = std::min(request.last_page, page_count - 1);
  for (int32_t i = first; i <= last; ++i) {
    ArenaCheckpoint checkpoint(page.CaptureArena());
    const ChunkedSequence<ContentRange>* positions =
        i == request.first_page ? request.first_positions
        : i == request.last_page ? request.last_positions
                                 : nullptr;
    DisplayList& content = page.Source().LookupPageCache(i);
    TextRangeConsumer consumer(page, &content.Scope(), i, request, positions, mode);
    RunContentForTextExtract(consumer, content);
    found.Take(consumer);
  }
  std::optional<TextRange> range;
  if (mode == kSelectBetweenPoints) {
    range = BetweenNearest(found, request);
    // Two points that coincide (a click) give a caret. A rectangle empty only by its width or
    // its height (a drag straight down or across) still selects between its ends.
    const FixedRect& r = request.first_rect;
    if (range && request.first_page == request.last_page && r.x0 == r.x1 && r.y0 == r.y1) {
      range->end = range->start;
    }
  } else if (found.first && found.last) {
    range = TextRange{found.first->at, found.last->at};
  }
  return range;
}

void CaptureSelectionOnPage(TextPageContext& page, int32_t page_count,
                            AccountedPtr<SelectionPath>& holder, int32_t page_index,
                            const TextRange& selection,
                            const ChunkedSequence<ContentRange>* positions) {
  EngineContext& ctx = page.Context();
  AccountedPtr<SelectionPath> path = MakeAccounted<SelectionPath>(ctx, ctx);
  if (selection.start.PageIndex() <= page_index && page_index <= selection.end.PageIndex() &&
      page_index >= 0 && page_index < page_count) {
    ArenaCheckpoint checkpoint(page.CaptureArena());
    DisplayList& content = page.Source().LookupPageCache(page_index);
    SelectionConsumer consumer(page, &content.Scope(), page_index, selection, *path, positions);
    RunContentForTextExtract(consumer, content);
    consumer.FinishSelectionPath();
  }
  holder = std::move(path);
}

}  // namespace scryva
