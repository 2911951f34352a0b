#pragma once
// The innermost loop of compositing without blending: a source's runs copied into a
// destination triple by one span painter per entry of the source, chosen once from the
// planes' layouts; and the row loop that drives a finished source into target planes.

#include <cstdint>

#include "raster/paint_extent.h"
#include "raster/paint_source.h"
#include "raster/plane_records.h"

namespace scryva {

class ClipRegion;
class EngineContext;

// Layout predicates on plane steps and cursors.
bool HasStepLayout(const PlaneSteps& steps, int32_t offset, int32_t step, int32_t channels,
                   int32_t pixel_step);
bool IsBgrx(const PlaneSteps& steps);
bool IsConstantBgr(const PlaneSteps& steps);
bool IsZeroOrAbsent(const PlaneCursor* cursor);
bool IsOpaqueOrAbsent(const PlaneCursor* cursor);
// Alpha at byte 3 and colour at bytes 2, 1, 0 of 4-byte pixels of one buffer.
bool IsBgraPixel(const PlaneTriple& triple);
// No shape plane and IsBgraPixel: the page buffer.
bool IsBgraDestination(const PlaneTriple& triple);
// The source entry already writes into the destination's planes.
bool SameTriplePlanes(const PlaneTriple& destination, const PlaneTriple& entry);

// One painter per entry of a source; its Run paints the source's run into the destination.
// The copy chooser takes 4-byte fast paths (the destination must be IsBgraDestination); the
// generic chooser serves any destination.
class SpanPainterSet final : public PaintSource {
 public:
  SpanPainterSet(EngineContext& ctx, const PlaneTriple& destination, PaintSource& source,
                 const ClipRegion* clip, bool copy_chooser);

  void SetRow(int32_t y) override;
  void NextRow() override;
  int32_t Run(int32_t x, int32_t limit) override;
  void CollectInputs(InputCollector&) override {}
  void Release() override {}

  struct Painter;

 private:
  PaintSource& source_;
  ClipRegion* clip_;
  int32_t row_ = 0;
  Painter** painters_ = nullptr;
};

// The painter set of one paint operation, on the current task's transient arena: the copy
// chooser's 4-byte fast paths when the destination is the page buffer's layout
// (IsBgraDestination), the generic chooser for any other destination.
SpanPainterSet* CreateSpanPainterSet(EngineContext& ctx, const PaintExtent& extent,
                                     const PlaneTriple& destination, PaintSource& source,
                                     const ClipRegion* clip);

// Composites `source` into the destination planes over the extent's rectangle (and inside
// the clip when one is given): the source's inputs and the destination cursors are moved row
// by row, and the source's collection is released when the loop ends or unwinds.
void CompositeThroughStages(EngineContext& ctx, const PaintExtent& extent, PaintSource& source,
                            const ClipRegion* clip, const PlaneTriple& destination);
// The same without a clip.
void CompositeOverExtent(EngineContext& ctx, const PaintExtent& extent, PaintSource& source,
                         const PlaneTriple& destination);

// Runs a source over a rectangle, row by row (its own SetRow and NextRow only).
void DrainSourceOverRect(const IntRect& rect, PaintSource& source);

}  // namespace scryva
