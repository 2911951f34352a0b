#include "viewer/document/page_table.h"

#include <algorithm>
#include <utility>

#include "document/page_boxes.h"
#include "document/page_tree.h"
#include "pdf/objects/linearization_hints.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/engine_error.h"
#include "runtime/fixed_rect.h"

namespace scryva {

PageTable::PageTable(EngineContext& ctx, PdfDocument& document, ViewerDocument* owner,
                     bool whole_file)
    : ctx_(ctx),
      document_(document),
      owner_(owner),
      whole_file_(whole_file),
      lock_(ctx, 1),
      admission_(ctx),
      geometry_(ctx, kDefaultPageGeometry),
      reflow_(ctx, 1) {
  document_.GetTrailer();
  page_count_ = document_.PageCount();
  // Nothing arrives later for a source that holds the whole file: every page can be read now,
  // and the views hear of it once.
  if (whole_file_ && page_count_ > 0) AdmitPages(admission_, RangeSet(ctx, 0, page_count_));
}

PageGeometry PageTable::GetPageGeometry(int32_t page, bool load) {
  const PageGeometry value = geometry_.Find(page).payload;
  if (!load || value.estimated == 0 || !admission_.admitted.Contains(page)) return value;
  EnsurePageGeometry(page);
  return geometry_.Find(page).payload;
}

void PageTable::EnsurePageGeometry(int32_t page) {
  const PageGeometry estimate = geometry_.Find(page).payload;
  if (estimate.estimated == 0) return;
  const PageGeometry exact = ReadPageGeometry(page);
  const bool same = PageGeometrySameShape(exact, estimate);
  geometry_.AssignOne(page, exact);
  if (page < PageGeometryRunList::kCatchAllPage - 1) {
    // The estimated pages that follow take page n's shape, up to the next exact page.
    int32_t end = page + 1;
    const auto& records = geometry_.Records();
    for (auto it = records.begin(); it != records.end(); ++it) {
      if (it->end_page <= page + 1) continue;
      if (it->payload.estimated == 0) break;
      end = it->end_page;
    }
    if (end != page + 1) {
      PageGeometry estimated = exact;
      estimated.estimated = 1;
      geometry_.Assign(page + 1, end, estimated);
    }
  }
  if (!same) {
    observers_.ForEach([](PageTableObserver& observer) { observer.PageGeometryChanged(); });
  }
}

bool PageTable::LoadPageGeometry(int32_t page) {
  if (!admission_.admitted.Contains(page)) {
    // A progressive source is asked for the page; it is admitted when its data arrives.
    if (!whole_file_ && page >= 0 && page < page_count_) {
      admission_.pending.Insert(page, page + 1);
      RequestPageData(document_, page);
    }
    return false;
  }
  EnsurePageGeometry(page);
  return true;
}

PageGeometry PageTable::ReadPageGeometry(int32_t page) {
  if (!whole_file_) RequestPageData(document_, page);
  const PdfObject page_object = GetPageByIndex(document_, page);
  FixedRect box;
  int32_t rotation = 0;
  ReadPageBoxes(ctx_, page_object, box, rotation);
  int32_t turn = (rotation + view_rotation) % 360;
  if (turn < 0) turn += 360;
  const FixedRect turned = RotateRectQuarterTurn(turn, box);
  // Widths of boxes within the 16.16 range cannot overflow 64 bits; they are kept in 16.16.
  const int64_t width = int64_t{turned.x1} - turned.x0;
  const int64_t height = int64_t{turned.y1} - turned.y0;
  largest_page_width = static_cast<Fixed>(std::clamp<int64_t>(
      std::max<int64_t>(largest_page_width, width), 0, kFixedMax));
  largest_page_height = static_cast<Fixed>(std::clamp<int64_t>(
      std::max<int64_t>(largest_page_height, height), 0, kFixedMax));
  return PageGeometry{0, rotation, box.x0, box.y0, box.x1, box.y1};
}

void PageTable::Rotate(int32_t degrees) {
  view_rotation = ((view_rotation + degrees) % 360 + 360) % 360;
  std::swap(largest_page_width, largest_page_height);
  observers_.ForEach([](PageTableObserver& observer) { observer.PageGeometryChanged(); });
}

}  // namespace scryva
