#pragma once
// The per-row producer interface through which every pixel of the rasteriser flows.

#include <cstdint>

#include "runtime/fixed_rect.h"
#include "runtime/heap_vector.h"
#include "raster/paint_extent.h"
#include "raster/plane_records.h"

namespace scryva {

class EngineContext;
class InputCollector;

// What the last run of a source holds; the entry used for a run is the one at its kind.
enum RunKind : int32_t {
  kRunEmpty = 0,   // coverage 0
  kRunFull = 1,    // full coverage
  kRunValues = 2,  // per-pixel values in the planes of entry 2
};

// Entry 0 may be read at any column without calling Run (Run returns its limit, kind 0).
inline constexpr uint32_t kSourceDirect = 1;
// SetRow and NextRow do nothing; the source is never registered for row calls.
inline constexpr uint32_t kSourceRowFree = 2;

// A producer of scanline runs. A consumer positions it with SetRow, then NextRow for each
// following row (rows only increase), and calls Run with increasing x inside a row; each run
// [x, end) has one kind, and for kind 2 its values are in entry 2's planes before Run returns.
// Sources live on a transient arena and go with its checkpoint.
class PaintSource {
 public:
  PaintSource() = default;
  PaintSource(const PaintSource&) = delete;
  PaintSource& operator=(const PaintSource&) = delete;
  virtual ~PaintSource() = default;

  virtual void SetRow(int32_t y) = 0;
  virtual void NextRow() = 0;
  // x < end <= limit.
  virtual int32_t Run(int32_t x, int32_t limit) = 0;
  // Appends the cursors that move with the row and, unless row-free, the source itself.
  virtual void CollectInputs(InputCollector& collector) = 0;
  // Ends a collection.
  virtual void Release() = 0;

  // The collector that holds this source's inputs; null when not collected. A consumer sets
  // it before CollectInputs, so a source reached twice is collected once.
  InputCollector* collector = nullptr;
  int32_t entry_count = 0;
  PlaneTriple* entries = nullptr;
  // Where the source may have non-empty runs.
  IntRect bounds;
  uint32_t flags = 0;
  // One entry whose shape (alpha) reads the opaque plane.
  bool shape_full = false;
  bool alpha_opaque = false;
  int32_t run_kind = kRunEmpty;

 protected:
  void InitBase(int32_t count, PlaneTriple* list, const IntRect& source_bounds,
                uint32_t source_flags);
};

// What a consuming row loop moves per row: cursors with a row stride, and sources that need
// row calls.
class InputCollector {
 public:
  explicit InputCollector(EngineContext& ctx) : cursors_(ctx), sources_(ctx) {}

  // Ignored for a null cursor or one that does not move with the row.
  void AddCursor(PlaneCursor* cursor);
  // Ignored for row-free sources.
  void AddSource(PaintSource* source);

  // Sets every cursor to row y and every source to row y.
  void SetRow(int32_t y);
  void NextRow();

  size_t CursorCount() const { return cursors_.Size(); }
  size_t SourceCount() const { return sources_.Size(); }

 private:
  HeapVector<PlaneCursor*> cursors_;
  HeapVector<PaintSource*> sources_;
};

// A source over one triple of planes: values are read straight from the planes.
class PlanarSource : public PaintSource {
 public:
  // Cursors on the arena over the three descriptors (each may be null).
  PlanarSource(Arena& arena, const PaintExtent& extent, const PlaneDescriptor* shape,
               const PlaneDescriptor* alpha, const PlaneDescriptor* color);

  void SetRow(int32_t) override {}
  void NextRow() override {}
  int32_t Run(int32_t, int32_t limit) override { return limit; }
  void CollectInputs(InputCollector& collector) override;
  void Release() override {}

 private:
  PlaneTriple triple_;
};

// On the current task's transient arena.
PlanarSource* CreatePlanarSource(EngineContext& ctx, const PaintExtent& extent,
                                 const PlaneDescriptor* shape, const PlaneDescriptor* alpha,
                                 const PlaneDescriptor* color);
// Full coverage, opaque, no colour.
PlanarSource* CreateOpaqueSource(EngineContext& ctx, const PaintExtent& extent);

}  // namespace scryva
