#pragma once
// A one-page document whose annotations are drawn at 72 dpi over a white 100 x 100 picture
// (user (0, 100) at its top left), with the pass's counts and error kept for probing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour/document_color_context.h"
#include "content/records/cached_content.h"
#include "content/render/view_page_renderer.h"
#include "document/annotations/annotation_drawing.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/engine_scope.h"

namespace scryva::testing {

using AnnotationRgb = Rgb;

inline constexpr AnnotationRgb kWhitePixel{255, 255, 255};
inline constexpr AnnotationRgb kBlackPixel{0, 0, 0};

struct AnnotatedPageOptions {
  // The view's scale turned by its rotation, and the page's matrix to the picture.
  FixedMatrix orientation = kIdentityMatrix;
  FixedMatrix page_to_device{kFixedOne, 0, 0, -kFixedOne, 0, 100 * kFixedOne};
  PaintProgressSink* progress = nullptr;
  const ReflowLinkBoxes* reflow = nullptr;
  uint32_t start_count = 0;
  // Draws the annotations this many times through one appearance cache.
  int passes = 1;
};

class AnnotatedPage {
 public:
  static constexpr int32_t kSize = 100;

  AnnotatedPage(EngineContext& ctx, const PageSpec& spec,
                const AnnotatedPageOptions& options = {}) {
    RunInEngine(ctx, [&] {
      ContentTestDocument document(ctx, spec);
      CachedContentCache appearances(ctx);
      for (int i = 0; i < options.passes; ++i) {
        Arena& arena = ctx.CurrentTask().TransientArena();
        ArenaCheckpoint checkpoint(arena);
        DocumentColorContext colors;
        CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
        const PaintExtent extent = MakePaintExtent({0, 0, kSize, kSize});
        GroupPainter* painter = CreatePageGroupPainter(ctx, extent, *output);
        CountingNotifier notifier;
        AnnotationPass pass{.ctx = ctx,
                            .colors = colors,
                            .appearances = appearances,
                            .notifier = notifier,
                            .progress = options.progress,
                            .reflow = options.reflow,
                            .operators = options.start_count};
        error = CaptureError(ctx, [&] {
          DrawPageAnnotations(pass, document.Page(), options.orientation,
                              options.page_to_device, *painter);
        });
        operators = pass.operators;
        skipped = pass.skipped;
        cached = appearances.Count();
        pixels = PainterPixels(*painter, kSize, kSize);
      }
    });
  }

  // The pixel under user point (x, y), its centre at (x + 0.5, y + 0.5).
  AnnotationRgb User(int32_t x, int32_t y) const {
    return pixels[static_cast<size_t>((kSize - 1 - y) * kSize + x)];
  }
  bool AllWhite() const {
    for (const AnnotationRgb& p : pixels) {
      if (p != kWhitePixel) return false;
    }
    return true;
  }
  int CountNot(AnnotationRgb colour) const {
    int n = 0;
    for (const AnnotationRgb& p : pixels) n += p != colour;
    return n;
  }

  std::vector<AnnotationRgb> pixels;
  std::optional<ErrorRecord> error;
  uint32_t operators = 0;
  uint32_t skipped = 0;
  size_t cached = 0;
};

}  // namespace scryva::testing
