#include "document/reflow/reflowed_page.h"

#include <algorithm>

#include "document/reflow/image_box_consumer.h"
#include "document/reflow/reflow_arithmetic.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"

namespace scryva {

namespace {

// Both arenas hand out small records; a list that outgrows a block gets one of its own.
constexpr size_t kArenaBlockBytes = 512;
constexpr size_t kArenaLargeBytes = 128;
constexpr size_t kPerBlock = 10;

}  // namespace

FixedMatrix ReflowDisplayMatrix(const ReflowPlacement& placement) {
  int32_t angle = (placement.layout_rotation % 360 + InvertQuarterTurn(placement.page_rotation)) % 360;
  if (angle < 0) angle += 360;
  return MakeQuarterTurnMatrix(angle);
}

ReflowedPage::ReflowedPage(EngineContext& ctx, const ReflowPlacement& placement,
                           std::span<const std::optional<FixedRect>> links)
    : ctx_(ctx),
      placement_(placement),
      layout_arena_(ctx, kArenaBlockBytes, kArenaLargeBytes),
      record_arena_(ctx, kArenaBlockBytes, kArenaLargeBytes),
      layout_items(record_arena_, kPerBlock),
      groups(record_arena_, kPerBlock),
      group_elements(record_arena_, kPerBlock),
      line_records(record_arena_, kPerBlock),
      // One block for all of them: every glyph of a link's text looks its record up by
      // index, and a walk through blocks of ten made a page of many links quadratic.
      link_records(record_arena_, std::max(links.size(), kPerBlock)),
      display_matrix(ReflowDisplayMatrix(placement)) {
  inverse_display_matrix = display_matrix;
  inverse_display_matrix.b = display_matrix.c;
  inverse_display_matrix.c = display_matrix.b;
  for (const std::optional<FixedRect>& link : links) {
    link_records.PushBack(link ? record_arena_.New<ReflowLinkRecord>(record_arena_, *link)
                               : nullptr);
  }
}

void ReflowedPage::AddLineRecord(size_t element_index, size_t entry_index, int64_t top,
                                 int64_t line_height) {
  current_line_index = static_cast<int32_t>(line_records.Count());
  line_records.PushBack({element_index, entry_index, top, line_height, 0});
}

ReflowLinkRecord& ReflowedPage::LinkRecordAt(int32_t position) const {
  if (position < 0 || static_cast<size_t>(position) >= link_records.Count()) {
    ThrowRuntimeError(ctx_, kMalformed);
  }
  ReflowLinkRecord* record = link_records.At(static_cast<size_t>(position));
  if (record == nullptr) ThrowRuntimeError(ctx_, kMalformed);
  return *record;
}

void ReflowedPage::AddLinkBox(int32_t link_index, const FixedMatrix& matrix, const FixedRect& box,
                              Fixed threshold) {
  ReflowLinkRecord& link = LinkRecordAt(link_index);
  const FixedRect r = IntersectRect(TransformRectBounds(link.rect, matrix), box);
  const int64_t r_height = int64_t{r.y1} - r.y0;
  const Fixed box_height = ClampToFixed(int64_t{box.y1} - box.y0);
  if (FixedMul(threshold, box_height) < r_height && !RectIsEmpty(r)) {
    link.AppendLinkBox(r, current_line_index);
  }
}

std::span<const FixedRect> ReflowedPage::LinkBoxes(EngineContext& /*ctx*/, int32_t position) const {
  const ReflowLinkRecord& link = LinkRecordAt(position);
  return {link.boxes.Data(), link.boxes.Size()};
}

ReflowedPageHandle CreateReflowedPage(EngineContext& ctx, const ReflowPlacement& placement,
                                      const PdfObject& page_dictionary) {
  const HeapVector<std::optional<FixedRect>> links = ReadLinkAnnotations(ctx, page_dictionary);
  return MakeCounted<ReflowedPage>(
      ctx, ctx, placement, std::span<const std::optional<FixedRect>>(links.Data(), links.Size()));
}

}  // namespace scryva
