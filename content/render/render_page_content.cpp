#include "content/render/render_page_content.h"

#include <optional>

#include "content/render/device_box_clip.h"
#include "content/render/drawn_image_cache.h"
#include "content/render/knockout_group.h"
#include "content/render/page_renderer.h"
#include "content/render/render_context.h"
#include "content/render/transparency_group.h"
#include "content/render/view_page_renderer.h"
#include "content/replay/display_list_replay.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_object.h"
#include "raster/clip_region.h"
#include "raster/group_painter.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// The layer a page's own transparency group needs: the page's content blends in the group's
// colour space (and knocks out in a knockout group) before it lands on the page. Null when
// the page has no group or its group changes nothing. A group whose space cannot be made is
// ignored: the page draws as if it had none.
GroupPainter* CreatePageGroupLayer(EngineContext& ctx, DocumentColorContext& colors,
                                   const ContentScope& scope, GroupPainter& painter,
                                   bool& knockout) {
  const PdfObject group = scope.SourceObject().Get("Group");
  if (group.Type() != kValueDictionary) return nullptr;
  GroupPainter* layer = nullptr;
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    knockout = group.GetBoolOr("K", false);
    const bool isolated = group.GetBoolOr("I", false);
    CountedHandle<ColorSpace> space = GroupColorSpaceOrDefault(
        ctx, colors, scope.SourceObject(), scope.Resources(), painter.Space());
    // A space of the same kind as the page's (an RGB profile over an RGB page) blends like
    // the page's own: converting into it and back out would only cost accuracy.
    const bool same_space = &*space == &painter.Space() || space->Equals(painter.Space()) ||
                            (space->ComponentCount() == painter.Space().ComponentCount() &&
                             space->IsSubtractive() == painter.Space().IsSubtractive());
    if (same_space && !knockout) return;
    layer = CreateGroupPainter(ctx, painter, painter.Extent(), isolated, 0,
                               same_space ? nullptr : &*space);
  });
  if (error && error->IsRuntime(kOutOfMemory)) ThrowError(ctx, *error);
  return error ? nullptr : layer;
}

}  // namespace

uint32_t RenderPageContent(EngineContext& ctx, GroupPainter& painter, const FixedMatrix& base,
                           DisplayList& list, FontCache* fonts, DocumentColorContext& colors,
                           int32_t small_text_threshold, RenderNotifier& notifier,
                           SmallImageCache* images, const ChunkedSequence<ContentRange>* ranges,
                           PaintProgressSink* progress, uint32_t start_count,
                           const FixedRect* box, UnicodeMapCache* unicode_maps, int32_t run) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  ArenaCheckpoint checkpoint(arena);
  ClipRegion* clip = arena.New<ClipRegion>(ctx, arena, painter.Extent().rect);
  // A box that the matrix turns clips through a mask: the content then goes into a plain
  // layer composed through it.
  PaintSource* box_mask = nullptr;
  GroupPainter* boxed = nullptr;
  if (box != nullptr) {
    clip = ClipToDeviceBox(ctx, arena, base, *clip, painter.Extent().rect, *box, box_mask);
    const IntRect extent = IntersectRect(painter.Extent().rect, clip->Bounds());
    if (RectIsEmpty(extent)) return 0;
    if (box_mask != nullptr) {
      boxed = CreateGroupPainter(ctx, painter, MakePaintExtent(extent), false, 0);
    }
  }
  GroupPainter& outer = boxed != nullptr ? *boxed : painter;
  bool knockout = false;
  GroupPainter* layer = CreatePageGroupLayer(ctx, colors, list.Scope(), outer, knockout);
  GroupPainter& target = layer != nullptr ? *layer : outer;
  RenderContext* render = arena.New<RenderContext>(ctx, target, *clip, base, fonts, colors,
                                                   small_text_threshold);
  render->images = images;
  render->unicode_maps = unicode_maps;
  // Images drawn again in this run (forms placed many times, pattern cells) decode once.
  DrawnImageCache drawn_images(ctx);
  render->drawn_images = &drawn_images;
  LayerTrackScope track(*render, outer, target, knockout);
  std::optional<PageRenderer> plain;
  std::optional<ViewPageRenderer> view;
  PageRenderer& renderer =
      progress != nullptr
          ? static_cast<PageRenderer&>(view.emplace(*progress, notifier, *render, start_count, run,
                                                    &list.Scope(), ranges))
          : plain.emplace(*render, run, &list.Scope(), notifier, ranges);
  // What the page drew before an error still reaches the page.
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] { RunContentStream(list, renderer); });
  if (layer != nullptr) ComposeGroupInto(ctx, *layer, outer, 0, kFixedOne);
  if (boxed != nullptr) ComposeGroupInto(ctx, *boxed, painter, 0, kFixedOne, box_mask, clip);
  if (error) ThrowError(ctx, *error);
  return renderer.Position().operator_count;
}

}  // namespace scryva
