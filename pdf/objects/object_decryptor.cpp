#include "pdf/objects/object_decryptor.h"

#include "runtime/engine_error.h"

namespace scryva {

void ObjectDecryptor::WrapStream(EngineContext& ctx, ProviderHandle& /*provider*/) const {
  ThrowRuntimeError(ctx, kUnsupported);
}

void ObjectDecryptor::WrapNamedFilter(EngineContext& ctx, ProviderHandle& /*provider*/,
                                      const PdfObject& /*parms*/) const {
  ThrowRuntimeError(ctx, kUnsupported);
}

}  // namespace scryva
