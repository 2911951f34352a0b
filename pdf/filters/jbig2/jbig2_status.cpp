#include "pdf/filters/jbig2/jbig2_status.h"

#include "runtime/engine_error.h"

namespace scryva {

void Jbig2Fail(EngineContext& ctx, Jbig2Status status) {
  ThrowError(ctx, ErrorRecord{kJbig2StatusDomain, status, 0});
}

}  // namespace scryva
