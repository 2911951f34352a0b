#include "colour/icc/icc_xyz.h"

#include "colour/icc/icc_reader.h"
#include "runtime/engine_error.h"

namespace scryva {

IccXyzHandle ReadXyzTag(IccReader& reader, uint32_t tag_size) {
  EngineContext& ctx = reader.Context();
  reader.Skip(8);  // type signature and reserved word
  if (tag_size != 20) ThrowRuntimeError(ctx, kMalformed);
  Fixed x = reader.ReadFixed();
  Fixed y = reader.ReadFixed();
  Fixed z = reader.ReadFixed();
  // Some writers store percentages. Only X is looked at, as a white of X > 10 is no white.
  if (x > 0xA0000) {
    x /= 100;
    y /= 100;
    z /= 100;
  }
  return MakeCounted<IccXyz>(ctx, x, y, z);
}

}  // namespace scryva
