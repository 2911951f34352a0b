#include "raster/registered_plane_cursor.h"

namespace scryva {

PlaneCursor* MakeRegisteredPlaneCursor(EngineContext& ctx, InputCollector& collector,
                                       const PlaneDescriptor* descriptor) {
  PlaneCursor* cursor = MakePlaneCursor(ctx, descriptor);
  collector.AddCursor(cursor);
  return cursor;
}

PlaneCursor* MakeRegisteredPlaneCursor(EngineContext& ctx, InputCollector& collector,
                                       const PlaneCursor* cursor) {
  if (cursor == nullptr) return nullptr;
  const PlaneDescriptor plane{cursor->data, cursor->origin, cursor->steps};
  return MakeRegisteredPlaneCursor(ctx, collector, &plane);
}

}  // namespace scryva
