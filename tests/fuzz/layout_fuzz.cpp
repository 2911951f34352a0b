// Fuzzes the page layout: the first 64 bytes hold a page count (to 2^31 - 1), the view's
// parameters (window, bars, modes, zoom, factors, rotations, a position with its fractions),
// the load flag and the reflow's answers; every 26 bytes after them are a run of page
// geometry {end page, box, rotation, estimated} (empty, inverted, huge and turned boxes alike).
// The document is laid out, moved, laid out again and asked its questions. Errors are fine
// (a page that cannot be read, a singular slot); crashes, hangs and sanitizer reports are not,
// and every layout must keep its promises: the view inside the extent, the laid-out pages
// apart and inside the laid-out area, the summary's pages in the document, and no more slots
// than the window and the position's distance from its page call for, whatever the page count.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "pdf/io/memory_data_source.h"
#include "pdf/objects/pdf_document.h"
#include "runtime/try_frame.h"
#include "tests/fuzz/content_fuzz_page.h"
#include "tests/fuzz/fuzz_context.h"
#include "viewer/document/page_table.h"
#include "viewer/layout/compute_layout.h"
#include "viewer/layout/layout_reflow_source.h"
#include "viewer/layout/render_key.h"
#include "viewer/layout/view_layout.h"

namespace {

using namespace scryva;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads the input front to back; past its end, zeros.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t I16() { return static_cast<int16_t>(U8() | U8() << 8); }
  int32_t I32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{U8()} << (8 * i);
    return static_cast<int32_t>(v);
  }
  size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Heights, refusals and a rotation from the input.
class FuzzReflow final : public LayoutReflowSource {
 public:
  explicit FuzzReflow(uint8_t seed) : seed_(seed) {}
  ReflowedHeight GetReflowedHeight(const ReflowPlacement& placement, bool build) override {
    const uint32_t mix = static_cast<uint32_t>(placement.page) * 2654435761u + seed_;
    if ((mix >> 5) % 7 == 0) return {ReflowedHeight::State::kNotReflowable, 0};
    if (!build && (mix >> 9) % 3 == 0) return {ReflowedHeight::State::kUnknown, 0};
    return {ReflowedHeight::State::kKnown, static_cast<Fixed>(mix >> (seed_ % 8))};
  }

 private:
  uint8_t seed_;
};

// Checks a layout; returns the number of slots its position may call for. A layout kept by the
// quick path keeps its slots, so `earlier` (the bound of the layout it moved from) counts too.
int64_t CheckLayout(const PageLayout& l, int64_t earlier = 0) {
  Check(!l.slots.IsEmpty());
  Check(l.extent.x0 == 0 && l.extent.y0 == 0);
  Check(RectContainsRect64(l.extent, l.view_rect));
  const WideRect laid_out{l.visible_start_x, l.visible_start_y, l.visible_end_x, l.visible_end_y};
  Check(RectContainsRect64(l.extent, laid_out));
  const SlotRange& r = l.slot_range;
  Check(0 <= r.x0 && r.x0 < r.x1 && r.x1 <= l.columns);
  Check(0 <= r.y0 && r.y0 < r.y1 && r.y1 <= l.rows);
  Check(l.slots.Size() == static_cast<size_t>(r.x1 - r.x0) * static_cast<size_t>(r.y1 - r.y0));
  // A cell is at least 5 pixels a side, and the slots stop once the window is covered: the
  // slots span the window and the way from the anchor page to it (a position may ask for a
  // view some way off its page), whatever the page count.
  const ViewPosition& at = l.params.position;
  const int64_t offset = at.kind == ViewPosition::kCellOffset
                             ? (std::abs(int64_t{at.x}) >> 16) + (std::abs(int64_t{at.y}) >> 16)
                             : 2 * 32768;
  const int64_t reach = std::max(l.params.window_width, l.params.window_height) +
                        std::abs(int64_t{at.window_x}) + std::abs(int64_t{at.window_y}) + offset;
  const int64_t bound = std::max(earlier, 2 * (reach / 5 + 8));
  Check(static_cast<int64_t>(l.slots.Size()) <= bound);
  const int32_t last = std::max(l.page_count - 1, 0);
  for (const int32_t page : {l.first_visible_page, l.top_page, l.current_page,
                             l.last_visible_page}) {
    Check(page >= 0 && page <= last);
  }
  for (int64_t row = r.y0; row < r.y1; ++row) {
    for (int64_t column = r.x0; column < r.x1; ++column) {
      const int64_t page = int64_t{l.first_page} + row * l.columns + column;
      const WideRect p = l.PageRect(page);
      Check(RectContainsRect64(laid_out, p));
      // Rows and columns are ordered, so a page that overlaps any other overlaps one of the
      // cells after it in its row or in the next row.
      for (int64_t other = page + 1; other <= page + l.columns + 1; ++other) {
        if (l.IsPageVisible(other)) Check(IsEmptyRect64(IntersectRect64(p, l.PageRect(other))));
      }
    }
  }
  return bound;
}

void AskQuestions(const PageLayout& l, Bytes& in) {
  for (int i = 0; i < 4; ++i) {
    const WidePoint p{int64_t{in.I32()} * in.U8(), int64_t{in.I32()} * in.U8()};
    const int32_t column = l.LayoutColumnAt(p.x);
    const int32_t row = l.LayoutRowAt(p.y);
    Check(column >= 0 && column < l.columns);
    Check(row >= 0 && row < l.rows);
    const int32_t reference = l.ReferencePage({p.x, p.y, p.x + in.U8(), p.y + in.U8()});
    Check(reference >= 0 && reference <= std::max(l.page_count - 1, 0));
    static_cast<void>(l.PageAtViewPoint(p));
    static_cast<void>(l.WindowPointToLayout({in.I16(), in.I16()}));
    const int64_t page = int64_t{l.first_page} + in.I32() % 64;
    static_cast<void>(l.VisibleSlotPart(page, nullptr));
    const LookAheadMargins margins{in.I16(), in.I16(), in.I16(), in.I16()};
    static_cast<void>(l.VisibleSlotPart(page, &margins));
    WideRect cell;
    WideRect page_rect;
    l.PageRectsToView(page, cell, page_rect);
    static_cast<void>(l.SlotPlacement(page));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 64) return 0;
  EngineContext& ctx = fuzz::FuzzContext();
  Bytes in(data, size);
  const int32_t count = in.I32() & 0x7FFFFFFF;
  ViewParams params;
  params.window_width = in.I16();
  params.window_height = in.I16();
  params.horizontal_bar_mode = in.U8() % 4;
  params.horizontal_bar_height = in.U8();
  params.vertical_bar_mode = in.U8() % 4;
  params.vertical_bar_width = in.U8();
  params.layout_mode = in.U8() % 9;
  params.zoom_mode = in.U8() % 5;
  params.explicit_scale = in.I32();
  params.x_factor = in.U8() & 1 ? in.I32() : kFixedOne;
  params.y_factor = in.U8() & 1 ? in.I32() : kFixedOne;
  params.layout_rotation = in.U8() % 5 * 90;
  const int32_t view_rotation = in.U8() % 4 * 90;
  params.position.page = in.I32();
  params.position.kind = in.U8() % 2;
  params.position.x = in.I32();
  params.position.y = in.I32();
  params.position.window_x = in.I16();
  params.position.window_y = in.I16();
  if (in.U8() & 1) params.position.horizontal_fractions = FractionPair{in.I32(), in.I32()};
  if (in.U8() & 1) params.position.vertical_fractions = FractionPair{in.I32(), in.I32()};
  const uint8_t flags = in.U8();
  const bool load = flags & 1;
  FuzzReflow reflow(in.U8());
  const Fixed largest_width = in.I32() & 0x7FFFFFFF;

  const std::string pages = "<< /Type /Pages /Kids [] /Count " + std::to_string(count) + " >>";
  const char* const objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", pages.c_str()};
  const std::string file = fuzz::AssemblePdfFile(objects);

  const auto error = TryRun(ctx, [&] {
    PdfDocument document(ctx, MakeCounted<MemoryDataSource>(
                                  ctx, ctx, reinterpret_cast<const uint8_t*>(file.data()),
                                  file.size()));
    PageTable table(ctx, document, nullptr, true);
    table.view_rotation = view_rotation;
    table.largest_page_width = largest_width;
    table.largest_page_height = largest_width / 2;
    int32_t first = 0;
    while (in.Left() >= 26 && first < INT32_MAX) {
      const int32_t end = std::max(first + 1, std::min(in.I32() & 0x7FFFFFFF, INT32_MAX));
      PageGeometry g;
      g.x0 = in.I32();
      g.y0 = in.I32();
      g.x1 = in.I32();
      g.y1 = in.I32();
      g.rotate = in.U8() % 5 * 90;
      // Estimated pages are read with the load flag, which fails here: the file has none.
      g.estimated = in.U8() % 8 == 0;
      table.GeometryRuns().Assign(first, end, g);
      first = end;
    }
    LayoutReflowSource* source = flags & 2 ? &reflow : nullptr;
    ViewLayout view(ctx, params, table.PageCount());
    view.UpdateLayout(table, source, load);
    const int64_t bound = CheckLayout(view.layout);
    AskQuestions(view.layout, in);
    static_cast<void>(CanGoToNextPage(view.layout));
    static_cast<void>(CanGoToPreviousPage(view.layout));
    // A move: the quick path where it can, a relayout where it cannot.
    view.params.position.y = WrapAdd32(view.params.position.y, in.I16() * 4096);
    view.params.position.window_x = in.I16();
    view.layout_dirty = true;
    view.params_changed = false;
    view.UpdateLayout(table, source, false);
    CheckLayout(view.layout, bound);
    const std::optional<RenderKey> key = ComputeRenderKey(view.layout, view.layout.current_page);
    if (key) {
      static_cast<void>(TryRun(ctx, [&] {
        static_cast<void>(PageRectToWindow(view.layout, view.layout.current_page, *key,
                                           {in.I16(), in.I16(), in.I16(), in.I16()}));
        int32_t page = 0;
        FixedPoint point;
        view.layout.ClampPointToSlots({in.I32(), in.I32()}, page, point);
        Check(page >= 0 && page <= std::max(view.layout.page_count - 1, 0));
        static_cast<void>(VisiblePageRect(view.layout, view.layout.current_page));
      }));
    }
  });
  Check(!error || error->IsRuntime(kOutOfMemory) || error->IsRuntime(kMalformed));
  return 0;
}
