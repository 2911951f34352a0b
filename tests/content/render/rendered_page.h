#pragma once
// A test page drawn through the page renderer at 72 dpi over a 100 x 100 picture whose top
// left is user (0, 100), with its pixels, its error and its notifications kept for probing.

#include <cstdint>
#include <optional>
#include <vector>

#include "colour/document_color_context.h"
#include "content/display_list/display_list.h"
#include "content/render/render_notifier.h"
#include "content/render/render_page_content.h"
#include "content/render/view_page_renderer.h"
#include "raster/group_painter.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {

inline constexpr int32_t kRenderedPageSize = 100;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class CountingNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t, int32_t b, int32_t) override { ++counts[b]; }
  int counts[8] = {};
};

class RenderedPage {
 public:
  static constexpr int32_t kSize = kRenderedPageSize;

  // With `ranges`, only the operators inside them are drawn (run 0 is the page's).
  // With `progress`, painted areas are reported to it, operators counted from `start_count`.
  RenderedPage(EngineContext& ctx, const PageSpec& spec,
               const std::vector<ContentRange>* ranges = nullptr,
               PaintProgressSink* progress = nullptr, uint32_t start_count = 0) {
    RunInEngine(ctx, [&] {
      ContentTestDocument document(ctx, spec);
      Arena& arena = ctx.CurrentTask().TransientArena();
      ArenaCheckpoint checkpoint(arena);
      DocumentColorContext colors;
      CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
      const PaintExtent extent = MakePaintExtent({0, 0, kSize, kSize});
      GroupPainter* painter = CreatePageGroupPainter(ctx, extent, *output);
      DisplayList list(ctx, document.Scope());
      const FixedMatrix base{kFixedOne, 0, 0, -kFixedOne, 0, kSize * kFixedOne};
      error = CaptureError(ctx, [&] {
        std::optional<ChunkedSequence<ContentRange>> list_ranges;
        if (ranges != nullptr) {
          list_ranges.emplace(ctx, 8);
          for (const ContentRange& r : *ranges) list_ranges->PushBack(r);
        }
        RenderPageContent(ctx, *painter, base, list, nullptr, colors, 2, notifier, nullptr,
                          list_ranges ? &*list_ranges : nullptr, progress, start_count);
      });
      const PlaneDescriptor& colour = *painter->Buffer().StoredColor();
      for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
          const uint8_t* p = PlanePixelAddress(colour, x, y);
          pixels.push_back({p[2], p[1], p[0]});
        }
      }
    });
  }

  // The pixel of the picture at (x, y), y down.
  Rgb At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * kSize + x)]; }
  // The pixel under user point (x, y) (its centre at x + 0.5, y + 0.5).
  Rgb User(int32_t x, int32_t y) const { return At(x, kSize - 1 - y); }
  bool AllWhite() const {
    for (const Rgb& p : pixels) {
      if (!IsWhite(p)) return false;
    }
    return true;
  }
  static bool IsWhite(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }

  std::vector<Rgb> pixels;
  std::optional<ErrorRecord> error;
  CountingNotifier notifier;
};

}  // namespace scryva::testing
