#include "content/render/knockout_group.h"

#include <algorithm>

#include "content/render/render_context.h"
#include "raster/group_painter.h"
#include "raster/knockout_planes.h"
#include "raster/paint_source.h"
#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/work_budget.h"

namespace scryva {

namespace {

Arena& KnockoutArena(EngineContext& ctx) { return ctx.CurrentTask().TransientArena(); }

// Every element of a knockout group saves, restores and knocks out the pixels of its whole
// rectangle: a large group of many elements holds the user interface up unless each is
// charged by its pixels (about 125,000 to a work budget).
constexpr int64_t kKnockoutUnitsPerPixel = 8;
constexpr int64_t kLargestChargedArea = int64_t{1} << 27;

}  // namespace

LayerTrack* FindLayerTrack(const RenderContext& render, const GroupPainter* painter) {
  for (LayerTrack* t = render.layers; t != nullptr; t = t->outer) {
    if (t->painter == painter) return t;
  }
  return nullptr;
}

LayerTrackScope::LayerTrackScope(RenderContext& render, GroupPainter& parent,
                                 GroupPainter& layer, bool knockout)
    : render_(render), previous_(render.layers) {
  if (&layer == &parent) return;
  const bool parent_tracked = FindLayerTrack(render, &parent) != nullptr;
  if (!knockout && !parent_tracked) return;
  EngineContext& ctx = render.ctx;
  Arena& arena = KnockoutArena(ctx);
  track_ = arena.New<LayerTrack>();
  track_->painter = &layer;
  // The layer's buffer holds its initial backdrop right after it was made.
  if (knockout) {
    track_->initial = arena.New<PixelSnapshot>(ctx, layer.Buffer(), layer.Extent().rect);
  }
  if (parent_tracked) track_->shape = arena.New<ShapeMap>(ctx, layer.Extent().rect);
  track_->outer = render.layers;
  render.layers = track_;
}

LayerTrackScope::~LayerTrackScope() { render_.layers = previous_; }

KnockoutElement::KnockoutElement(RenderContext& render, GroupPainter& painter,
                                 const IntRect& rect)
    : render_(render),
      painter_(painter),
      rect_(IntersectRect(rect, painter.Extent().rect)),
      track_(FindLayerTrack(render, &painter)) {
  if (track_ == nullptr || track_->initial == nullptr) return;
  before_ = KnockoutArena(render.ctx).New<PixelSnapshot>(render.ctx, painter.Buffer(), rect_);
  // The element's rectangle is rewritten in place from here on.
  painter.NoteWritten(rect_);
  track_->initial->RestoreInto(painter.Buffer(), rect_);
}

void KnockoutElement::Cancel() {
  if (before_ != nullptr) before_->RestoreInto(painter_.Buffer(), rect_);
  track_ = nullptr;
  before_ = nullptr;
}

void KnockoutElement::Finish(const ShapeMap& shape) {
  if (track_ == nullptr) return;
  if (before_ != nullptr) {
    KnockOutElement(painter_.Buffer(), rect_, *track_->initial, *before_, shape);
    const int64_t area = int64_t{rect_.x1 - rect_.x0} * (rect_.y1 - rect_.y0);
    ChargeWorkBudget(render_.ctx, static_cast<int32_t>(std::min(area, kLargestChargedArea) *
                                                       kKnockoutUnitsPerPixel));
  }
  if (track_->shape != nullptr) track_->shape->Unite(shape);
}

ShapeMap& KnockoutElement::LayerShape(const LayerTrack* layer, PaintSource* mask,
                                      const IntRect& rect) {
  EngineContext& ctx = render_.ctx;
  auto* shape = KnockoutArena(ctx).New<ShapeMap>(ctx, IntersectRect(rect, rect_));
  const PaintExtent extent = MakePaintExtent(shape->Rect());
  PaintSource* coverage = mask != nullptr ? mask : CreateOpaqueSource(ctx, extent);
  shape->Fill(ctx, *coverage, render_.clip);
  if (layer != nullptr && layer->shape != nullptr) shape->Multiply(*layer->shape);
  return *shape;
}

}  // namespace scryva
