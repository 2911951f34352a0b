#pragma once
// A test page drawn through the page renderer at 72 dpi over a picture (100 x 100 unless the
// options say otherwise) whose top left is user (0, height), with its pixels, its error and
// its notifications kept for probing.

#include <cstdint>
#include <optional>
#include <vector>

#include "colour/document_color_context.h"
#include "content/display_list/display_list.h"
#include "content/render/render_notifier.h"
#include "content/render/image_sample_cache.h"
#include "content/render/render_page_content.h"
#include "content/render/view_page_renderer.h"
#include "fonts/font_cache.h"
#include "fonts/unicode/unicode_map.h"
#include "raster/group_painter.h"
#include "raster/plane_records.h"
#include "runtime/arena.h"
#include "runtime/memory_accountant.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {

inline constexpr int32_t kRenderedPageSize = 100;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The painter's colours, rows top to bottom.
inline std::vector<Rgb> PainterPixels(GroupPainter& painter, int32_t width, int32_t height) {
  const PlaneDescriptor& colour = *painter.Buffer().StoredColor();
  std::vector<Rgb> pixels;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* p = PlanePixelAddress(colour, x, y);
      pixels.push_back({p[2], p[1], p[0]});
    }
  }
  return pixels;
}

// The painter's alpha bytes, rows top to bottom.
inline std::vector<uint8_t> PainterAlphas(GroupPainter& painter, int32_t width, int32_t height) {
  const PlaneDescriptor& alpha = *painter.Buffer().StoredAlpha();
  std::vector<uint8_t> alphas;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      alphas.push_back(PlanePixelAddress(alpha, x, y)[alpha.steps->first_offset]);
    }
  }
  return alphas;
}

class CountingNotifier final : public RenderNotifier {
 public:
  void Notify(int32_t a, int32_t b, int32_t c) override {
    ++counts[b & 7];
    notices.push_back({a, b, c});
    if (b == kNoticeMalformedOperatorsGroup) last_malformed_kind = c;
  }
  int counts[8] = {};
  std::vector<RenderNotice> notices;  // in order
  // The kind of the last notice of malformed operators.
  int32_t last_malformed_kind = 0;
};

// How a RenderedPage is drawn; the defaults draw the page once, without fonts, at 100 x 100.
struct RenderedPageOptions {
  int32_t width = kRenderedPageSize;
  int32_t height = kRenderedPageSize;
  // Without a font cache text is left out of the picture.
  bool font_cache = false;
  // Text smaller than this many pixels is drawn as a grey bar; 0 draws every glyph.
  int32_t small_text_threshold = 2;
  // Draws through one display list (and font cache) this many times, keeping the last
  // picture, so later renders replay what the first one recorded.
  int renders = 1;
  // Draws images through one small-image cache across the renders, its tally kept.
  bool image_cache = false;
  // With `ranges`, only the operators inside them are drawn (run 0 is the page's).
  const std::vector<ContentRange>* ranges = nullptr;
  // With the Unicode maps of fonts kept, the ranges' segment moves place the glyphs of fonts
  // with text (the font cache is needed too).
  bool unicode_maps = false;
  // With `progress`, painted areas are reported to it, operators counted from `start_count`.
  PaintProgressSink* progress = nullptr;
  uint32_t start_count = 0;
  // With `render_peak`, the content is recorded whole first, and the most memory the last
  // render took beyond what was in use as it began is stored there.
  uint64_t* render_peak = nullptr;
};

class RenderedPage {
 public:
  static constexpr int32_t kSize = kRenderedPageSize;

  RenderedPage(EngineContext& ctx, const PageSpec& spec, const RenderedPageOptions& options = {})
      : width(options.width), height(options.height) {
    RunInEngine(ctx, [&] {
      ContentTestDocument document(ctx, spec);
      std::optional<FontCache> fonts;
      if (options.font_cache) fonts.emplace(ctx, FontResources{});
      std::optional<SmallImageCache> images;
      if (options.image_cache) images.emplace(ctx);
      std::optional<UnicodeMapCache> maps;
      if (options.unicode_maps) maps.emplace(ctx);
      DisplayList list(ctx, document.Scope());
      if (options.render_peak != nullptr) list.RecordAll();
      for (int pass = 0; pass < options.renders; ++pass) {
        Arena& arena = ctx.CurrentTask().TransientArena();
        ArenaCheckpoint checkpoint(arena);
        DocumentColorContext colors;
        CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
        const PaintExtent extent = MakePaintExtent({0, 0, width, height});
        GroupPainter* painter = CreatePageGroupPainter(ctx, extent, *output);
        const FixedMatrix base{kFixedOne, 0, 0, -kFixedOne, 0, height * kFixedOne};
        MemoryAccountant& memory = ctx.Accountant();
        const uint64_t in_use = memory.BytesInUse();
        memory.ResetPeak();
        error = CaptureError(ctx, [&] {
          std::optional<ChunkedSequence<ContentRange>> list_ranges;
          if (options.ranges != nullptr) {
            list_ranges.emplace(ctx, 8);
            for (const ContentRange& r : *options.ranges) list_ranges->PushBack(r);
          }
          RenderPageContent(ctx, *painter, base, list, fonts ? &*fonts : nullptr, colors,
                            options.small_text_threshold, notifier, images ? &*images : nullptr,
                            list_ranges ? &*list_ranges : nullptr, options.progress,
                            options.start_count, nullptr, maps ? &*maps : nullptr);
        });
        if (options.render_peak != nullptr) *options.render_peak = memory.Peak() - in_use;
        pixels = PainterPixels(*painter, width, height);
        alphas = PainterAlphas(*painter, width, height);
      }
      if (images) {
        image_tally = images->Tally();
        images_cached = images->Count();
      }
    });
  }

  // The pixel of the picture at (x, y), y down.
  Rgb At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // The pixel under user point (x, y) (its centre at x + 0.5, y + 0.5).
  Rgb User(int32_t x, int32_t y) const { return At(x, height - 1 - y); }
  bool AllWhite() const {
    for (const Rgb& p : pixels) {
      if (!IsWhite(p)) return false;
    }
    return true;
  }
  static bool IsWhite(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }

  int32_t width;
  int32_t height;
  std::vector<Rgb> pixels;
  // What the page holds painted, per pixel: later blending reads it.
  std::vector<uint8_t> alphas;
  std::optional<ErrorRecord> error;
  CountingNotifier notifier;
  // With the image cache: what drawing through it cost, and the images it holds at the end.
  SmallImageCache::Counts image_tally;
  size_t images_cached = 0;
};

}  // namespace scryva::testing
