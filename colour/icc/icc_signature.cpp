#include "colour/icc/icc_signature.h"

#include "runtime/engine_error.h"

namespace scryva {

int32_t IccComponentCount(EngineContext& ctx, uint32_t signature) {
  switch (signature) {
    case IccSignature("GRAY"):
      return 1;
    case IccSignature("2CLR"):
      return 2;
    case IccSignature("RGB "):
    case IccSignature("Lab "):
    case IccSignature("XYZ "):
    case IccSignature("YCbr"):
    case IccSignature("3CLR"):
      return 3;
    case IccSignature("CMYK"):
    case IccSignature("4CLR"):
      return 4;
    case IccSignature("5CLR"):
    case IccSignature("6CLR"):
    case IccSignature("7CLR"):
    case IccSignature("8CLR"):
      ThrowRuntimeError(ctx, kUnsupported);
    default:
      ThrowRuntimeError(ctx, kMalformed);
  }
}

}  // namespace scryva
