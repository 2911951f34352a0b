#pragma once
// Clip masks held as one byte per pixel: a coverage source run once into a buffer, so that the
// mask can be read at any column (as the masking stages want) and multiplied by further clips.

#include "raster/paint_extent.h"
#include "raster/paint_source.h"

namespace scryva {

class EngineContext;

// A one-entry, direct source over a one-byte buffer on the current task's transient arena that
// holds `coverage` over the extent (times `previous`, itself such a mask over the same extent,
// when given); zero outside the coverage. Its bytes exist only over the extent, and its bounds
// say so: a reader must keep to them (or to a clip no larger), since the masking stages read
// the buffer at whatever columns they are given.
PaintSource* CreateCoverageMask(EngineContext& ctx, const PaintExtent& extent,
                                PaintSource& coverage, PaintSource* previous);

}  // namespace scryva
