#pragma once
// Cursors that a row loop moves: made on the render arena and handed to the loop's collector
// in one step, so that no cursor over a moving plane is ever left behind at an old row.

#include "raster/paint_source.h"
#include "raster/plane_records.h"

namespace scryva {

class EngineContext;

// A cursor over `descriptor` (its row set to the descriptor's data), appended to the
// collector when its plane moves with the row; null, with nothing appended, for a null
// descriptor. Arena exhaustion raises runtime code 0.
PlaneCursor* MakeRegisteredPlaneCursor(EngineContext& ctx, InputCollector& collector,
                                       const PlaneDescriptor* descriptor);

// The same over the plane an existing cursor walks (null for a null cursor).
PlaneCursor* MakeRegisteredPlaneCursor(EngineContext& ctx, InputCollector& collector,
                                       const PlaneCursor* cursor);

}  // namespace scryva
