#include "raster/paint_source.h"

#include "runtime/arena.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"

namespace scryva {

void PaintSource::InitBase(int32_t count, PlaneTriple* list, const IntRect& source_bounds,
                           uint32_t source_flags) {
  collector = nullptr;
  entry_count = count;
  entries = list;
  bounds = source_bounds;
  flags = source_flags;
  shape_full = count == 1 && ReadsOpaquePlane(list[0].shape);
  alpha_opaque = count == 1 && ReadsOpaquePlane(list[0].alpha);
  run_kind = kRunEmpty;
}

void InputCollector::AddCursor(PlaneCursor* cursor) {
  if (cursor == nullptr || cursor->steps->row_stride == 0) return;
  cursors_.PushBack(cursor);
}

void InputCollector::AddSource(PaintSource* source) {
  if (source == nullptr || (source->flags & kSourceRowFree) != 0) return;
  sources_.PushBack(source);
}

void InputCollector::SetRow(int32_t y) {
  for (PlaneCursor* cursor : cursors_) cursor->row = CursorRowAddress(*cursor, y);
  for (PaintSource* source : sources_) source->SetRow(y);
}

void InputCollector::NextRow() {
  for (PlaneCursor* cursor : cursors_) cursor->row += cursor->steps->row_stride;
  for (PaintSource* source : sources_) source->NextRow();
}

PlanarSource::PlanarSource(Arena& arena, const PaintExtent& /*extent*/,
                           const PlaneDescriptor* shape, const PlaneDescriptor* alpha,
                           const PlaneDescriptor* color) {
  triple_.shape = MakePlaneCursorOnArena(arena, shape);
  triple_.alpha = MakePlaneCursorOnArena(arena, alpha);
  triple_.color = MakePlaneCursorOnArena(arena, color);
  InitBase(1, &triple_, kUnboundedIntRect, kSourceDirect | kSourceRowFree);
}

void PlanarSource::CollectInputs(InputCollector& target) {
  target.AddCursor(triple_.shape);
  target.AddCursor(triple_.alpha);
  target.AddCursor(triple_.color);
}

PlanarSource* CreatePlanarSource(EngineContext& ctx, const PaintExtent& extent,
                                 const PlaneDescriptor* shape, const PlaneDescriptor* alpha,
                                 const PlaneDescriptor* color) {
  Arena& arena = ctx.CurrentTask().TransientArena();
  return arena.New<PlanarSource>(arena, extent, shape, alpha, color);
}

PlanarSource* CreateOpaqueSource(EngineContext& ctx, const PaintExtent& extent) {
  const PlaneDescriptor opaque = OpaquePlane();
  return CreatePlanarSource(ctx, extent, &opaque, &opaque, nullptr);
}

}  // namespace scryva
