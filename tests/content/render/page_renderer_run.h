#pragma once
// A test page's list replayed through a PageRenderer of the test's own, on a 100 x 100 sRGB
// page whose top left is user (0, 100), for tests that read the renderer's counts.

#include <optional>

#include "colour/document_color_context.h"
#include "content/display_list/display_list.h"
#include "content/render/page_renderer.h"
#include "content/render/render_context.h"
#include "content/replay/display_list_replay.h"
#include "raster/clip_region.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/task.h"
#include "tests/content/content_test_document.h"
#include "tests/content/render/rendered_page.h"
#include "tests/support/test_engine.h"

namespace scryva::testing {

// Runs the page of `document` on the current task; `inspect(renderer, painter)` runs after the
// replay, whose error is returned.
template <class Inspect>
std::optional<ErrorRecord> RunPageRenderer(EngineContext& ctx, ContentTestDocument& document,
                                           const Inspect& inspect) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  DocumentColorContext colors;
  CountedHandle<ColorSpace> output = GetDefaultSrgbColorSpace(ctx, colors.output);
  GroupPainter* painter = CreatePageGroupPainter(ctx, MakePaintExtent({0, 0, 100, 100}), *output);
  DisplayList list(ctx, document.Scope());
  ClipRegion* clip = arena.New<ClipRegion>(ctx, arena, IntRect{0, 0, 100, 100});
  const FixedMatrix base{kFixedOne, 0, 0, -kFixedOne, 0, 100 * kFixedOne};
  RenderContext render(ctx, *painter, *clip, base, nullptr, colors, 2);
  CountingNotifier notifier;
  PageRenderer renderer(render, 0, &list.Scope(), notifier);
  const std::optional<ErrorRecord> error =
      CaptureError(ctx, [&] { RunContentStream(list, renderer); });
  inspect(renderer, *painter);
  return error;
}

}  // namespace scryva::testing
