#pragma once
// The operations that put a paint through a coverage or mask entry: chosen once per pair of
// entries when a masked paint stage is built, so that each run of the coverage picks its
// operation without testing a pixel.

#include "raster/composite_stage.h"

namespace scryva {

class Arena;

// The paint entry through a coverage entry of per-pixel values (neither the zero nor the
// opaque plane): every plane of the paint times the coverage's shape. Layouts met on every
// fill take loops of their own: a one-byte mask row times a constant, and a constant paint
// into a 4-byte row (alpha at byte 3, colour at bytes 2, 1, 0); any other layout the
// generic multiply stage. The stage writes the table's current entry.
StageHandler* CreateCoverageCompositeStage(Arena& arena, EntryTable& table,
                                           const PlaneTriple& coverage,
                                           const PlaneTriple& paint);

// The operation for one (coverage entry, paint entry) pair: a coverage shape reading the
// opaque plane forwards the paint, one reading the zero plane forwards `empty` (three zero
// planes), any other the coverage composite stage.
StageHandler* SelectMaskedPaintOp(Arena& arena, EntryTable& table, const PlaneTriple& coverage,
                                  const PlaneTriple& paint, const PlaneTriple& empty);

}  // namespace scryva
