#include "raster/group_painter.h"

#include <algorithm>

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/engine_error.h"
#include "runtime/task.h"
#include "raster/blend_formulas.h"
#include "raster/clip_region.h"
#include "raster/constant_sources.h"
#include "raster/group_result_source.h"
#include "raster/region_switch_source.h"
#include "raster/span_painter.h"
#include "raster/stage_assembly.h"

namespace scryva {

namespace {

Arena& RenderArena(EngineContext& ctx) { return ctx.CurrentTask().TransientArena(); }

IntRect Intersect(const IntRect& a, const IntRect& b) {
  IntRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
            std::min(a.y1, b.y1)};
  if (r.x1 < r.x0) r.x1 = r.x0;
  if (r.y1 < r.y0) r.y1 = r.y0;
  return r;
}

bool Contains(const IntRect& outer, const IntRect& inner) {
  if (inner.x0 >= inner.x1 || inner.y0 >= inner.y1) return true;
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

const PlaneDescriptor* OrNull(const PlaneDescriptor& d, bool present) {
  return present ? &d : nullptr;
}

bool IsBlend(int32_t mode) { return BlendFunctionFor(mode, false) != nullptr; }

}  // namespace

UniformBackdrop::UniformBackdrop(EngineContext& ctx, ColorSpace& space)
    : ctx_(ctx), space_(ctx, &space), pixel_(RenderArena(ctx)), zero_(ZeroPlane()) {
  const int32_t n = space.ComponentCount();
  pixel_.Allocate(ctx, kUnboundedIntRect, InitPlaneFormat(n, true, true), true);
  const uint8_t white = FixedToByte(space.IsSubtractive() ? 0 : kFixedOne);
  const PlaneSteps& steps = pixel_.Steps();
  for (int32_t k = 0; k < std::max(n, 1); ++k) {
    pixel_.Data()[steps.first_offset + k * steps.component_step] = white;
  }
  color_ = pixel_.Descriptor();
}

PaintSource* UniformBackdrop::MakeRegionSource(const PaintExtent& extent, ColorSpace& wanted) {
  PaintSource* own = CreatePlanarSource(ctx_, extent, nullptr, &zero_, &color_);
  return ConvertSourceColorSpace(ctx_, extent, *own, *space_, wanted);
}

PaintSource* UniformBackdrop::MakeCompositeSource(const PaintExtent& extent, ColorSpace& wanted,
                                                  bool /*colour_only*/) {
  return MakeRegionSource(extent, wanted);
}

PlanarSourceFactory::PlanarSourceFactory(EngineContext& ctx, ColorSpace& space)
    : ctx_(ctx), space_(ctx, &space), zero_(ZeroPlane()) {}

PaintSource* PlanarSourceFactory::MakeCompositeSource(const PaintExtent& extent, ColorSpace&,
                                                      bool) {
  return CreatePlanarSource(ctx_, extent, &zero_, &zero_, &zero_);
}

PaintSource* PlanarSourceFactory::MakeRegionSource(const PaintExtent& extent, ColorSpace&) {
  return CreatePlanarSource(ctx_, extent, &zero_, &zero_, &zero_);
}

GroupPainter::GroupPainter(EngineContext& ctx, const PaintExtent& extent, PixelBuffer& buffer,
                           ColorSpace& space, Backdrop& backdrop, bool isolated,
                           bool /*knockout*/)
    : ctx_(ctx),
      space_(ctx, &space),
      isolated_(isolated),
      extent_(extent),
      layout_(buffer.Layout()),
      buffer_(buffer),
      backdrop_(backdrop) {
  if (buffer.ShapePlane() != nullptr) read_shape_ = *buffer.ShapePlane();
  if (buffer.AlphaPlane() != nullptr) read_alpha_ = *buffer.AlphaPlane();
  if (buffer.ColorPlane() != nullptr) read_color_ = *buffer.ColorPlane();
  has_shape_ = buffer.ShapePlane() != nullptr;
  has_alpha_ = buffer.AlphaPlane() != nullptr;
  has_color_ = buffer.ColorPlane() != nullptr;
  PaintBackdrop();
}

void GroupPainter::PaintBackdrop() {
  PaintSource* start = backdrop_.MakeCompositeSource(extent_, *space_, true);
  CompositeOverExtent(ctx_, extent_, *start, TargetCursors());
}

void GroupPainter::NoteWritten(const IntRect& rect) {
  const IntRect inside = Intersect(extent_.rect, rect);
  if (inside.x0 >= inside.x1 || inside.y0 >= inside.y1) return;
  if (written_.x0 >= written_.x1 || written_.y0 >= written_.y1) {
    written_ = inside;
    return;
  }
  written_ = {std::min(written_.x0, inside.x0), std::min(written_.y0, inside.y0),
              std::max(written_.x1, inside.x1), std::max(written_.y1, inside.y1)};
}

PlaneTriple GroupPainter::TargetCursors() {
  return {MakePlaneCursor(ctx_, buffer_.StoredShape()),
          MakePlaneCursor(ctx_, buffer_.StoredAlpha()),
          MakePlaneCursor(ctx_, buffer_.StoredColor())};
}

PaintSource* GroupPainter::ResultSource(const PaintExtent& extent) {
  return CreateGroupResultSource(ctx_, *this, extent);
}

PaintSource* GroupPainter::MakeCompositeSource(const PaintExtent& extent, ColorSpace& wanted,
                                               bool colour_only) {
  if (colour_only) {
    const PlaneDescriptor zero = ZeroPlane();
    PaintSource* own =
        CreatePlanarSource(ctx_, extent, &zero, &zero, OrNull(read_color_, has_color_));
    return ConvertSourceColorSpace(ctx_, extent, *own, *space_, wanted);
  }
  PaintSource* below = backdrop_.MakeCompositeSource(extent, wanted, isolated_);
  PaintSource* own = ConvertSourceColorSpace(ctx_, extent, *ResultSource(extent), *space_, wanted);
  const PixelLayout layout(wanted.ComponentCount(), layout_.shape_mode, layout_.alpha_mode,
                           layout_.has_color, false, true);
  const PlaneTriple row = CreateArenaPixelBuffer(ctx_, layout, extent);
  return CreatePairStage(ctx_, StageKind::kAlphaUnion, extent, row, *below, *own);
}

PaintSource* GroupPainter::MakeRegionSource(const PaintExtent& extent, ColorSpace& wanted) {
  const PaintExtent inside = MakePaintExtent(Intersect(extent_.rect, extent.rect));
  PaintSource* own = ConvertSourceColorSpace(ctx_, inside, *ResultSource(inside), *space_, wanted);
  if (Contains(extent_.rect, extent.rect)) return own;
  // Outside its own extent the painter shows what lies under it.
  PaintSource* outer = backdrop_.MakeRegionSource(extent, wanted);
  Arena& arena = RenderArena(ctx_);
  return arena.New<RegionSwitchSource>(arena, *outer, *own, extent_.rect);
}

PaintSource* GroupPainter::CompositeResult(const PaintExtent& extent) {
  PaintSource* below = backdrop_.MakeCompositeSource(extent, *space_, isolated_);
  PaintSource* result = ResultSource(extent);
  const PlaneTriple row = CreateArenaPixelBuffer(ctx_, layout_, extent);
  return CreatePairStage(ctx_, StageKind::kBackdropRemoval, extent, row, *below, *result);
}

GroupPainter* CreatePageGroupPainter(EngineContext& ctx, const PaintExtent& extent,
                                     ColorSpace& space) {
  Arena& arena = RenderArena(ctx);
  const PixelLayout layout = PixelLayout::InitColorOnly(space.ComponentCount());
  UniformBackdrop* white = arena.New<UniformBackdrop>(ctx, space);
  const IntRect rect{extent.column_x0, extent.rect.y0, extent.column_x1, extent.rect.y1};
  PixelBuffer* buffer = arena.New<PixelBuffer>(ctx, arena, rect, layout, false);
  return arena.New<GroupPainter>(ctx, extent, *buffer, space, *white, true, false);
}

GroupPainter* CreateGroupPainter(EngineContext& ctx, GroupPainter& parent,
                                 const PaintExtent& extent, bool isolated, int32_t blend_mode,
                                 ColorSpace* space) {
  ColorSpace& group_space = space != nullptr ? *space : parent.Space();
  Arena& arena = RenderArena(ctx);
  const PaintExtent inside = MakePaintExtent(Intersect(parent.Extent().rect, extent.rect));
  const PixelLayout& p = parent.Layout();
  int32_t alpha_mode = p.alpha_mode;
  if (alpha_mode == 0 && p.has_color && (isolated || IsBlend(blend_mode))) alpha_mode = 3;
  const int32_t channels = p.has_color ? group_space.ComponentCount() : -1;
  const PixelLayout layout(channels, p.shape_mode, alpha_mode, p.has_color, false, false);
  PixelBuffer* buffer = arena.New<PixelBuffer>(ctx, arena, inside.rect, layout, false);
  return arena.New<GroupPainter>(ctx, inside, *buffer, group_space, parent, isolated, false);
}

void CompositePaintInto(EngineContext& ctx, GroupPainter& painter, const PaintExtent& extent,
                        PaintSource& paint, int32_t blend_mode, const ClipRegion* clip) {
  const PaintExtent inside = MakePaintExtent(Intersect(painter.Extent().rect, extent.rect));
  if (inside.rect.x0 >= inside.rect.x1 || inside.rect.y0 >= inside.rect.y1) return;
  const int32_t n = painter.Space().ComponentCount();
  PaintSource* source = &paint;
  if (IsBlend(blend_mode)) {
    PaintSource* backdrop = painter.CompositeResult(inside);
    const PlaneTriple row = CreateArenaPixelBuffer(ctx, PixelLayout::InitColorOnly(n), inside);
    source = CreateBlendStage(ctx, inside, blend_mode, painter.Space().IsSubtractive(), row,
                              *backdrop, paint);
  }
  PaintSource* under = painter.ResultSource(inside);
  // Into the painter's own pixels when they are 4-byte pixels without shape: Normal reads
  // each pixel before writing it, and the copy from a row buffer is saved.
  PlaneTriple row = painter.TargetCursors();
  if (!IsBgraDestination(row)) row = CreateArenaPixelBuffer(ctx, painter.Layout(), inside);
  PaintSource* over = CreateNormalCompositeStage(ctx, inside, row, *under, *source);
  painter.NoteWritten(inside.rect);
  CompositeThroughStages(ctx, inside, *over, clip, painter.TargetCursors());
}

void ComposeGroupInto(EngineContext& ctx, GroupPainter& group, GroupPainter& parent,
                      int32_t blend_mode, Fixed constant_alpha, PaintSource* mask,
                      const ClipRegion* clip) {
  ColorSpace& space = parent.Space();
  // Where nothing was written into the group, a Normal composition in the parent's space
  // unites zero shape and alpha with the parent's and keeps the parent's colour (which the
  // group holds from its start), and every lerp towards that same pixel gives it back: the
  // parent's bytes stay as they are, so only what was written is composed. A page of many
  // page-sized clips around a little text each composes the text alone.
  const bool plain = !IsBlend(blend_mode) && &group.Space() == &space && group.LiesOn(parent);
  const PaintExtent extent =
      plain ? MakePaintExtent(Intersect(group.Extent().rect, group.Written())) : group.Extent();
  if (extent.rect.x0 >= extent.rect.x1 || extent.rect.y0 >= extent.rect.y1) return;
  const int32_t n = space.ComponentCount();
  PaintSource* drawn = group.MakeRegionSource(extent, space);
  PaintSource* under = parent.ResultSource(extent);
  if (IsBlend(blend_mode) || &group.Space() != &space) {
    // The group's own premultiplied colour, blended, laid back over the parent's colour.
    PaintSource* colour = parent.MakeCompositeSource(extent, space, true);
    const PixelLayout rows = PixelLayout::InitColorOnly(n);
    PaintSource* own = CreatePairStage(ctx, StageKind::kBackdropRemoval, extent,
                                       CreateArenaPixelBuffer(ctx, rows, extent), *colour, *drawn);
    if (IsBlend(blend_mode)) {
      own = CreateBlendStage(ctx, extent, blend_mode, space.IsSubtractive(),
                             CreateArenaPixelBuffer(ctx, rows, extent),
                             *parent.CompositeResult(extent), *own);
    }
    drawn = CreatePairStage(ctx, StageKind::kSourceOverColour, extent,
                            CreateArenaPixelBuffer(ctx, rows, extent), *colour, *own);
  }
  PaintSource* composed =
      CreatePairStage(ctx, StageKind::kShapeAlphaUnion, extent,
                      CreateArenaPixelBuffer(ctx, parent.Layout(), extent), *under, *drawn);
  if (constant_alpha < kFixedOne) {
    PaintSource* opacity = CreateConstantByteSource(ctx, extent, constant_alpha);
    composed = WrapSourceUnlessConstant(ctx, extent,
                                        CreateArenaPixelBuffer(ctx, parent.Layout(), extent),
                                        *opacity, *under, *composed);
  }
  if (mask != nullptr) {
    composed = WrapSourceUnlessConstant(ctx, extent,
                                        CreateArenaPixelBuffer(ctx, parent.Layout(), extent),
                                        *mask, *under, *composed);
  }
  parent.NoteWritten(extent.rect);
  CompositeThroughStages(ctx, extent, *composed, clip, parent.TargetCursors());
}

}  // namespace scryva
