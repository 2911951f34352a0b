#pragma once
// The geometry of a text range on one page: an edge (a caret line) where the range starts, a
// quadrilateral over each stretch of selected glyphs, and an edge where it ends. The view
// fills the quads to outline the document's highlight; the edges and directions place carets.

#include "raster/packed_path.h"
#include "runtime/fixed_point.h"

namespace scryva {

class EngineContext;

struct SelectionPath {
  explicit SelectionPath(EngineContext& ctx);
  SelectionPath(const SelectionPath&) = delete;
  SelectionPath& operator=(const SelectionPath&) = delete;

  bool HasQuads() const { return quads_begin != quads_end; }

  // Device points, 10 to a block. The three parts follow each other: each begins where the
  // previous one ends.
  PackedPath points;
  PackedPath::Iterator start_begin;
  PackedPath::Iterator start_end;
  PackedPath::Iterator quads_begin;
  PackedPath::Iterator quads_end;
  PackedPath::Iterator end_begin;
  PackedPath::Iterator end_end;
  // From the first glyph's origin to the last glyph's end of the run where the range starts
  // and of the run where it ends.
  FixedPoint start_direction;
  FixedPoint end_direction;
};

}  // namespace scryva
