#include "content/render/page_renderer.h"

#include <algorithm>

#include "content/marked/optional_content.h"
#include "content/render/backdrop_reading_resources.h"
#include "content/render/clip_region_combine.h"
#include "content/render/clip_task.h"
#include "content/display_list/inline_image_op.h"
#include "content/render/device_box_clip.h"
#include "content/render/folded_clip.h"
#include "content/render/image_drawing.h"
#include "content/render/knockout_group.h"
#include "content/render/paint_alpha.h"
#include "content/render/paint_color.h"
#include "content/resources/blend_intent_names.h"
#include "content/resources/parsed_ext_gstate.h"
#include "content/render/stroked_bounds.h"
#include "content/render/transparency_group.h"
#include "content/replay/clip_path_lookahead.h"
#include "content/replay/display_list_replay.h"
#include "pdf/objects/content_scope.h"
#include "pdf/objects/pdf_object.h"
#include "pdf/objects/resource_lookup.h"
#include "raster/axis_rect_coverage.h"
#include "raster/clip_region.h"
#include "raster/constant_sources.h"
#include "raster/coverage_mask.h"
#include "raster/coverage_source.h"
#include "raster/group_painter.h"
#include "raster/in_place_clip.h"
#include "raster/knockout_planes.h"
#include "raster/stage_assembly.h"
#include "raster/stroke_driver.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/stack_depth.h"
#include "runtime/task.h"
#include "runtime/auxiliary_task.h"
#include "runtime/task_scheduler.h"
#include "runtime/try_frame.h"

namespace scryva {

namespace {

// Work units a painting operation charges.
constexpr int32_t kPaintUnits = 10'000;

Arena& TransientArena(EngineContext& ctx) { return ctx.CurrentTask().TransientArena(); }

bool Empty(const IntRect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

// Puts the render context's painter, clip region and the state's device clip back when a
// nested range ends or unwinds.
class RenderTargetRestorer {
 public:
  RenderTargetRestorer(RenderContext& render, GraphicsState& state)
      : render_(render),
        state_(state),
        painter_(render.painter),
        clip_(render.clip),
        device_clip_(state.device_clip) {}
  RenderTargetRestorer(const RenderTargetRestorer&) = delete;
  RenderTargetRestorer& operator=(const RenderTargetRestorer&) = delete;
  ~RenderTargetRestorer() { Restore(); }

  void Restore() {
    if (done_) return;
    done_ = true;
    if (state_.device_clip != device_clip_) state_.SetDeviceClip(device_clip_);
    render_.clip = clip_;
    render_.painter = painter_;
  }

 private:
  RenderContext& render_;
  GraphicsState& state_;
  GroupPainter* painter_;
  ClipRegion* clip_;
  FixedRect device_clip_;
  bool done_ = false;
};

}  // namespace

PageRenderer::PageRenderer(RenderContext& render, int32_t run, const ContentScope* resources,
                           RenderNotifier& notifier, const ChunkedSequence<ContentRange>* ranges)
    : ContentConsumer(render.ctx, render.start, run, resources, ranges),
      render_(render),
      notifier_(notifier),
      sink_path_(render.ctx, 100),
      ranges_(ranges) {
  sink_.path = &sink_path_;
  sink_.position = -1;
}

// --- State

void PageRenderer::ApplyExtGState(const ParsedExtGState& e) {
  GraphicsState& s = State();
  if (e.has_line_width) SetLineWidth(e.line_width);
  if (e.has_line_cap) SetLineCap(e.line_cap);
  if (e.has_line_join) SetLineJoin(e.line_join);
  if (e.has_miter_limit) SetMiterLimit(e.miter_limit);
  if (e.has_dash) SetDash(e.dash_array, e.dash_count, e.dash_phase);
  if (e.has_alpha_is_shape) s.alpha_is_shape = e.alpha_is_shape;
  // Alphas outside [0, 1] are clamped here, so that every later test of "alpha 1.0" and every
  // alpha byte sees a value of the range.
  if (e.has_fill_alpha) s.fill_alpha = ClampAlpha(e.fill_alpha);
  if (e.has_stroke_alpha) s.stroke_alpha = ClampAlpha(e.stroke_alpha);
  if (e.has_blend_mode) s.blend_mode = e.blend_mode;
  if (e.has_rendering_intent) s.rendering_intent = e.rendering_intent;
  if (e.has_soft_mask) notifier_.Notify(kNoticeSoftMask);
  ContentConsumer::ApplyExtGState(e);
  if (e.has_text_knockout) s.text_knockout = e.text_knockout;
  if (e.has_stroke_overprint) s.stroke_overprint = e.stroke_overprint;
  if (e.has_fill_overprint) s.fill_overprint = e.fill_overprint;
}

// --- Ranges and matrices

bool PageRenderer::IsOutsideCurrentRange() {
  if (ranges_ == nullptr) return false;
  const ContentRange* range = CurrentRange();
  // Past the last range nothing more of the run is drawn.
  if (range == nullptr) return true;
  return !PositionInRange(Position(), *range);
}

const FixedMatrix* PageRenderer::UsableInverseMatrix() {
  const GraphicsState& s = State();
  // A range moves the content away from where the state's inverse maps.
  return s.inverse_valid && ranges_ == nullptr ? &s.inverse_matrix : nullptr;
}

bool PageRenderer::IsBoxVisible(const FixedRect& box, bool stroke) {
  const GraphicsState& s = State();
  const ContentRange* range = ranges_ != nullptr ? CurrentRange() : nullptr;
  if (range != nullptr) {
    return BoxMayTouchClip(s.user_matrix, s.inverse_valid, s.user_clip, range->matrix,
                           s.stroke.line_width, s.stroke.miter_limit, box, stroke);
  }
  return StrokedBoundsIntersect(s.stroke.line_width, s.stroke.miter_limit, s.user_clip, box,
                                stroke);
}

// --- Painting

void PageRenderer::PaintPath(ReplayCursor& cursor, bool visible, PathPointPosition first,
                             PathPointPosition end, bool stroke, int32_t fill_rule,
                             int32_t clip_rule) {
  if (first == end || IsOutsideCurrentRange()) return;
  if (visible && fill_rule != 2) FillPath(first, end, fill_rule == 1);
  if (visible && stroke) StrokePath(first, end);
  if (fill_rule != 2 || stroke) ReportPaintProgress();
  // A restricted run draws its pieces away from where the page's clips lie: it clips nothing.
  if (clip_rule != 2 && ranges_ == nullptr) {
    ApplyPendingClip(cursor, visible, first, end, clip_rule);
  }
}

void PageRenderer::FillPath(PathPointPosition first, PathPointPosition end, bool even_odd) {
  // A path that encloses nothing paints nothing, though its edges cross pixels.
  if (PathEnclosesNothing(first, end)) return;
  EngineContext& ctx = Context();
  ArenaCheckpoint checkpoint(TransientArena(ctx));
  IntRect work = IntersectRect(render_.painter->Extent().rect, render_.clip->Bounds());
  if (Empty(work)) return;
  // Rectangles along the device axes take the rectangle road: the same bytes, row by row.
  PaintSource* coverage = CreateFillCoverage(ctx, MakePaintExtent(work), first, end,
                                             CurrentUserMatrix(), UsableInverseMatrix(), even_odd);
  work = IntersectRect(work, coverage->bounds);
  if (Empty(work)) return;
  PaintCoverage(work, *coverage, false);
}

void PageRenderer::StrokePath(PathPointPosition first, PathPointPosition end, bool emphasis) {
  // One subpath at a time, each inside its own checkpoint: memory stays bounded by the
  // largest subpath.
  PathPointPosition piece = first;
  for (PathPointPosition at = first; at != end;) {
    PathPointPosition next = at;
    ++next;
    if (next == end || IsMovePoint(*next)) {
      StrokePathPiece(piece, next, emphasis);
      piece = next;
    }
    at = next;
  }
}

void PageRenderer::StrokePathPiece(PathPointPosition first, PathPointPosition end,
                                   bool emphasis) {
  EngineContext& ctx = Context();
  ArenaCheckpoint checkpoint(TransientArena(ctx));
  IntRect work = IntersectRect(render_.painter->Extent().rect, render_.clip->Bounds());
  if (Empty(work)) return;
  PaintSource* coverage = CreateStrokeCoverage(ctx, MakePaintExtent(work), first, end,
                                                State().stroke, CurrentUserMatrix(),
                                                UsableInverseMatrix());
  work = IntersectRect(work, coverage->bounds);
  if (Empty(work)) return;
  PaintCoverage(work, *coverage, true, emphasis);
}

void PageRenderer::PaintCoverage(const IntRect& rect, PaintSource& coverage, bool stroke,
                                 bool emphasis) {
  KnockoutElement element(render_, *render_.painter, rect);
  if (!element.Active()) {
    PaintCoverageDirectly(rect, coverage, stroke, emphasis);
    return;
  }
  // In a knockout group the coverage is the element's shape: kept as bytes, it is both
  // painted through and used to combine the element with what lay there before.
  EngineContext& ctx = Context();
  auto* shape = TransientArena(ctx).New<ShapeMap>(ctx, rect);
  shape->Fill(ctx, coverage, render_.clip);
  PaintCoverageDirectly(rect, *shape->Source(ctx), stroke, emphasis);
  element.Finish(*shape);
}

void PageRenderer::PaintCoverageDirectly(const IntRect& rect, PaintSource& coverage,
                                         bool stroke, bool emphasis) {
  EngineContext& ctx = Context();
  GroupPainter& painter = *render_.painter;
  GraphicsState& s = State();
  const bool darken = emphasis && ranges_ != nullptr;
  PaintColor colour = MakePaintColor(ctx, s, *render_.colors, painter.Space(), stroke, darken);
  if (colour.pattern) {
    PaintPatternCoverage(rect, coverage, stroke, darken, colour);
    if (!colour.pattern) PaintSolidCoverage(rect, coverage, stroke, colour);
    return;
  }
  PaintSolidCoverage(rect, coverage, stroke, colour);
}

void PageRenderer::PaintSolidCoverage(const IntRect& rect, PaintSource& coverage, bool stroke,
                                      const PaintColor& colour) {
  EngineContext& ctx = Context();
  GroupPainter& painter = *render_.painter;
  GraphicsState& s = State();
  if (!colour.paints) return;
  const Fixed alpha = stroke ? s.stroke_alpha : s.fill_alpha;
  const PaintExtent extent = MakePaintExtent(rect);
  PaintSource* paint = CreateAlphaColorSource(ctx, extent, colour, alpha);
  const int32_t n = painter.Space().ComponentCount();
  PaintSource* fill = CreateMaskedPaintStage(
      ctx, extent, CreateArenaPixelBuffer(ctx, PixelLayout::InitColorOnly(n), extent), coverage,
      *paint);
  CompositePaintInto(ctx, painter, extent, *fill, s.blend_mode, render_.clip);
  AddPaintedArea(rect);
}

// --- Clips

void PageRenderer::ApplyPendingClip(ReplayCursor& cursor, bool visible, PathPointPosition first,
                                    PathPointPosition end, int32_t clip_rule) {
  EngineContext& ctx = Context();
  if (!StackNearLimit(ctx)) {
    ApplyClipAndReplay(cursor, visible, first, end, clip_rule);
    return;
  }
  ++clip_tasks_;
  RunOnAuxiliaryTask<ClipTask>(
      ctx, [](ClipTask&) {}, ClipTask::Arguments{this, &cursor, visible, first, end, clip_rule});
}

void PageRenderer::ApplyClipAndReplay(ReplayCursor& cursor, bool visible,
                                      PathPointPosition first, PathPointPosition end,
                                      int32_t clip_rule) {
  EngineContext& ctx = Context();
  // Each clip replays the rest of its range one level deeper: a page of clips nested past
  // the stack's reserve ends with runtime code 4 instead of overflowing it.
  CheckStackDepth(ctx);
  Arena& arena = TransientArena(ctx);
  ArenaCheckpoint checkpoint(arena);
  GraphicsState& state = State();
  GroupPainter& parent = *render_.painter;
  const IntRect painter_rect = parent.Extent().rect;
  ClipRegion* region = render_.clip;
  // The clip-only paths that follow join this clip: a run of W n draws in one clip level.
  FoldedClip folded(ctx, CurrentUserMatrix(), UsableInverseMatrix());
  const bool in_sink = sink_.position != -1 && first != end && first == sink_path_.begin();
  folded.FoldClipPath(visible, first, end, clip_rule, in_sink);
  ReplayClipPaths(*this, cursor, folded);
  ++clip_levels_;
  // A clip that is not a rectangle: its coverage, run into a mask once the content inside
  // it is drawn, over the part of `masked` that the content reached. Several such paths give
  // a mask made at once (`folded_mask`).
  PaintSource* coverage = nullptr;
  PaintSource* folded_mask = nullptr;
  IntRect masked;
  if (!folded.ClipsEverything() && folded.Rect()) {
    ClipRegion* rect_region = arena.New<ClipRegion>(ctx, arena, *folded.Rect());
    region = CombineClipRegions(ctx, arena, kClipIntersect, *render_.clip, *rect_region);
  }
  if (folded.ClipsEverything() ||
      (folded.PathCount() > 0 && Empty(IntersectRect(painter_rect, region->Bounds())))) {
    // Nothing of the paths can show: the rest of the range paints nothing.
    region = arena.New<ClipRegion>(ctx, arena, IntRect{});
  } else if (folded.PathCount() > 0) {
    const IntRect work = IntersectRect(painter_rect, region->Bounds());
    if (folded.PathCount() == 1) {
      coverage = CreatePathCoverage(ctx, MakePaintExtent(work), folded.PathBegin(0),
                                    folded.PathEnd(0), folded.Matrix(), folded.Inverse(),
                                    folded.PathEvenOdd(0));
      masked = IntersectRect(work, coverage->bounds);
    } else {
      folded_mask = folded.CreateMask(work, masked);
      coverage = folded_mask;
    }
    if (Empty(masked)) {
      region = arena.New<ClipRegion>(ctx, arena, IntRect{});
      coverage = nullptr;
    } else {
      // Nothing outside the mask's bounds can show: the region narrows to them too.
      ClipRegion* bounds_region = arena.New<ClipRegion>(ctx, arena, masked);
      region = CombineClipRegions(ctx, arena, kClipIntersect, *region, *bounds_region);
    }
  }
  IntRect work = IntersectRect(painter_rect, region->Bounds());
  // A soft-edged clip draws into a layer composed back through its mask, or straight into
  // the painter when that gives the same bytes. Clip layers are composed plainly: the
  // operators inside paint with their own alpha and blend mode already.
  GroupPainter* layer = &parent;
  std::optional<KnockoutElement> element;
  std::optional<InPlaceClip> in_place;
  if (coverage != nullptr && !Empty(work)) {
    // The in-place road reads one path's coverage band by band.
    if (folded_mask == nullptr && ClipMayDrawInPlace(parent, masked)) {
      in_place.emplace(ctx);
      const ClipCoverageMaker coverage_over = [&](const PaintExtent& band) {
        return CreatePathCoverage(ctx, band, folded.PathBegin(0), folded.PathEnd(0),
                                  folded.Matrix(), folded.Inverse(), folded.PathEvenOdd(0));
      };
      ClipRegion* inside = in_place->Begin(arena, parent, masked, coverage_over);
      region = CombineClipRegions(ctx, arena, kClipIntersect, *render_.clip, *inside);
    } else {
      element.emplace(render_, parent, work);
      layer = CreateGroupPainter(ctx, parent, MakePaintExtent(work), false, 0);
    }
  }
  // A clip layer in a knockout group is one too: its elements still knock each other out.
  const LayerTrack* parent_track = FindLayerTrack(render_, &parent);
  LayerTrackScope track(render_, parent, *layer,
                        parent_track != nullptr && parent_track->initial != nullptr);
  RenderTargetRestorer restorer(render_, state);
  render_.painter = layer;
  render_.clip = region;
  work = IntersectRect(work, layer->Extent().rect);
  state.SetDeviceClip(IntRectToFixed(work));
  if (in_place) {
    // Content drawn before an error stays drawn, as it does outside clips: the kept pixels
    // are made whole either way.
    const std::optional<ErrorRecord> error =
        TryRun(ctx, [&] { ReplayOperators(*cursor.range, *this, cursor); });
    restorer.Restore();
    in_place->Finish();
    // Finishing changed pixels along the clip's edge after the content reported them.
    AddPaintedArea(work);
    if (error) ThrowError(ctx, *error);
    return;
  }
  ReplayOperators(*cursor.range, *this, cursor);
  restorer.Restore();
  if (layer == &parent) return;
  // The layer is composed only where its content wrote (see ComposeGroupInto), so the mask
  // is needed only there; a knockout element's shape reads the mask over the whole layer.
  const bool whole = element && element->Active();
  const IntRect mask_rect = whole ? masked : IntersectRect(masked, layer->Written());
  PaintSource* mask =
      folded_mask != nullptr
          ? folded_mask
          : CreateCoverageMask(ctx, MakePaintExtent(mask_rect), *coverage, nullptr);
  ShapeMap* shape = nullptr;
  if (whole) shape = &element->LayerShape(track.Track(), mask, work);
  ComposeLayer(mask, parent, *layer, kFixedOne, 0);
  if (shape != nullptr) element->Finish(*shape);
}

bool PageRenderer::ClipMayDrawInPlace(const GroupPainter& parent, const IntRect& rect) {
  const GraphicsState& state = State();
  const int64_t pixels = (int64_t{rect.x1} - rect.x0) * (int64_t{rect.y1} - rect.y0);
  if (pixels < InPlaceClipMinimumPixels()) return false;
  if (render_.layers != nullptr || !InPlaceClip::Suits(parent)) return false;
  if (state.blend_mode >= kBlendMultiply && state.blend_mode <= kBlendExclusion) return false;
  const ContentScope* scope = state.resources;
  if (scope == nullptr) return true;
  const PdfValue* resources =
      scope->Resources() ? scope->Resources()->ValuePointer() : nullptr;
  if (scope != backdrop_scope_ || resources != backdrop_resources_) {
    backdrop_scope_ = scope;
    backdrop_resources_ = resources;
    // Content without resources of its own draws with the page's.
    const OptionalObject& own = scope->Resources();
    const OptionalObject& page = scope->PageResources();
    const bool same = own && page && own->ValuePointer() == page->ValuePointer();
    backdrop_read_ = (own && ResourcesMayReadBackdrop(own.Get())) ||
                     (page && !same && ResourcesMayReadBackdrop(page.Get()));
  }
  return !backdrop_read_;
}

void PageRenderer::ComposeLayer(PaintSource* mask, GroupPainter& parent, GroupPainter& layer,
                                Fixed alpha, int32_t blend_mode) {
  if (&parent == &layer) return;
  ComposeGroupInto(Context(), layer, parent, blend_mode, alpha, mask, render_.clip);
  AddPaintedArea(layer.Extent().rect);
}

// --- Forms and groups

void PageRenderer::RunForm(std::string_view name, const FixedMatrix& matrix,
                           const FixedRect& box) {
  // Ranges count content positions through forms as the capture that made them did, so a
  // form before a range still runs to keep the count; only past the last range may it go.
  if (ranges_ != nullptr && CurrentRange() == nullptr) return;
  // Memory that runs out under a form is mostly held by the forms open around the failure
  // (a chain of nested forms too deep for it): their unwinding gives it back, so the page
  // goes on after the form rather than stopping there.
  EngineContext& ctx = Context();
  const std::optional<ErrorRecord> error =
      TryRun(ctx, [&] { ContentConsumer::RunForm(name, matrix, box); });
  if (!error) return;
  if (!error->IsRuntime(kOutOfMemory)) ThrowError(ctx, *error);
  notifier_.Notify(kNoticeFormOutOfMemory);
}

void PageRenderer::RunList(DisplayList& list, const PdfObject* group, const FixedRect* box) {
  EngineContext& ctx = Context();
  Arena& arena = TransientArena(ctx);
  ArenaCheckpoint checkpoint(arena);
  GraphicsState& state = State();
  GroupPainter& parent = *render_.painter;
  ClipRegion* region = render_.clip;
  PaintSource* mask = nullptr;
  if (box != nullptr && ranges_ == nullptr) {
    const FixedRect normal{std::min(box->x0, box->x1), std::min(box->y0, box->y1),
                           std::max(box->x0, box->x1), std::max(box->y0, box->y1)};
    region = ClipToDeviceBox(ctx, arena, CurrentUserMatrix(), *render_.clip,
                             parent.Extent().rect, normal, mask);
  }
  IntRect extent = IntersectRect(parent.Extent().rect, region->Bounds());
  // A list whose box shows nothing is not run: it could only paint outside the clip.
  if (Empty(extent)) return;
  // Made before the layer, so that a layer in a knockout group starts from its initial
  // backdrop.
  KnockoutElement element(render_, parent, extent);
  const bool knockout = group != nullptr && group->GetBoolOr("K", false);
  GroupPainter* layer = CreateTransparencyGroupPainter(
      ctx, *render_.colors, group, list.Scope().Resources(), parent, mask, state.fill_alpha,
      state.blend_mode, extent);
  // A rotated box without a group still needs its mask, a knockout group its own buffer,
  // and a group inside a knockout group its own shape: plain layers.
  if (layer == &parent && (mask != nullptr || knockout || (group && element.Active()))) {
    layer = CreateGroupPainter(ctx, parent, MakePaintExtent(extent), false, 0);
  }
  if (layer == &parent) element.Cancel();
  LayerTrackScope track(render_, parent, *layer, knockout);
  const Fixed alpha = state.fill_alpha;
  const int32_t blend = state.blend_mode;
  RenderTargetRestorer restorer(render_, state);
  render_.painter = layer;
  render_.clip = region;
  GraphicsState* run_state = &state;
  if (layer != &parent) {
    // The group's own content is drawn plainly: alpha and blend mode apply when the layer is
    // composed.
    run_state = arena.New<GraphicsState>(state);
    run_state->blend_mode = 0;
    run_state->fill_alpha = kFixedOne;
    run_state->stroke_alpha = kFixedOne;
  }
  extent = IntersectRect(extent, layer->Extent().rect);
  {
    FormStateRestorer swap(*this, run_state, &BaseMatrix());
    State().SetDeviceClip(IntRectToFixed(extent));
    RunContentStream(list, *this);
  }
  restorer.Restore();
  if (layer != &parent) {
    ShapeMap* shape = element.Active() ? &element.LayerShape(track.Track(), mask, extent) : nullptr;
    ComposeLayer(mask, parent, *layer, alpha, blend);
    if (shape != nullptr) element.Finish(*shape);
  }
  ReportPaintProgress();
}

// --- XObjects and inline images

namespace {

// Images are drawn through the state's device matrix: within a range, that is the range's
// matrix between the user space and the base for as long as the image draws.
class RangeDeviceMatrix {
 public:
  RangeDeviceMatrix(GraphicsState& state, const FixedMatrix& matrix, bool in_range)
      : state_(state), saved_(state.device_matrix) {
    if (in_range) state_.device_matrix = matrix;
  }
  RangeDeviceMatrix(const RangeDeviceMatrix&) = delete;
  RangeDeviceMatrix& operator=(const RangeDeviceMatrix&) = delete;
  ~RangeDeviceMatrix() { state_.device_matrix = saved_; }

 private:
  GraphicsState& state_;
  FixedMatrix saved_;
};

}  // namespace

void PageRenderer::DrawXObject(std::string_view name) {
  if (IsOutsideCurrentRange()) return;
  EngineContext& ctx = Context();
  GraphicsState& s = State();
  const RangeDeviceMatrix placed(s, CurrentUserMatrix(), CurrentRange() != nullptr);
  if (s.resources == nullptr) ThrowRuntimeError(ctx, kMalformed);
  const PdfObject image =
      LookupResourceDictionary(ctx, *s.resources, "XObject", name);
  // An image in an optional-content group that the default view hides is not drawn.
  if (IsOptionalContentHidden(image.GetUnresolved("OC"))) return;
  const std::optional<PdfReference> reference = XObjectReference(*s.resources, name);
  const StencilPainter stencil = [this](const IntRect& rect, PaintSource& coverage) {
    PaintCoverage(rect, coverage, false);
  };
  IntRect painted;
  bool drawn_in_part = false;
  // An image the engine cannot decode (an unknown filter) or whose dictionary or data is
  // malformed is skipped, as other readers skip it: the page goes on.
  const std::optional<ErrorRecord> error = TryRun(ctx, [&] {
    painted = DrawImageXObject(ctx, render_, s, image, s.resources->Resources(), stencil,
                               reference, &drawn_in_part);
  });
  if (error) {
    if (!error->IsRuntime(kUnsupported) && !error->IsRuntime(kMalformed)) {
      ThrowError(ctx, *error);
    }
    notifier_.Notify(kNoticeImage);
  } else if (drawn_in_part) {
    notifier_.Notify(kNoticeImageInPart);
  }
  if (!Empty(painted)) AddPaintedArea(painted);
  ReportPaintProgress();
}

void PageRenderer::DrawInlineImage(const RecordedOperator& image) {
  if (IsOutsideCurrentRange() || image.Kind() != kRecordedInlineImage) return;
  if (static_cast<const InlineImageOp&>(image).skip) {
    notifier_.Notify(kNoticeImage);
    return;
  }
  GraphicsState& s = State();
  const RangeDeviceMatrix placed(s, CurrentUserMatrix(), CurrentRange() != nullptr);
  if (s.resources == nullptr) ThrowRuntimeError(Context(), kMalformed);
  const StencilPainter stencil = [this](const IntRect& rect, PaintSource& coverage) {
    PaintCoverage(rect, coverage, false);
  };
  const auto& inline_image = static_cast<const InlineImageOp&>(image);
  const IntRect painted = DrawRecordedInlineImage(Context(), render_, s, inline_image,
                                                  s.resources->Resources(), stencil);
  if (inline_image.in_part) notifier_.Notify(kNoticeImageInPart);
  if (!Empty(painted)) AddPaintedArea(painted);
}

// --- Progress

void PageRenderer::ReportPaintedArea(const IntRect& /*area*/) {}

void PageRenderer::AddPaintedArea(const IntRect& rect) {
  const IntRect inside = IntersectRect(rect, render_.clip->Bounds());
  if (Empty(inside)) return;
  pending_area_ = Empty(pending_area_) ? inside : UnionRect(pending_area_, inside);
}

void PageRenderer::ReportPaintProgress() {
  ReportPaintedArea(pending_area_);
  pending_area_ = IntRect{};
  Context().Scheduler().ChargeWorkBudget(kPaintUnits);
}

}  // namespace scryva
